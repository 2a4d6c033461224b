# folivo_library(<name> [DEPS <targets>...])
# One static library per source folder, built from every source in that folder.
function(folivo_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
         ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
    if(NOT _sources)
        # A folder whose code is yet to come still gives a linkable target.
        set(_sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# folivo_program(<name> SOURCES <files>... DEPS <targets>...)
function(folivo_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    add_dependencies(${name} shipped_files)
    # Started by every account of the machine, whatever the umask of the build.
    add_custom_command(TARGET ${name} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -DTARGET=$<TARGET_FILE:${name}> -DBIN=${FOLIVO_BIN_DIR}
                               -DEXECUTABLE=ON -P ${CMAKE_SOURCE_DIR}/cmake/ShipFile.cmake)
    set_property(GLOBAL APPEND PROPERTY FOLIVO_PROGRAMS ${name})
endfunction()

# folivo_test(<name> LABEL <label> SOURCES <files>... DEPS <targets>... [AUDIO] [TIMEOUT s])
# Every test runs headless, with a home of its own, so no test sees a user's settings.
function(folivo_test name)
    cmake_parse_arguments(ARG "AUDIO" "LABEL;TIMEOUT" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPS})
    target_compile_definitions(${name} PRIVATE FOLIVO_TESTDATA="${CMAKE_SOURCE_DIR}/../shared/testdata"
                                               FOLIVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                               FOLIVO_BIN_DIR="${FOLIVO_BIN_DIR}"
                                               FOLIVO_SUITE_VERSION="${PROJECT_VERSION}")
    add_dependencies(${name} shipped_files)
    add_test(NAME ${name} COMMAND ${name})
    set(_home ${CMAKE_BINARY_DIR}/testhome/${name})
    set(_env
        QT_QPA_PLATFORM=offscreen
        HOME=${_home}
        XDG_CONFIG_HOME=${_home}/config
        XDG_DATA_HOME=${_home}/data
        XDG_CACHE_HOME=${_home}/cache
        FOLIVO_TEST=1
        ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1)
    if(ARG_AUDIO)
        list(APPEND _env PULSE_SERVER=unix:${CMAKE_BINARY_DIR}/pulse/native)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED pulse)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${_env}" TIMEOUT ${ARG_TIMEOUT})
endfunction()
