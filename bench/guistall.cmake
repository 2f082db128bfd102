# The GUI thread's longest stall while a full A4 page is recognised on the engine's thread.
# On a loaded machine run it as OMP_THREAD_LIMIT=1 build-bench/bench/bench_guistall: the
# library's OpenMP threads slow a page from seconds to minutes when the cores are taken.
quillora_add_benchmark(bench_guistall SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_guistall.cpp
    LINK quillora_app)
