quillora_add_fuzzer(fuzz_glyphcluster
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_glyphcluster.cpp
    LINK quillora_remote)
