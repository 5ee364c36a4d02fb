# Holds the library to its list of exports: it exports each name of the list, and nothing else.
#
#   cmake -DNM=<nm> -DLIBRARY=<shared library> -DLIST=<exports.txt> -P check_exports.cmake

execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${LIBRARY}" OUTPUT_VARIABLE symbols
                COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(exported)
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" name "${line}")
    list(APPEND exported "${name}")
endforeach()

file(STRINGS "${LIST}" rows REGEX "^[^#]")
set(listed)
foreach(row IN LISTS rows)
    string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" name "${row}")
    list(APPEND listed "${name}")
endforeach()

set(extra ${exported})
list(REMOVE_ITEM extra ${listed})
set(missing ${listed})
list(REMOVE_ITEM missing ${exported})
if(extra OR missing)
    message(FATAL_ERROR "Exported but not listed: ${extra}\nListed but not exported: ${missing}")
endif()
