# The build settings, described in docs/settings.md. Stored data depends on them: a default never changes.

# mervo_hex_setting(<name> <bytes> <default> <description>)
function(mervo_hex_setting name bytes default description)
    set(${name} "${default}" CACHE STRING "${description}")
    string(LENGTH "${${name}}" length)
    math(EXPR digits "2 * ${bytes}")
    if(NOT length EQUAL digits OR NOT "${${name}}" MATCHES "^[0-9a-fA-F]+$")
        message(FATAL_ERROR "${name} must be ${digits} hexadecimal digits")
    endif()
    string(REGEX REPLACE "(..)" "0x\\1, " initializer "${${name}}")
    set(${name}_BYTES "${initializer}" PARENT_SCOPE)
endfunction()

mervo_hex_setting(MERVO_BLOB_INTEGRITY_KEY 16 56a61832db368245882f1d0880c9db03 "Mixed into the checks of encoded blobs")
mervo_hex_setting(MERVO_CIPHER_SALT 16 e64f0ad7c3b95821f7e0d4a6c2b83f59 "Salt of the TEA ciphers")
mervo_hex_setting(MERVO_DEVICE_SALT 4 fcc3f565 "Salt of the device identifier")
mervo_hex_setting(MERVO_VXCRYPT2_ROW_0 16 c423137813ca9bad33bb963d2c5c69b2 "vx-crypt-2 key check, key version 0")
mervo_hex_setting(MERVO_VXCRYPT2_ROW_1 16 88f91014396b2738f2e3dda60bfe8213 "vx-crypt-2 key check and wrap, version 1")
mervo_hex_setting(MERVO_VXCRYPT2_ROW_2 16 54554ef498557bad550fbc73970e3c82 "vx-crypt-2 key check and wrap, version 2")

set(MERVO_VXCRYPT2_OPAQUE "mvk2" CACHE STRING "The opaque part of a new vx-crypt-2 key text")
if(NOT MERVO_VXCRYPT2_OPAQUE MATCHES "^[0-9A-Za-z][0-9A-Za-z][0-9A-Za-z][0-9A-Za-z]$")
    message(FATAL_ERROR "MERVO_VXCRYPT2_OPAQUE must be 4 letters or digits")
endif()

configure_file(cmake/settings.h.in generated/settings.h @ONLY)
