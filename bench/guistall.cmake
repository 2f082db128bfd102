# The GUI thread's longest stall while a full A4 page is recognised on the engine's thread.
quillora_add_benchmark(bench_guistall SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_guistall.cpp
    LINK quillora_app)
