# What `cmake --install` lays down: the library with its soname, the public headers, a CMake package (the target
# Mervo::manager) and a pkg-config file. Stand-ins, tests, benchmarks and fuzz targets are never installed.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The version in the public header, which the library reports and sends (as "3.06.1"), is the project's.
file(STRINGS "${PROJECT_SOURCE_DIR}/include/mervo/interfaces.h" header_version
    REGEX "^#define MERVO_MANAGER_INTERFACE_VERSION ")
string(REGEX REPLACE ".*\"([0-9]+\\.[0-9]+\\.[0-9]+)\".*" "\\1" header_version "${header_version}")
if(NOT header_version VERSION_EQUAL PROJECT_VERSION)
    message(FATAL_ERROR "MERVO_MANAGER_INTERFACE_VERSION in include/mervo/interfaces.h is not ${PROJECT_VERSION}")
endif()

# libmervo_manager.so.<major> is the name that programs record; the major version changes with the interface.
set_target_properties(mervo_manager_library PROPERTIES
    VERSION "${PROJECT_VERSION}"
    SOVERSION "${PROJECT_VERSION_MAJOR}"
    EXPORT_NAME manager)
file(GLOB public_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/include/mervo/*.h")
target_sources(mervo_manager_library PUBLIC
    FILE_SET HEADERS BASE_DIRS "${PROJECT_SOURCE_DIR}/include" FILES ${public_headers})

set(package_folder "${CMAKE_INSTALL_LIBDIR}/cmake/MervoManager")
install(TARGETS mervo_manager_library EXPORT MervoManagerTargets
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime
    LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Runtime NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development
    FILE_SET HEADERS COMPONENT Development)
install(EXPORT MervoManagerTargets NAMESPACE Mervo:: DESTINATION "${package_folder}" COMPONENT Development)

configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/package/MervoManagerConfig.cmake.in"
    "${PROJECT_BINARY_DIR}/package/MervoManagerConfig.cmake" INSTALL_DESTINATION "${package_folder}")
# A program built against 3.x runs with any later 3.x: the soname says the same.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/package/MervoManagerConfigVersion.cmake"
    COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/package/MervoManagerConfig.cmake"
              "${PROJECT_BINARY_DIR}/package/MervoManagerConfigVersion.cmake"
    DESTINATION "${package_folder}" COMPONENT Development)

# The pkg-config file finds the prefix from its own place, as the CMake package does, so that an installed tree may
# be moved and `cmake --install --prefix` needs no new configure.
set(pkgconfig_folder "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(pkgconfig_prefix "${CMAKE_INSTALL_PREFIX}")
else()
    file(RELATIVE_PATH up "/prefix/${pkgconfig_folder}" "/prefix")
    string(REGEX REPLACE "/$" "" up "${up}")
    set(pkgconfig_prefix "\${pcfiledir}/${up}")
endif()
foreach(folder libdir includedir)
    string(TOUPPER "${folder}" name)
    if(IS_ABSOLUTE "${CMAKE_INSTALL_${name}}")
        set(pkgconfig_${folder} "${CMAKE_INSTALL_${name}}")
    else()
        set(pkgconfig_${folder} "\${prefix}/${CMAKE_INSTALL_${name}}")
    endif()
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/package/mervo-manager.pc.in" "${PROJECT_BINARY_DIR}/package/mervo-manager.pc"
    @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/package/mervo-manager.pc" DESTINATION "${pkgconfig_folder}"
    COMPONENT Development)
