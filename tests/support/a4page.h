#pragma once

// A full A4 page at 300 dpi (2480 x 3508) of printed English text, for tests
// that need a recognition that takes a while (benchmarks use bench/benchpage.h).

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

inline QImage MakeA4TextPage()
{
    QImage page(2480, 3508, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    static const char *const lines[] = {
        "The quick brown fox jumps over the lazy dog near the river bank.",
        "Scribes copied the old texts onto fresh papyrus every generation.",
        "Each line of this page is printed in a plain serif face for reading.",
        "Numbers like 1024, 365 and 42 appear among the words from time to time.",
    };
    // Two columns of dense lines, as on a printed book page.
    int y = 200;
    for (int i = 0; y < page.height() - 150; ++i, y += 40) {
        painter.drawText(150, y, QString::fromLatin1(lines[i % 4]));
        painter.drawText(1290, y, QString::fromLatin1(lines[(i + 2) % 4]));
    }
    return page;
}

// A page of text as a scanner makes it: English lines in one column, 300 dpi, A4 wide and by
// default A4 high; lines is how many of its first lines are printed.
inline QImage TextPage(int lines, int height = 3508)
{
    QImage picture(2480, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(50); // 12 points
    painter.setFont(font);
    for (int i = 0; i < lines; ++i)
        painter.drawText(
            250, 300 + i * 118,
            QStringLiteral("Line %1 of the report on the old stone walls by the river").arg(i + 1));
    return picture;
}
