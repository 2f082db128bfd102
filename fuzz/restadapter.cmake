quillora_add_fuzzer(fuzz_restadapter
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_restadapter.cpp
    LINK quillora_remote)
