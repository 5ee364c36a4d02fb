# Holds the library's code to three promises that no compiler checks: it runs nothing when it is loaded, it allocates
# only through its own heap, and it formats only with its own formatter.
#
#   cmake -DNM=<nm> -DLIBRARIES=<archives> -P check_symbols.cmake

execute_process(COMMAND "${NM}" --print-file-name ${LIBRARIES} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)

set(at_load "[a-zA-Z] (_GLOBAL__sub_I[^\n]*|__cxa_atexit)")
set(other_heap "U (_Zn[wa]m[^\n]*|malloc|calloc|realloc|strn?dup)")
set(other_formatter "U _*v?(sn?|f|as)?printf(_chk)?")

string(REGEX MATCHALL "[^\n]* (${at_load}|${other_heap}|${other_formatter})\n" findings "${symbols}")
# The default provider is the one way to the process's heap.
list(FILTER findings EXCLUDE REGEX ":memory\\.cpp\\.o: +U (malloc|calloc|realloc)\n")
if(findings)
    string(JOIN "" findings ${findings})
    message(FATAL_ERROR "Symbols that the library must not have:\n${findings}")
endif()
