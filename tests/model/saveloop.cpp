// Saves a project with one erased area over and over until it is killed. Every save records
// its round in the project ("ROUND") and paints the round into the middle of the area's
// picture, so a reader can tell whether project file and sheet come from the same save.
#include "glyphdocument.h"
#include "image.h"
#include "project.h"
#include "projectelements.h"
#include "qimagearea.h"
#include "xmlprovider.h"

#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>

#include <cstdio>

QColor RoundColour(int round)
{
    return QColor(round & 255, (round >> 8) & 255, 77);
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    RegisterDocumentType("image",
                         [](Project *owner) -> Document * { return Image::Create(owner); });
    RegisterProjectElements(new XMLProvider);
    const QString base = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/p");
    Project::New(base.toUtf8().constData());
    Project *project = Project::Current();
    project->AddDocument("page.png", "image");
    auto *document = dynamic_cast<GlyphDocument *>(project->DocumentAt(0));
    const int first = atoi(argv[2]);
    for (int round = first;; ++round) {
        // Noise makes the sheet take a while to encode, as real pictures do.
        QImage picture(256, 256, QImage::Format_ARGB32);
        QRandomGenerator random{quint32(round)};
        for (int y = 0; y < picture.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                line[x] = random.generate() | 0xFF000000u;
        }
        picture.setPixelColor(128, 128, RoundColour(round));
        while (!document->ImageAreas().isEmpty())
            document->RemoveImageArea(document->ImageAreas().first());
        document->AddImageArea(new qImageArea(QStringLiteral(" 0 0 256 0 256 256 0 256"),
                                              QPixmap::fromImage(picture)));
        project->Set("ROUND", QByteArray::number(round).constData());
        if (project->Save() != 0)
            return 1;
        if (round == first) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
}
