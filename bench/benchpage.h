/*
 * Renders one fixed page of text into a white 2480 x 3508 RGB32 image. Words are drawn from a
 * fixed list by a seeded generator and packed into lines inside 300-pixel margins, so the same
 * page comes out on every call.
 */
#pragma once

// An A4 page at 300 dpi: 2480 x 3508 pixels of 12-point serif text, the same page for every
// OCR benchmark so their figures compare.

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

#include <iterator>

inline QImage RenderBenchPage()
{
    static const char *const words[]
        = {"the", "of",      "language", "glyph",   "reading", "ancient",  "text",
           "and", "between", "temple",   "river",   "written", "signs",    "scribe",
           "a",   "which",   "stone",    "papyrus", "king",    "offering", "to",
           "in",  "house",   "great",    "light",   "word",    "name",     "is"};
    QImage image(2480, 3508, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int id = QFontDatabase::addApplicationFont(
        "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf");
    QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
    font.setPixelSize(50);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font);
    // The fixed seed 9 repeats the word sequence, and so the whole page, from run to run.
    QRandomGenerator random(9);
    // The first baseline sits one ascent below the top margin, so the tallest letters start at y =
    // 300. Each later line is one lineSpacing lower, and lines stop before the bottom margin.
    for (int y = 300 + metrics.ascent(); y < 3508 - 300; y += metrics.lineSpacing()) {
        QString line;
        while (true) {
            const QString next
                = line + (line.isEmpty() ? "" : " ") + words[random.bounded(int(std::size(words)))];
            // A word that would push the line past the 1880-pixel text width ends the line. That
            // word is dropped, not carried to the next line.
            if (metrics.horizontalAdvance(next) > 2480 - 600)
                break;
            line = next;
        }
        painter.drawText(300, y, line);
    }
    return image;
}
