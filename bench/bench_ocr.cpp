// Recognising a full page through TesseractOcr against the bare library: the plug-in's own
// work (picture conversion, thresholded copy, block and colour collection) must stay small
// beside the recognition itself.

#include "benchpage.h"
#include "norvanestubs.h"
#include "ocrpix.h"
#include "ocrresults.h"
#include "tesseractocr.h"

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <QFile>
#include <QGuiApplication>

namespace {

// Both sides read English from this folder: the library directly, the plug-in through the bytes of
// eng.traineddata.
const char tessdata[] = "/usr/share/tesseract-ocr/5/tessdata";

// The minimal manager the plug-in needs: one text language.
class PageLanguage : public StubLanguage
{
public:
    const char *GetName() override { return "English"; }
    int GetFlags() override { return 3; }
    const char *GetCode() override { return "en"; }
};

// Answers every language lookup with the one English language, whatever name or group is asked.
class PageManager : public StubGlyphManager
{
public:
    Norvane::Language *GetLanguage(const char *) override { return &language; }
    Norvane::Language *GetLanguageInGroup(const char *, const char *) override { return &language; }

    PageLanguage language;
};

// Rendered once, on first call; main calls it before any benchmark so rendering is never timed.
const QImage &Page()
{
    static const QImage page = RenderBenchPage();
    return page;
}

// Packed once; both sides feed these same bytes at 4 bytes per pixel.
const QByteArray &PagePixels()
{
    static const QByteArray pixels = OcrPix::PackImage(Page());
    return pixels;
}

// Read once; an empty array if the file cannot be opened.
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
    // A nonzero return is treated as failure.
    if (ocr.SetLanguage("English", nullptr)) {
        state.SkipWithError("English did not load");
        return;
    }
    const QImage &page = Page();
    const auto *pixels = reinterpret_cast<const unsigned char *>(PagePixels().constData());
    const OcrRect all{0, 0, unsigned(page.width()), unsigned(page.height())};
    int bytes = 0;
    for (auto _ : state) {
        // Set on every iteration, so each pass includes the plug-in's picture conversion.
        ocr.SetImage(pixels, page.width(), page.height(), 4);
        OcrTextBlock *blocks = nullptr;
        if (ocr.Recognize(&all, nullptr, &blocks, 0)) {
            state.SkipWithError("recognition failed");
            break;
        }
        bytes = 0;
        // Reset each pass, so the counter reports the text length of the last pass only.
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
    // Init returns nonzero when the language cannot load.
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
        // The caller owns GetUTF8Text's array; unique_ptr<char[]> releases it with delete[].
        std::unique_ptr<char[]> text(api.GetUTF8Text());
        bytes = text ? int(std::strlen(text.get())) : 0;
    }
    state.counters["text_bytes"] = bytes;
    api.End();
}

} // namespace

// Three passes each, because one page recognition already takes long.
BENCHMARK(StraightToLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ThroughPlugin)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    // Offscreen only when the caller has chosen no platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Page();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
