quillora_add_fuzzer(fuzz_projectfile
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_projectfile.cpp
    LINK quillora_model)
target_include_directories(fuzz_projectfile PRIVATE ${CMAKE_SOURCE_DIR}/tests/model)
