# Replays a fuzz target's seeds under the emulator, unless the program imports the cipher libraries, which a Windows
# build may only link against: then it says so, and the test counts as skipped.
#
#   cmake -DOBJDUMP=<objdump> -DEMULATOR=<emulator> -DPROGRAM=<program> -DSEEDS=<folder> -P replay_unless_ciphers.cmake

execute_process(COMMAND "${OBJDUMP}" -p "${PROGRAM}" OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
if(headers MATCHES "DLL Name: (libtomcrypt|libtommath)[^\n]*")
    message("Needs ${CMAKE_MATCH_1}, which cannot be loaded here")
    return()
endif()
execute_process(COMMAND ${EMULATOR} "${PROGRAM}" "${SEEDS}" COMMAND_ERROR_IS_FATAL ANY)
