# Windows builds of LibTomMath, LibTomCrypt and SQLite where the tool chain has none, as Debian's has not: Debian 12's
# source packages (cmake/windows/fetch-sources), unpacked with Debian's patches into the build folder and cross-built
# there once. A second configure finds the sources and the libraries it made and keeps them.
include_guard(GLOBAL)
include(ProcessorCount)

set(MERVO_WINDOWS_SOURCES "${PROJECT_BINARY_DIR}/sources" CACHE INTERNAL "")

# mervo_windows_sources(<package>...): each package unpacked into ${MERVO_WINDOWS_SOURCES}/<package>.
function(mervo_windows_sources)
    execute_process(COMMAND "${PROJECT_SOURCE_DIR}/cmake/windows/fetch-sources" "${MERVO_WINDOWS_SOURCES}" ${ARGN}
        RESULT_VARIABLE failed ERROR_VARIABLE message)
    if(failed)
        message(FATAL_ERROR "${message}")
    endif()
endfunction()

# mervo_windows_make(<folder> <library file> <make argument>...): runs the package's own makefile for MinGW-w64 once.
function(mervo_windows_make folder library)
    if(EXISTS "${folder}/${library}")
        return()
    endif()
    ProcessorCount(jobs)
    set(compiler "${CMAKE_C_COMPILER}")
    if(MERVO_CCACHE)
        set(compiler "${MERVO_CCACHE} ${compiler}")
    endif()
    message(STATUS "Building ${library} for Windows")
    execute_process(COMMAND make -j${jobs} -f makefile.mingw "CC=${compiler}" "AR=${CMAKE_AR}"
            "RANLIB=${CMAKE_RANLIB}" ${ARGN} "${library}"
        WORKING_DIRECTORY "${folder}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE message)
    if(failed)
        file(REMOVE "${folder}/${library}")
        message(FATAL_ERROR "Building ${library} for Windows failed:\n${message}")
    endif()
endfunction()

# The targets mervo_tommath and mervo_tomcrypt get static libraries.
function(mervo_windows_tom)
    mervo_windows_sources(libtommath libtomcrypt)
    set(tommath "${MERVO_WINDOWS_SOURCES}/libtommath")
    set(tomcrypt "${MERVO_WINDOWS_SOURCES}/libtomcrypt")
    mervo_windows_make("${tommath}" libtommath.a)
    # With LibTomMath as the big-number library of the public-key parts, as Debian builds it.
    mervo_windows_make("${tomcrypt}" libtomcrypt.a "CFLAGS=-O2 -DUSE_LTM -DLTM_DESC -I${tommath}")
    target_include_directories(mervo_tommath SYSTEM INTERFACE "${tommath}")
    target_link_libraries(mervo_tommath INTERFACE "${tommath}/libtommath.a")
    target_include_directories(mervo_tomcrypt SYSTEM INTERFACE "${tomcrypt}/src/headers")
    target_compile_definitions(mervo_tomcrypt INTERFACE USE_LTM LTM_DESC)
    target_link_libraries(mervo_tomcrypt INTERFACE "${tomcrypt}/libtomcrypt.a" mervo_tommath)
endfunction()

# The target SQLite::SQLite3: SQLite's single-file form, made from the package's sources by its own makefile (which
# needs a host compiler and tclsh), compiled here as a static library.
function(mervo_windows_sqlite)
    mervo_windows_sources(sqlite3)
    set(source "${MERVO_WINDOWS_SOURCES}/sqlite3")
    set(made "${MERVO_WINDOWS_SOURCES}/sqlite3-amalgamation")
    if(NOT EXISTS "${made}/sqlite3.c")
        message(STATUS "Making SQLite's single-file source")
        file(MAKE_DIRECTORY "${made}")
        execute_process(COMMAND "${source}/configure" --disable-tcl
                COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY "${made}" OUTPUT_QUIET ERROR_QUIET)
        execute_process(COMMAND make sqlite3.c WORKING_DIRECTORY "${made}" RESULT_VARIABLE failed OUTPUT_QUIET
            ERROR_VARIABLE message)
        if(failed)
            file(REMOVE "${made}/sqlite3.c")
            message(FATAL_ERROR "Making SQLite's single-file source failed (it needs make, gcc and tclsh):\n${message}")
        endif()
    endif()
    add_library(mervo_sqlite3 STATIC "${made}/sqlite3.c")
    target_include_directories(mervo_sqlite3 SYSTEM INTERFACE "${made}")
    # Safe for threads, as Debian builds it, and without loadable extensions; its warnings are SQLite's own business.
    target_compile_definitions(mervo_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_SECURE_DELETE SQLITE_OMIT_LOAD_EXTENSION)
    set_target_properties(mervo_sqlite3 PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    target_compile_options(mervo_sqlite3 PRIVATE -w)
    add_library(SQLite::SQLite3 ALIAS mervo_sqlite3)
endfunction()

# The targets EXPAT::EXPAT and nlohmann_json::nlohmann_json where they are missing, for the tests that read the
# library's output with them: expat built by its own CMake project as a static library, the JSON parser a header.
function(mervo_windows_test_parsers)
    if(NOT TARGET EXPAT::EXPAT)
        mervo_windows_expat()
    endif()
    if(NOT TARGET nlohmann_json::nlohmann_json)
        mervo_windows_sources(nlohmann-json3)
        add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
        set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
            INTERFACE_INCLUDE_DIRECTORIES "${MERVO_WINDOWS_SOURCES}/nlohmann-json3/single_include")
    endif()
endfunction()

function(mervo_windows_expat)
    mervo_windows_sources(expat)
    set(expat "${MERVO_WINDOWS_SOURCES}/expat")
    set(built "${MERVO_WINDOWS_SOURCES}/expat-build")
    if(NOT EXISTS "${built}/lib/libexpat.a")
        message(STATUS "Building expat for Windows")
        set(launcher "")
        if(MERVO_CCACHE)
            set(launcher "-DCMAKE_C_COMPILER_LAUNCHER=${MERVO_CCACHE}")
        endif()
        execute_process(COMMAND "${CMAKE_COMMAND}" -S "${expat}/expat" -B "${built}/objects" -G Ninja
                "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}" -DCMAKE_BUILD_TYPE=Release
                ${launcher} "-DCMAKE_INSTALL_PREFIX=${built}"
                -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF
                -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF
            RESULT_VARIABLE failed OUTPUT_VARIABLE message ERROR_VARIABLE message)
        if(NOT failed)
            # Debian's patches test XML_DTD for 1, as its configure script defines it; expat's CMake defines it empty.
            file(READ "${built}/objects/expat_config.h" config)
            string(REPLACE "#define XML_DTD\n" "#define XML_DTD 1\n" config "${config}")
            file(WRITE "${built}/objects/expat_config.h" "${config}")
            execute_process(COMMAND "${CMAKE_COMMAND}" --build "${built}/objects" --target install
                RESULT_VARIABLE failed OUTPUT_VARIABLE message ERROR_VARIABLE message)
        endif()
        if(failed)
            file(REMOVE_RECURSE "${built}")
            message(FATAL_ERROR "Building expat for Windows failed:\n${message}")
        endif()
    endif()
    add_library(EXPAT::EXPAT STATIC IMPORTED GLOBAL)
    set_target_properties(EXPAT::EXPAT PROPERTIES IMPORTED_LOCATION "${built}/lib/libexpat.a"
        INTERFACE_INCLUDE_DIRECTORIES "${built}/include" INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
endfunction()
