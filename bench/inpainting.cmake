# Our inpainting against OpenCV's Telea inpainting on the same picture and mask. OpenCV is a
# comparison baseline for this benchmark only; without it the target is skipped.
find_package(OpenCV QUIET COMPONENTS core imgproc photo)
if(OpenCV_FOUND)
    quillora_add_benchmark(bench_inpainting
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_inpainting.cpp
        LINK quillora_ocr Qt5::Gui ${OpenCV_LIBS})
    target_include_directories(bench_inpainting PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "OpenCV not found: bench_inpainting is not built")
endif()
