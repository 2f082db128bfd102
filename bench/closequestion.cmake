# From the close request to the save question on the real main window (Xvfb, see the source).
find_package(X11 REQUIRED)
find_package(Qt5 REQUIRED COMPONENTS Test)
quillora_add_benchmark(bench_closequestion SOURCES ${CMAKE_CURRENT_LIST_DIR}/closequestion.cpp
    LINK quillora_app Qt5::Test X11::X11)
target_include_directories(bench_closequestion PRIVATE ${CMAKE_SOURCE_DIR}/tests/model
    ${CMAKE_SOURCE_DIR}/tests/app)
