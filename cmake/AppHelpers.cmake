# APP_TEST_MACHINE_FACTOR in tenths ("1.4" gives 14).
function(app_machine_tenths out)
    set(f "${APP_TEST_MACHINE_FACTOR}")
    if(f MATCHES "^([0-9]+)\\.([0-9])[0-9]*$")
        math(EXPR t "${CMAKE_MATCH_1} * 10 + ${CMAKE_MATCH_2}")
    elseif(f MATCHES "^[0-9]+$")
        math(EXPR t "${f} * 10")
    else()
        message(FATAL_ERROR "APP_TEST_MACHINE_FACTOR must be a number such as 1.4, not \"${f}\"")
    endif()
    if(t LESS 10)
        set(t 10)
    endif()
    set(${out} ${t} PARENT_SCOPE)
endfunction()

# A suite's moc reads no header (cmake/suite-moc.sh.in).
set(APP_SUITE_MOC ${CMAKE_BINARY_DIR}/suite-moc.sh)
file(GENERATE OUTPUT ${APP_SUITE_MOC} INPUT ${CMAKE_CURRENT_LIST_DIR}/suite-moc.sh.in
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# app_add_test(<name> SOURCES ... [LIBS ...] [XVFB] [KEYRING] [LABELS ...])
# Every test runs with HOME and XDG_* inside the build tree, so no test touches a user's settings,
# keyring or caches. XVFB runs it under xvfb-run (real OpenGL); KEYRING inside a private D-Bus
# session with an unlocked gnome-keyring; both together, a real X server and that session.
# tests/support (TestWorld and the waits) is every suite's one shared include folder.
function(app_add_test name)
    cmake_parse_arguments(ARG "XVFB;KEYRING" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES APP_SUITE_CODE ON AUTOMOC_EXECUTABLE ${APP_SUITE_MOC})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    if(App IN_LIST ARG_LIBS)
        # Two-way talk loads it at run time (TalkPipeline::create).
        add_dependencies(${name} AppTalk)
        target_link_libraries(${name} PRIVATE AppTestStretch)
        if(APP_TEST_PCH)
            target_precompile_headers(${name} REUSE_FROM AppTestPch)
            # Loading the shared header costs seconds per file; the moc file of a suite is empty or
            # nearly so, and compiles in a fraction of that without it.
            set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endif()
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_compile_definitions(${name} PRIVATE
        TEST_BUILD_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    app_set_warnings(${name})
    set(home ${CMAKE_BINARY_DIR}/test-home/${name})
    set(runner ${PROJECT_SOURCE_DIR}/tests/run-test.sh)
    set(mode plain)
    if(ARG_KEYRING AND ARG_XVFB)
        set(mode xvfb-keyring)
    elseif(ARG_KEYRING)
        set(mode keyring)
    elseif(ARG_XVFB)
        set(mode xvfb)
    endif()
    add_test(NAME ${name} COMMAND ${runner} ${mode} ${home} $<TARGET_FILE:${name}>)
    set(timeout 120)
    if(ARG_TIMEOUT)
        set(timeout ${ARG_TIMEOUT})
    endif()
    if(APP_SANITIZE)
        # Sanitized code runs a few times slower; the limits are for hangs, not for speed.
        math(EXPR timeout "${timeout} * 3")
    endif()
    # A slower or busier machine than the one the limits were set on (scripts/calibrate): every
    # suite takes longer, and its waits grow alike.
    app_machine_tenths(tenths)
    math(EXPR timeout "(${timeout} * ${tenths} + 9) / 10")
    # Qt 6.4's per-function hang guard misses the end of a function whose watchdog thread did not
    # run before the next one began (a busy machine), and then times several functions as one. It
    # only fires shortly before the suite's own limit, so a hang still leaves its stack trace.
    math(EXPR guard "${timeout} * 900")
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} LABELS "${ARG_LABELS}"
        ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${guard}")
    # Waits for a condition grow with the sanitizers' slowdown and the machine's; a wait only lasts
    # its full length when something is wrong. A factor set in the environment is taken as it is
    # (tests/run-test.sh).
    if(APP_SANITIZE)
        math(EXPR wait_tenths "${tenths} * 3")
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "APP_TEST_PRELOAD=$<TARGET_FILE:nodlclose>")
    else()
        set(wait_tenths ${tenths})
    endif()
    math(EXPR whole "${wait_tenths} / 10")
    math(EXPR part "${wait_tenths} % 10")
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "APP_TEST_DEFAULT_WAIT_FACTOR=${whole}.${part}")
endfunction()

# Lists QML files of the App module with a flat resource alias, so the source tree can be grouped by
# feature while every file stays reachable as qrc:/qt/qml/App/<Name>.qml.
function(app_qml_files out)
    set(files)
    foreach(f ${ARGN})
        get_filename_component(base ${f} NAME)
        set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS ${base})
        list(APPEND files ${f})
    endforeach()
    set(${out} ${files} PARENT_SCOPE)
endfunction()

# With byte code only, each QML file's generated C++ is a byte array whose whole cost is reading
# Qt's private QML header (seconds under the sanitizers, for each of about 200 files). Grouped, each
# group reads it once. Compiled bindings (the other builds) stay one file each.
function(app_group_qml_cache target)
    get_target_property(args ${target} QT_QMLCACHEGEN_ARGUMENTS)
    if(NOT args MATCHES "--only-bytecode")
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(n 0)
    foreach(source IN LISTS sources)
        if(source MATCHES "/\\.rcc/qmlcache/${target}_.*_(qml|js|mjs)\\.cpp$")
            math(EXPR group "${n} / 32")
            set_source_files_properties(${source} PROPERTIES UNITY_GROUP qmlcache${group})
            math(EXPR n "${n} + 1")
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# Compiles a target's own sources in groups of neighbouring files (sorted by path, so a group shares
# its headers): the headers and the inline code they bring are compiled once per group, not once per
# file. Generated sources keep their own grouping.
function(app_group_sources target size)
    if(NOT APP_GROUPED_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(own)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$" AND NOT source MATCHES "(/\\.rcc/|_autogen/|/qmlcache/)")
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" OUTPUT_VARIABLE full)
            cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${full}" ours)
            if(ours AND EXISTS "${full}")
                list(APPEND own "${full}")
            endif()
        endif()
    endforeach()
    list(SORT own)
    set(n 0)
    foreach(source IN LISTS own)
        math(EXPR group "${n} / ${size}")
        set_source_files_properties(${source} TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP ${target}_sources${group})
        math(EXPR n "${n} + 1")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC takes a grouped file's sources for headers and warns on every coroutine frame that holds a
    # type of their anonymous namespaces.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()
