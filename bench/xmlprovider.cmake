quillora_add_benchmark(bench_xmlprovider SOURCES ${CMAKE_CURRENT_LIST_DIR}/xmlprovider.cpp
    LINK quillora_framework)
