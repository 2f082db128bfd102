# Start-up to the first window, the main window shown and idle: the built program against a
# peer OCR desktop program and a bare Qt 5 widget window (the floor). Run under Xvfb:
#   xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bench/bench_startup [runs] [-v]
# The peer is Debian's gimagereader-qt5, installed by hand for the benchmark only.
find_package(X11 REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Widgets)
add_executable(bench_startup_floor ${CMAKE_CURRENT_LIST_DIR}/startup_floor.cpp)
target_link_libraries(bench_startup_floor PRIVATE Qt5::Widgets)
quillora_add_benchmark(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp
    LINK X11::X11)
add_dependencies(bench_startup quillora bench_startup_floor)
target_compile_definitions(bench_startup PRIVATE
    QUILLORA_PROGRAM="$<TARGET_FILE:quillora>"
    QUILLORA_FLOOR_PROGRAM="$<TARGET_FILE:bench_startup_floor>")
