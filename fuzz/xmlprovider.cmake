quillora_add_fuzzer(fuzz_xmlprovider
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_xmlprovider.cpp
    LINK quillora_framework)
