quillora_add_benchmark(bench_eventbus SOURCES ${CMAKE_CURRENT_LIST_DIR}/eventbus.cpp
    LINK quillora_framework)
