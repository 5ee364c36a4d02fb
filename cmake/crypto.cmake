# The targets mervo_tomcrypt and mervo_tommath: LibTomCrypt and LibTomMath, shared (the static LibTomCrypt is not
# position-independent).
#
# Elsewhere than on Windows they come from pkg-config. On Windows a build of them is found where the tool chain has
# one, as under MSYS2. Debian has none: there the headers of the host's packages are taken through links in the build
# folder (the host's whole include folder would bring its C library's headers), and import libraries are made from
# cmake/windows/*.def, the names that the library uses. Such a library links but cannot be loaded.
add_library(mervo_tomcrypt INTERFACE)
add_library(mervo_tommath INTERFACE)

if(NOT WIN32)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(tomcrypt REQUIRED IMPORTED_TARGET GLOBAL libtomcrypt)
    pkg_check_modules(tommath REQUIRED IMPORTED_TARGET GLOBAL libtommath)
    target_link_libraries(mervo_tomcrypt INTERFACE PkgConfig::tomcrypt)
    target_link_libraries(mervo_tommath INTERFACE PkgConfig::tommath)
    return()
endif()

find_library(MERVO_TOMCRYPT_LIBRARY tomcrypt)
find_library(MERVO_TOMMATH_LIBRARY tommath)
find_path(MERVO_TOMCRYPT_INCLUDE tomcrypt.h)
find_path(MERVO_TOMMATH_INCLUDE tommath.h)
if(MERVO_TOMCRYPT_LIBRARY AND MERVO_TOMMATH_LIBRARY AND MERVO_TOMCRYPT_INCLUDE AND MERVO_TOMMATH_INCLUDE)
    target_include_directories(mervo_tomcrypt INTERFACE "${MERVO_TOMCRYPT_INCLUDE}")
    target_link_libraries(mervo_tomcrypt INTERFACE "${MERVO_TOMCRYPT_LIBRARY}")
    target_include_directories(mervo_tommath INTERFACE "${MERVO_TOMMATH_INCLUDE}")
    target_link_libraries(mervo_tommath INTERFACE "${MERVO_TOMMATH_LIBRARY}")
    set(MERVO_CRYPTO_RUNS ON CACHE INTERNAL "")
    return()
endif()
set(MERVO_CRYPTO_RUNS OFF CACHE INTERNAL "")

find_path(MERVO_HOST_TOM_INCLUDE tomcrypt.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT MERVO_HOST_TOM_INCLUDE)
    message(FATAL_ERROR "Neither LibTomCrypt for Windows nor the headers of libtomcrypt-dev and libtommath-dev")
endif()
set(links "${PROJECT_BINARY_DIR}/tom-include")
file(MAKE_DIRECTORY "${links}")
file(GLOB headers "${MERVO_HOST_TOM_INCLUDE}/tomcrypt*.h" "${MERVO_HOST_TOM_INCLUDE}/tommath*.h")
foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    file(CREATE_LINK "${header}" "${links}/${name}" SYMBOLIC)
endforeach()

foreach(library tomcrypt tommath)
    set(definitions "${PROJECT_SOURCE_DIR}/cmake/windows/${library}.def")
    set(import "${PROJECT_BINARY_DIR}/lib${library}.dll.a")
    add_custom_command(OUTPUT "${import}"
        COMMAND "${CMAKE_DLLTOOL}" -d "${definitions}" -D "lib${library}-1.dll" -l "${import}"
        DEPENDS "${definitions}" VERBATIM)
    add_custom_target(mervo_${library}_import DEPENDS "${import}")
    add_dependencies(mervo_${library} mervo_${library}_import)
    target_include_directories(mervo_${library} SYSTEM INTERFACE "${links}")
    target_link_libraries(mervo_${library} INTERFACE "${import}")
endforeach()
