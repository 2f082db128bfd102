#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// A text to place on a page of the PDF writer: painted with its font, colour and opacity,
// its top-left corner at (x, y) in points from the page's top-left.
struct PdfTextRecord
{
    QString text;
    QFont font;
    QColor colour;
    double opacity = 1.0;
    int page = 0;
    double x = 0;
    double y = 0;
};
