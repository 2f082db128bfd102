quillora_add_benchmark(bench_projectfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/projectfile.cpp
    LINK quillora_model Qt5::Xml)
target_include_directories(bench_projectfile PRIVATE ${CMAKE_SOURCE_DIR}/tests/model)
