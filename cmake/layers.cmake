# mervo_add_layer(<name> [STANDS_ON <layer>...] [USES <library>...])
#
# Makes the static library mervo_<name> of every source below src/<name>. Of the folders posix/ and win/ it takes the
# one that suits the target system.
function(mervo_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "STANDS_ON;USES")

    set(folder "${PROJECT_SOURCE_DIR}/src/${name}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${folder}" "${folder}/*.cpp")
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "^posix/")
    else()
        list(FILTER sources EXCLUDE REGEX "^win/")
    endif()
    list(TRANSFORM sources PREPEND "${folder}/")
    list(TRANSFORM layer_STANDS_ON PREPEND mervo_)

    set(target mervo_${name})
    add_library(${target} STATIC ${sources})
    set_target_properties(${target} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PUBLIC
        "${PROJECT_SOURCE_DIR}/include" "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
    target_compile_definitions(${target} PUBLIC MERVO_NO_IMPORT)
    # No fused multiply-add: the digits of a formatted number are the same on every processor.
    target_compile_options(${target} PRIVATE
        -fno-exceptions -fno-rtti -ffp-contract=off -fno-semantic-interposition -Wconversion -Wsign-conversion)
    target_link_libraries(${target} PUBLIC ${layer_STANDS_ON} PRIVATE ${layer_USES})
    set_property(GLOBAL APPEND PROPERTY MERVO_LAYERS ${target})
endfunction()
