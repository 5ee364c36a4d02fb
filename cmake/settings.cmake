# The build settings, described in docs/settings.md. Stored data depends on them: a default never changes.

# mervo_hex_setting(<name> <bytes> <default> <description> [OPTIONAL])
#
# An OPTIONAL setting may also be left empty.
function(mervo_hex_setting name bytes default description)
    set(${name} "${default}" CACHE STRING "${description}")
    string(LENGTH "${${name}}" length)
    math(EXPR digits "2 * ${bytes}")
    if(ARGV4 STREQUAL "OPTIONAL" AND length EQUAL 0)
        set(${name}_BYTES "" PARENT_SCOPE)
        return()
    endif()
    if(NOT length EQUAL digits OR NOT "${${name}}" MATCHES "^[0-9a-fA-F]+$")
        message(FATAL_ERROR "${name} must be ${digits} hexadecimal digits")
    endif()
    string(REGEX REPLACE "(..)" "0x\\1, " initializer "${${name}}")
    set(${name}_BYTES "${initializer}" PARENT_SCOPE)
endfunction()

mervo_hex_setting(MERVO_BLOB_INTEGRITY_KEY 16 56a61832db368245882f1d0880c9db03 "Mixed into the checks of encoded blobs")
mervo_hex_setting(MERVO_CIPHER_SALT 16 e64f0ad7c3b95821f7e0d4a6c2b83f59 "Salt of the TEA ciphers")
mervo_hex_setting(MERVO_DEVICE_SALT 4 fcc3f565 "Salt of the device identifier")
mervo_hex_setting(MERVO_SERIALIZATION_KEY 16 d212af1df413174e56998dc658714cea "Key of serialized handle texts")
mervo_hex_setting(MERVO_SERIALIZATION_LEGACY_KEY 10 3adc42f6dccfc3b490ea
    "Second key tried on a serialized text that the first does not open")
mervo_hex_setting(MERVO_STATS_KEY 16 b6dfdb1cbc5e3f5711dad4334101db76 "Key of the event rows of the statistics store")
mervo_hex_setting(MERVO_DIAGNOSTICS_KEY_DIGEST 16 "" "MD5 of the key that unlocks the diagnostics variables" OPTIONAL)

# mervo_host_setting(<name> <default> <description>): a host name, with a port and a path where the form allows.
function(mervo_host_setting name default description)
    set(${name} "${default}" CACHE STRING "${description}")
    if(NOT "${${name}}" MATCHES "^[A-Za-z0-9.:/_-]+$")
        message(FATAL_ERROR "${name} must be a host name")
    endif()
endfunction()

mervo_hex_setting(MERVO_QUERY_CACHE_KEY 16 4b1f07c9e2d8a356f0c4b7e21d9a3c65 "Key of the answers in the query cache")
mervo_hex_setting(MERVO_CONTENT_KEY 16 8d2f6b0e93a1c47d5e08b2f9a6c3d714 "Key of the content that the service encodes")
mervo_host_setting(MERVO_QUERY_HOST "query.mervo.invalid/" "Domain of the query service, ending in /")
mervo_host_setting(MERVO_QUERY_HOST_BALANCED "query-lb.mervo.invalid/" "The same, load-balanced")
mervo_host_setting(MERVO_CONTENT_HOST "content.mervo.invalid" "Domain of the content service, without a / at the end")
mervo_host_setting(MERVO_CONTENT_HOST_BALANCED "content-lb.mervo.invalid" "The same, load-balanced")

# The largest answer, in bytes, that the query client and the content download take from the service. They change no
# stored data.
set(MERVO_QUERY_ANSWER_LIMIT 268435456 CACHE STRING "Largest answer body of the query service, in bytes")
set(MERVO_CONTENT_ANSWER_LIMIT 268435456 CACHE STRING "Largest download of the content service, in bytes")
foreach(setting MERVO_QUERY_ANSWER_LIMIT MERVO_CONTENT_ANSWER_LIMIT)
    if(NOT "${${setting}}" MATCHES "^[1-9][0-9]*$" OR "${${setting}}" GREATER 4294967295)
        message(FATAL_ERROR "${setting} must be a whole number from 1 to 4294967295")
    endif()
endforeach()

mervo_hex_setting(MERVO_VXCRYPT2_ROW_0 16 c423137813ca9bad33bb963d2c5c69b2 "vx-crypt-2 key check, key version 0")
mervo_hex_setting(MERVO_VXCRYPT2_ROW_1 16 88f91014396b2738f2e3dda60bfe8213 "vx-crypt-2 key check and wrap, version 1")
mervo_hex_setting(MERVO_VXCRYPT2_ROW_2 16 54554ef498557bad550fbc73970e3c82 "vx-crypt-2 key check and wrap, version 2")

set(MERVO_VXCRYPT2_OPAQUE "mvk2" CACHE STRING "The opaque part of a new vx-crypt-2 key text")
if(NOT MERVO_VXCRYPT2_OPAQUE MATCHES "^[0-9A-Za-z][0-9A-Za-z][0-9A-Za-z][0-9A-Za-z]$")
    message(FATAL_ERROR "MERVO_VXCRYPT2_OPAQUE must be 4 letters or digits")
endif()

# The out-of-memory sweep of the tests: how many shards ctest runs side by side, and under the sanitizers which
# refusals of each shard run (every one with 1). They change no stored data.
set(MERVO_OUT_OF_MEMORY_SHARDS 24 CACHE STRING "Shards of the out-of-memory sweep")
set(MERVO_OUT_OF_MEMORY_STRIDE 4 CACHE STRING "Under the sanitizers, the out-of-memory sweep keeps every n-th refusal")
foreach(setting MERVO_OUT_OF_MEMORY_SHARDS MERVO_OUT_OF_MEMORY_STRIDE)
    if(NOT "${${setting}}" MATCHES "^[1-9][0-9]*$")
        message(FATAL_ERROR "${setting} must be a whole number from 1")
    endif()
endforeach()

configure_file(cmake/settings.h.in generated/settings.h @ONLY)

# A Windows build brings its compiler's runtimes along, so that it needs no DLL but the system's.
if(WIN32)
    add_link_options(-static)
endif()
