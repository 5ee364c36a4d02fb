# mervo_add_layer(<name> [FOLDER <folder>] [STANDS_ON <layer>...] [USES <library>...])
#
# Makes the static library mervo_<name> of every source below src/<folder> (by default src/<name>). Of the folders
# posix/ and win/ it takes the one that suits the target system. A sub-folder that is a layer of its own, added
# earlier, is left to that layer.
function(mervo_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "FOLDER" "STANDS_ON;USES")
    if(NOT layer_FOLDER)
        set(layer_FOLDER "${name}")
    endif()

    set(folder "${PROJECT_SOURCE_DIR}/src/${layer_FOLDER}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${folder}" "${folder}/*.cpp")
    get_property(taken GLOBAL PROPERTY MERVO_LAYER_FOLDERS)
    foreach(other IN LISTS taken)
        string(FIND "${other}" "${layer_FOLDER}/" at)
        if(at EQUAL 0)
            string(LENGTH "${layer_FOLDER}/" skip)
            string(SUBSTRING "${other}" ${skip} -1 inner)
            list(FILTER sources EXCLUDE REGEX "^${inner}/")
        endif()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY MERVO_LAYER_FOLDERS "${layer_FOLDER}")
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

    # What the layer may include: its own folder and the folders of every layer below it, for the include check.
    set(reach "${layer_FOLDER}")
    foreach(lower IN LISTS layer_STANDS_ON)
        get_property(lower_reach GLOBAL PROPERTY MERVO_REACH_${lower})
        list(APPEND reach ${lower_reach})
    endforeach()
    list(REMOVE_DUPLICATES reach)
    set_property(GLOBAL PROPERTY MERVO_REACH_${target} "${reach}")
    list(JOIN reach "," rule)
    set_property(GLOBAL APPEND PROPERTY MERVO_LAYER_RULES "${layer_FOLDER}=${rule}")
endfunction()
