# A page view holding 5000 glyph outlines and 1000 words, painted offscreen, against a bare
# QGraphicsScene holding the same polygons and texts.
quillora_add_benchmark(bench_pageview SOURCES ${CMAKE_CURRENT_LIST_DIR}/pageview.cpp
    LINK quillora_views)
