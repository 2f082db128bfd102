// Recognising a full page through TesseractOcr against the bare library: the plug-in's own
// work (picture conversion, thresholded copy, block and colour collection) must stay small
// beside the recognition itself.

#include "norvanestubs.h"
#include "ocrpix.h"
#include "ocrresults.h"
#include "tesseractocr.h"

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>

namespace {

const char tessdata[] = "/usr/share/tesseract-ocr/5/tessdata";

// The minimal manager the plug-in needs: one text language.
class PageLanguage : public StubLanguage
{
public:
    const char *GetName() override { return "English"; }
    int GetFlags() override { return 3; }
    const char *GetCode() override { return "en"; }
};

class PageManager : public StubGlyphManager
{
public:
    Norvane::Language *GetLanguage(const char *) override { return &language; }
    Norvane::Language *GetLanguageInGroup(const char *, const char *) override { return &language; }

    PageLanguage language;
};

// An A4 page at 300 dpi: 2480 x 3508 pixels of 12-point serif text.
const QImage &Page()
{
    static const QImage page = [] {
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
        QRandomGenerator random(9);
        for (int y = 300 + metrics.ascent(); y < 3508 - 300; y += metrics.lineSpacing()) {
            QString line;
            while (true) {
                const QString next = line + (line.isEmpty() ? "" : " ")
                                     + words[random.bounded(int(std::size(words)))];
                if (metrics.horizontalAdvance(next) > 2480 - 600)
                    break;
                line = next;
            }
            painter.drawText(300, y, line);
        }
        return image;
    }();
    return page;
}

const QByteArray &PagePixels()
{
    static const QByteArray pixels = OcrPix::PackImage(Page());
    return pixels;
}

const QByteArray &EnglishData()
{
    static const QByteArray data = [] {
        QFile file(QString(tessdata) + "/eng.traineddata");
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return data;
}

void ThroughPlugin(benchmark::State &state)
{
    PageManager manager;
    TesseractOcr ocr(&manager);
    InstallFileRedirection();
    ocr.AddLanguageData("English", "eng", "traineddata", EnglishData().constData(),
                        EnglishData().size());
    if (ocr.SetLanguage("English", nullptr)) {
        state.SkipWithError("English did not load");
        return;
    }
    const QImage &page = Page();
    const auto *pixels = reinterpret_cast<const unsigned char *>(PagePixels().constData());
    const OcrRect all{0, 0, unsigned(page.width()), unsigned(page.height())};
    int bytes = 0;
    for (auto _ : state) {
        ocr.SetImage(pixels, page.width(), page.height(), 4);
        OcrTextBlock *blocks = nullptr;
        if (ocr.Recognize(&all, nullptr, &blocks, 0)) {
            state.SkipWithError("recognition failed");
            break;
        }
        bytes = 0;
        for (OcrTextBlock *b = blocks; b; b = b->next)
            bytes += b->length;
        OcrResults::freeBlocks(blocks);
    }
    state.counters["text_bytes"] = bytes;
    RemoveFileRedirection();
}

void StraightToLibrary(benchmark::State &state)
{
    tesseract::TessBaseAPI api;
    if (api.Init(tessdata, "eng", tesseract::OEM_LSTM_ONLY)) {
        state.SkipWithError("English did not load");
        return;
    }
    const QImage &page = Page();
    const auto *pixels = reinterpret_cast<const unsigned char *>(PagePixels().constData());
    int bytes = 0;
    for (auto _ : state) {
        api.SetImage(pixels, page.width(), page.height(), 4, page.width() * 4);
        api.SetSourceResolution(300);
        if (api.Recognize(nullptr) < 0) {
            state.SkipWithError("recognition failed");
            break;
        }
        std::unique_ptr<char[]> text(api.GetUTF8Text());
        bytes = text ? int(std::strlen(text.get())) : 0;
    }
    state.counters["text_bytes"] = bytes;
    api.End();
}

} // namespace

BENCHMARK(StraightToLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ThroughPlugin)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Page();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
