// Opens arbitrary bytes as a project file with everything a real start-up has in place: the
// project elements, image and PDF documents, languages with symbols, the settings listening,
// and a sheet beside the file. The queued actions are delivered and the queued deletions
// done, as the main window would; whatever was read is saved and the saved file must read
// back.
#include "collector.h"
#include "image.h"
#include "pdf.h"
#include "project.h"
#include "projectelements.h"
#include "samplemodel.h"
#include "settings.h"
#include "xmlprovider.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *g_dir = nullptr;
XMLProvider *g_provider = nullptr; // lives as long as the process

void Deliver()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void CloseCurrent()
{
    if (Project *project = Project::Current())
        project->SetModified(false);
    Project::Close(true);
    Deliver();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    g_dir = new QTemporaryDir;
    RegisterDocumentType("image",
                         [](Project *owner) -> Document * { return Image::Create(owner); });
    RegisterDocumentType("pdf", [](Project *owner) -> Document * { return Pdf::Create(owner); });
    g_provider = new XMLProvider;
    RegisterProjectElements(g_provider);
    SetUpSampleLanguages();
    Settings::SetFilePath(g_dir->filePath(QStringLiteral("settings")));
    Settings::Instance();
    new Collector;
    // A sheet under the name files without a sheet key use, and a page picture.
    QImage sheet(64, 64, QImage::Format_ARGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            sheet.setPixel(x, y, qRgba(x * 4, y * 4, 9, 255));
    sheet.save(g_dir->filePath(QStringLiteral("in.qxp.erase.png")), "png");
    sheet.save(g_dir->filePath(QStringLiteral("page.png")), "png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString in = g_dir->filePath(QStringLiteral("in.qxp"));
    const QString out = g_dir->filePath(QStringLiteral("out.qxp"));
    {
        QFile file(in);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    Project::Open(in.toUtf8().constData());
    Deliver();
    if (Project *project = Project::Current()) {
        if (project->Save(out.toUtf8().constData()) != 0)
            abort();
        CloseCurrent();
        // What the program wrote it must read: at most a picture may be missing.
        const int reread = Project::Open(out.toUtf8().constData());
        if ((reread & ~0x400) != 0 || !Project::Current()) {
            fprintf(stderr, "saved project not read back: 0x%x\n", reread);
            abort();
        }
        Deliver();
    }
    CloseCurrent();
    return 0;
}
