# A rendered A4 page of English at 300 dpi, recognised through the OCR plug-in and straight
# through Tesseract with the same data and engine mode.
quillora_add_benchmark(bench_ocr SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_ocr.cpp
    LINK quillora_ocr Qt5::Gui)
