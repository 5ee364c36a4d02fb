# The targets mervo_tomcrypt and mervo_tommath: LibTomCrypt and LibTomMath.
#
# Elsewhere than on Windows they come from pkg-config, shared (the static LibTomCrypt is not position-independent). On
# Windows a build of them is taken where the tool chain has one, as under MSYS2. Debian's has none: there they are
# cross-built from Debian's source packages inside the build folder and linked in statically, so that the DLL imports
# system DLLs alone (cmake/windows/dependencies.cmake).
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
    return()
endif()
include("${PROJECT_SOURCE_DIR}/cmake/windows/dependencies.cmake")
mervo_windows_tom()
