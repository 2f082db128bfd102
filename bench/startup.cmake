# Start-up to the main window shown and idle: the built program against a peer OCR desktop
# program on the same machine. Run under Xvfb:
#   xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bench/bench_startup
# The peer is Debian's gimagereader-qt5, installed by hand for the benchmark only.
find_package(X11 REQUIRED)
quillora_add_benchmark(bench_startup SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp
    LINK X11::X11)
target_compile_definitions(bench_startup PRIVATE
    QUILLORA_PROGRAM="$<TARGET_FILE:quillora>")
