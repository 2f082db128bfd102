# Helpers for the shapes that repeat across the tree: subsystem libraries,
# tests, plug-in modules, benchmarks and fuzz targets.

# quillora_add_library(<target> [LINK <libs...>] [SOURCES <extra...>])
# Collects the .cpp/.h/.ui/.qrc files of the calling folder (not recursive).
function(quillora_add_library target)
    cmake_parse_arguments(ARG "" "" "LINK;SOURCES" ${ARGN})
    file(GLOB _src CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui
        ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    list(FILTER _src INCLUDE REGEX "\\.(cpp|ui|qrc)$")
    if(NOT _src AND NOT ARG_SOURCES)
        # Nothing built here yet: an interface target keeps the links of later folders valid.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
        if(ARG_LINK)
            target_link_libraries(${target} INTERFACE ${ARG_LINK})
        endif()
        return()
    endif()
    file(GLOB _hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${_src} ${_hdr} ${ARG_SOURCES})
    # Ninja reruns the moc step only for headers it saw last time: when the folder's header
    # list changes, drop the step's stamp so a new Q_OBJECT header gets its moc file too.
    set(_hdr_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_headers.txt)
    set(_hdr_old "")
    if(EXISTS ${_hdr_list})
        file(READ ${_hdr_list} _hdr_old)
    endif()
    if(NOT _hdr_old STREQUAL "${_hdr}")
        file(WRITE ${_hdr_list} "${_hdr}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
    if(ARG_LINK)
        target_link_libraries(${target} PUBLIC ${ARG_LINK})
    endif()
endfunction()

# Headers shared by the tests, benchmarks and fuzz targets (fakes of the plug-in interfaces).
set(QUILLORA_TEST_SUPPORT_DIR ${PROJECT_SOURCE_DIR}/tests/support)

# A 0700 runtime folder for headless Qt; Qt warns (and some tests fail) without one.
set(QUILLORA_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${QUILLORA_TEST_RUNTIME_DIR})
file(CHMOD ${QUILLORA_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# The homes of the tests, one folder per test.
set(QUILLORA_TEST_HOME_DIR ${CMAKE_BINARY_DIR}/test-home)

# quillora_add_test(<name> SOURCES <files...> LINK <libs...> [GUI] [XVFB]
#                   [LABELS <labels...>] [TIMEOUT <s>] [ENV <VAR=value...>]
#                   [EXECUTABLE <test target>] [ARGS <arguments...>])
# GUI: a widget test run on the offscreen platform (the default for all tests);
# XVFB: the test needs a real window and runs under xvfb-run.
# EXECUTABLE runs a test executable made by an earlier call (no SOURCES then), with ARGS
# (test functions and rows, say) in a process of its own.
function(quillora_add_test name)
    cmake_parse_arguments(ARG "GUI;XVFB" "TIMEOUT;EXECUTABLE" "SOURCES;LINK;LABELS;ENV;ARGS" ${ARGN})
    if(ARG_EXECUTABLE)
        set(_target ${ARG_EXECUTABLE})
    else()
        set(_target ${name})
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE Qt5::Test ${ARG_LINK})
        target_include_directories(${name} PRIVATE ${QUILLORA_TEST_SUPPORT_DIR})
        target_compile_definitions(${name} PRIVATE
            QUILLORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
            QUILLORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
    endif()
    # Each run starts from an empty home of the test's own (HOME, XDG_CONFIG_HOME).
    set(_home sh ${PROJECT_SOURCE_DIR}/cmake/fresh-home.sh ${QUILLORA_TEST_HOME_DIR}/${name})
    if(ARG_XVFB)
        find_program(XVFB_RUN xvfb-run REQUIRED)
        add_test(NAME ${name}
            COMMAND ${_home} ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${_target}>
                ${ARG_ARGS})
        set(_platform xcb)
    else()
        add_test(NAME ${name} COMMAND ${_home} $<TARGET_FILE:${_target}> ${ARG_ARGS})
        set(_platform offscreen)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(_sanitizer_env "")
    if(QUILLORA_SANITIZE MATCHES "thread")
        # Debian's Qt is not instrumented: its own memory traffic (queued signals, the network
        # access manager's threads) is left out, while every access of our code is checked.
        set(_sanitizer_env "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:ignore_noninstrumented_modules=1")
    elseif(QUILLORA_SANITIZE MATCHES "address")
        # Under xvfb-run Qt would open GLX, whose Mesa driver leaks a block and is unloaded
        # before the leak report can name it; no test draws with OpenGL, so GLX stays shut.
        set(_sanitizer_env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;QT_XCB_GL_INTEGRATION=none")
        if(QUILLORA_SANITIZE MATCHES "undefined")
            # Undefined behaviour fails the test instead of scrolling past in its output.
            list(APPEND _sanitizer_env "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
        endif()
    endif()
    # ctest runs several tests that recognise pages at once: Tesseract's OpenMP threads then
    # spin while they wait and starve the other processes' (four page recognitions at once:
    # three took over 120 s spinning, all four about 11 s waiting passively).
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        ENVIRONMENT "QT_QPA_PLATFORM=${_platform};XDG_RUNTIME_DIR=${QUILLORA_TEST_RUNTIME_DIR};LC_ALL=C.UTF-8;OMP_WAIT_POLICY=PASSIVE;${_sanitizer_env};${ARG_ENV}")
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# quillora_add_plugin(<target> SOURCES <files...> [LINK <libs...>])
# A plug-in library for the plugins folder: a MODULE with hidden symbols, so that
# only the extern "C" entry points (marked with default visibility) are exported.
function(quillora_add_plugin target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins)
    if(ARG_LINK)
        target_link_libraries(${target} PRIVATE ${ARG_LINK})
    endif()
endfunction()

# quillora_add_benchmark(<name> SOURCES <files...> LINK <libs...>)
function(quillora_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    find_package(benchmark REQUIRED)
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LINK})
    target_include_directories(${name} PRIVATE ${QUILLORA_TEST_SUPPORT_DIR})
endfunction()

# quillora_add_fuzzer(<name> SOURCES <files...> LINK <libs...>)
function(quillora_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    target_include_directories(${name} PRIVATE ${QUILLORA_TEST_SUPPORT_DIR})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
