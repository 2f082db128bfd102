quillora_add_fuzzer(fuzz_redisadapter
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_redisadapter.cpp
    LINK quillora_remote)
