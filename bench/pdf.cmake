# Every page of a 20-page PDF of mixed page sizes at 150 dpi through Pdf::GetPixmap, beside
# poppler-utils' pdftoppm on the same file (when installed).
quillora_add_benchmark(bench_pdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_pdf.cpp
    LINK quillora_model)
