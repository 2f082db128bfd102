# A whole A4 page through the processing engine (post a recognition, await its status)
# against bare Tesseract, one OCR thread on both sides: time and peak memory, side by side.
quillora_add_benchmark(bench_engineocr SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_engineocr.cpp
    LINK quillora_engine quillora_ocr quillora_model Qt5::Widgets)
