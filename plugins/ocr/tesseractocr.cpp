#include "tesseractocr.h"

#include "commonhelpers.h"
#include "norvane/glyph.h"
#include "ocrpix.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <QByteArray>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <locale.h>

namespace {

std::atomic<TesseractOcr *> instance{nullptr};
std::atomic<TesseractOcr::CancelCheck> cancelCheck{nullptr};

bool CancelRequested(void *, int)
{
    const TesseractOcr::CancelCheck check = cancelCheck.load();
    return check && check();
}

// Tesseract parses its data and parameters with the C library; a decimal comma of the user's
// locale would break them. Switches this thread only.
class CNumericLocale
{
public:
    CNumericLocale()
    {
        m_locale = newlocale(LC_NUMERIC_MASK, "C", duplocale(uselocale(LC_GLOBAL_LOCALE)));
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~CNumericLocale()
    {
        if (m_locale) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

// The library runs parts of its work in OpenMP teams whose threads spin while they wait. On a
// busy machine (other programs, the application's own pool threads) the spinning threads
// starve the working ones and a page takes many times longer, so there the calling thread
// runs the library's parallel steps alone; on an idle machine the teams keep their size. The
// setting belongs to the calling thread and is made before every library call that
// computes; without OpenMP in the library it does nothing.
void AdaptLibraryThreads()
{
    using SetLevels = void (*)(int);
    using GetLevels = int (*)();
    static const auto setLevels
        = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    static const auto getLevels
        = reinterpret_cast<GetLevels>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
    static const int processors = std::max(1, QThread::idealThreadCount());
    if (!setLevels || !getLevels)
        return;
    thread_local const int normalLevels = getLevels();
    double load = 0;
    const bool busy = getloadavg(&load, 1) == 1 && load > processors - 1;
    setLevels(busy ? 0 : normalLevels);
}

std::vector<std::string> SplitNames(const char *names)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char *c = names; *c; ++c) {
        if (*c == '+') {
            parts.push_back(part);
            part.clear();
        } else {
            part += *c;
        }
    }
    parts.push_back(part);
    return parts;
}

char *CopyText(const char *text, int *length)
{
    std::size_t n = text ? std::strlen(text) : 0;
    // A paragraph's text ends with its line breaks; the block keeps only the words.
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
        --n;
    *length = int(n);
    return NewText(text, n);
}

} // namespace

constexpr const char TesseractOcr::Name[];

TesseractOcr::TesseractOcr(Norvane::GlyphManager *manager)
    : m_manager(manager)
    , m_api(std::make_unique<tesseract::TessBaseAPI>())
{
    instance.store(this);
    OcrLanguageData::SetActive(&m_data);
}

TesseractOcr::~TesseractOcr()
{
    ReleasePictures();
    pixDestroy(&m_picture);
    if (m_api) {
        m_api->Clear();
        m_api->End();
    }
    TesseractOcr *self = this;
    instance.compare_exchange_strong(self, nullptr);
    if (OcrLanguageData::Active() == &m_data)
        OcrLanguageData::SetActive(nullptr);
}

TesseractOcr *TesseractOcr::Instance()
{
    return instance.load();
}

const char *TesseractOcr::GetName()
{
    return Name;
}

const char **TesseractOcr::GetLanguages()
{
    return const_cast<const char **>(m_data.Names());
}

int TesseractOcr::AddLanguageData(const char *languageName, const char *code, const char *extension,
                                  const char *data, int size)
{
    return m_data.AddLanguageData(languageName, code, extension, data, size);
}

int TesseractOcr::AddLanguageFile(const char *languageName, const char *code, const char *extension,
                                  Norvane::OcrFileOpen open, Norvane::OcrFileClose close,
                                  Norvane::OcrFileCheck check)
{
    return m_data.AddLanguageFile(languageName, code, extension, open, close, check);
}

int TesseractOcr::ChooseEngineMode(int flags, int components)
{
    const bool legacy = components & OcrLanguageData::LegacyComponent;
    const bool lstm = components & OcrLanguageData::LstmComponent;
    if (legacy && lstm) {
        if (flags & CombinedEngines)
            return tesseract::OEM_TESSERACT_LSTM_COMBINED;
        // Text reads best with the LSTM engine; sign languages keep the legacy engine, whose
        // every symbol carries its alternative choices.
        if (flags & (NeuralEngineOnly | TextLanguage))
            return tesseract::OEM_LSTM_ONLY;
        return tesseract::OEM_TESSERACT_ONLY;
    }
    if (lstm)
        return tesseract::OEM_LSTM_ONLY;
    if (legacy)
        return tesseract::OEM_TESSERACT_ONLY;
    return -1;
}

int TesseractOcr::SetLanguage(const char *languageName, Norvane::Language *)
{
    if (languageName && *languageName && m_currentLanguage && m_currentName == languageName)
        return 0;
    // From here on a failure must not leave the old name standing over the old data: the
    // next call with the same name would report success without loading anything.
    m_currentLanguage = nullptr;
    m_currentName.clear();
    if (!languageName || !*languageName)
        return 0x10000;
    if (!m_manager)
        return 0x3000000;

    std::vector<Norvane::Language *> languages;
    std::vector<const OcrLanguageData::Language *> records;
    for (const std::string &part : SplitNames(languageName)) {
        Norvane::Language *language = part.empty() ? nullptr : m_manager->GetLanguage(part.c_str());
        if (!language)
            return 0x3000000;
        const OcrLanguageData::Language *record = m_data.FindLanguage(language->GetName());
        if (!record)
            return 0x5000000;
        languages.push_back(language);
        records.push_back(record);
    }
    for (const OcrLanguageData::Language *record : records) {
        const OcrLanguageData::DataFile &newest = record->files.front();
        if (newest.check) {
            const int code = newest.check(record->name.c_str());
            if (code)
                return code;
        }
    }

    // The engine mode depends on what the data holds, so the data is read first; Tesseract
    // then takes the same bytes from the registry's preload without reading them again.
    std::string codes;
    int components = OcrLanguageData::LegacyComponent | OcrLanguageData::LstmComponent;
    m_data.ClearPreloaded();
    for (const OcrLanguageData::Language *record : records) {
        const std::string file = record->code + ".traineddata";
        const std::vector<char> *bytes = m_data.Preload(file);
        components &= bytes ? OcrLanguageData::Components(bytes->data(), bytes->size()) : 0;
        if (!codes.empty())
            codes += '+';
        codes += record->code;
    }
    const int flags = languages.front()->GetFlags();
    const int mode = ChooseEngineMode(flags, components);

    ReleasePictures();
    m_api->Clear();
    m_api->End();
    m_apiReady = false;
    if (mode < 0) {
        m_data.ClearPreloaded();
        return 0x8000000;
    }

    std::vector<std::string> names, values;
    if (!(flags & TextLanguage)) {
        // Every symbol keeps its alternative choices, the glyph's candidates (the legacy
        // engine keeps them anyway).
        names = {"lstm_choice_mode"};
        values = {"2"};
    }
    const QByteArray dataPath
        = (OcrLanguageData::DataFolders().value(0) + QLatin1Char('/')).toUtf8();
    int result;
    {
        CNumericLocale cLocale;
        AdaptLibraryThreads();
        result = m_api->Init(dataPath.constData(), 0, codes.c_str(),
                             static_cast<tesseract::OcrEngineMode>(mode), nullptr, 0, &names,
                             &values, false, &OcrLanguageData::ReadFile);
    }
    m_data.ClearPreloaded();
    if (result != 0) {
        m_api->End();
        return 0x8000000;
    }
    // A language that fails to load beside the first is only logged by the library.
    std::vector<std::string> loaded;
    m_api->GetLoadedLanguagesAsVector(&loaded);
    for (const OcrLanguageData::Language *record : records) {
        if (std::find(loaded.begin(), loaded.end(), record->code) == loaded.end()) {
            m_api->End();
            return 0x8000000;
        }
    }
    m_apiReady = true;
    m_currentLanguage = languages.front();
    m_currentName = languageName;
    return 0;
}

std::vector<std::string> TesseractOcr::LoadedLanguages() const
{
    std::vector<std::string> loaded;
    if (m_apiReady)
        m_api->GetLoadedLanguagesAsVector(&loaded);
    return loaded;
}

int TesseractOcr::EngineMode() const
{
    return m_apiReady ? int(m_api->oem()) : -1;
}

Pix *TesseractOcr::ImageToPix(const unsigned char *pixels, int width, int height, int bytesPerPixel)
{
    return OcrPix::ImageToPix(pixels, width, height, bytesPerPixel);
}

void TesseractOcr::ReleasePictures()
{
    pixDestroy(&m_thresholded);
    m_pictureGiven = false;
}

int TesseractOcr::SetImage(const unsigned char *pixels, int width, int height, int bytesPerPixel)
{
    ReleasePictures();
    pixDestroy(&m_picture);
    m_hasImage = false;
    m_imageWidth = m_imageHeight = 0;
    if (!pixels || width <= 0 || height <= 0)
        return 0x10000;
    m_hasImage = true;
    m_imageWidth = width;
    m_imageHeight = height;
    // A depth that cannot be converted leaves no picture: the page operations answer 0x1000.
    m_picture = ImageToPix(pixels, width, height, bytesPerPixel);
    return 0;
}

int TesseractOcr::SetImage(const QImage &image)
{
    const QByteArray packed = OcrPix::PackImage(image);
    if (packed.isEmpty())
        return SetImage(nullptr, 0, 0, 4);
    return SetImage(reinterpret_cast<const unsigned char *>(packed.constData()), image.width(),
                    image.height(), 4);
}

int TesseractOcr::CheckReady() const
{
    return m_manager && m_currentLanguage && m_hasImage ? 0 : 0x3000000;
}

int TesseractOcr::EnsurePicture()
{
    if (!m_hasImage)
        return 0x3000000;
    if (!m_picture)
        return 0x1000;
    if (!m_pictureGiven && m_apiReady) {
        m_api->SetImage(m_picture);
        m_api->SetSourceResolution(300);
        pixDestroy(&m_thresholded);
        m_pictureGiven = true;
        // The library keeps a copy of its own: a page is tens of megabytes, so that copy is
        // shared instead of keeping two alike.
        Pix *input = m_api->GetInputImage();
        if (input && pixSizesEqual(input, m_picture)
            && pixGetDepth(input) == pixGetDepth(m_picture)) {
            pixDestroy(&m_picture);
            m_picture = pixClone(input);
        }
    }
    return 0;
}

Pix *TesseractOcr::Thresholded()
{
    const bool whole = m_thresholded && m_thresholdedX == 0 && m_thresholdedY == 0
                       && pixGetWidth(m_thresholded) >= m_imageWidth
                       && pixGetHeight(m_thresholded) >= m_imageHeight;
    if (whole || !m_pictureGiven)
        return whole ? m_thresholded : nullptr;
    m_api->SetRectangle(0, 0, m_imageWidth, m_imageHeight);
    pixDestroy(&m_thresholded);
    m_thresholded = m_api->GetThresholdedImage();
    m_thresholdedX = m_thresholdedY = 0;
    return m_thresholded;
}

void TesseractOcr::ResetAfterFailure()
{
    m_currentLanguage = nullptr;
    m_currentName.clear();
    ReleasePictures();
    m_api->Clear();
    m_api->End();
    m_apiReady = false;
}

void TesseractOcr::SetCancelCheck(CancelCheck check)
{
    cancelCheck.store(check);
}

int TesseractOcr::RunRecognition(const OcrRect *rect, int timeoutMs)
{
    int left = 0, top = 0, width = m_imageWidth, height = m_imageHeight;
    if (rect) {
        // Clipped to the picture: the library would read outside it otherwise.
        left = int(std::min<unsigned>(rect->x, unsigned(m_imageWidth)));
        top = int(std::min<unsigned>(rect->y, unsigned(m_imageHeight)));
        width = int(std::min<unsigned>(rect->width, unsigned(m_imageWidth - left)));
        height = int(std::min<unsigned>(rect->height, unsigned(m_imageHeight - top)));
    }
    m_api->SetRectangle(left, top, width, height);
    int result;
    {
        CNumericLocale cLocale;
        AdaptLibraryThreads();
        const bool cancellable = cancelCheck.load() != nullptr;
        if (timeoutMs > 0 || cancellable) {
            tesseract::ETEXT_DESC monitor;
            if (timeoutMs > 0)
                monitor.set_deadline_msecs(timeoutMs);
            if (cancellable)
                monitor.cancel = &CancelRequested;
            result = m_api->Recognize(&monitor);
        } else {
            result = m_api->Recognize(nullptr);
        }
    }
    if (result < 0) {
        ResetAfterFailure();
        return 0x8000000;
    }
    // The library thresholded the rectangle to read it; the colours of the results are told
    // from that copy rather than from a second thresholding of the page.
    pixDestroy(&m_thresholded);
    m_thresholded = m_api->GetThresholdedImage();
    m_thresholdedX = left;
    m_thresholdedY = top;
    return 0;
}

int TesseractOcr::Recognize(const OcrRect *rect, Norvane::Glyph **glyphs, OcrTextBlock **blocks,
                            int timeoutMs)
{
    if (glyphs)
        *glyphs = nullptr;
    if (blocks)
        *blocks = nullptr;
    if (int code = CheckReady())
        return code;
    if (int code = EnsurePicture())
        return code;
    if (rect
        && (rect->width == 0 || rect->height == 0 || rect->x >= unsigned(m_imageWidth)
            || rect->y >= unsigned(m_imageHeight)))
        return 0; // nothing of the picture to read
    if (int code = RunRecognition(rect, timeoutMs))
        return code;
    if (m_currentLanguage->GetFlags() & TextLanguage) {
        if (blocks)
            CollectTextBlocks(blocks);
    } else if (glyphs) {
        CollectGlyphs(glyphs);
    }
    return 0;
}

void TesseractOcr::CollectTextBlocks(OcrTextBlock **blocks)
{
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it)
        return;
    const auto para = tesseract::RIL_PARA;
    const auto symbol = tesseract::RIL_SYMBOL;
    // Appended in the iterator's order, so a page's text reads as the engine read it.
    OcrTextBlock **tail = blocks;
    it->Begin();
    do {
        int left, top, right, bottom;
        if (!it->BoundingBox(para, &left, &top, &right, &bottom))
            continue;
        auto *block = new OcrTextBlock{};
        block->x = std::uint32_t(left);
        block->y = std::uint32_t(top);
        block->width = std::uint32_t(right - left);
        block->height = std::uint32_t(bottom - top);
        block->boxWidth = int(block->width);
        block->boxHeight = int(block->height);
        std::unique_ptr<char[]> text(it->GetUTF8Text(para));
        block->text = CopyText(text.get(), &block->length);

        bool bold = false, italic = false, underlined = false, monospace = false, serif = false,
             smallCaps = false;
        int pointSize = 0, fontId = -1;
        const char *family = it->WordFontAttributes(&bold, &italic, &underlined, &monospace, &serif,
                                                    &smallCaps, &pointSize, &fontId);
        std::strncpy(block->family, family ? family : "Arial", sizeof block->family - 1);
        block->pointSize = pointSize;
        block->flags = (bold ? OcrFontBold : 0) | (italic ? OcrFontItalic : 0)
                       | (underlined ? OcrFontUnderlined : 0) | (monospace ? OcrFontMonospace : 0)
                       | (serif ? OcrFontSerif : 0) | (smallCaps ? OcrFontSmallCaps : 0);

        std::uint64_t red = 0, green = 0, blue = 0, count = 0;
        tesseract::ResultIterator symbols(*it);
        do {
            int sl, st, sr, sb;
            if (symbols.BoundingBox(symbol, &sl, &st, &sr, &sb)) {
                const std::uint32_t colour = EstimateColour(sl, st, sr - sl, sb - st);
                red += colour >> 24;
                green += (colour >> 16) & 0xff;
                blue += (colour >> 8) & 0xff;
                ++count;
            }
            if (symbols.IsAtFinalElement(para, symbol))
                break;
        } while (symbols.Next(symbol));
        count = std::max<std::uint64_t>(count, 1);
        block->colour = std::uint32_t(red / count) << 24 | std::uint32_t(green / count) << 16
                        | std::uint32_t(blue / count) << 8 | 0xff;

        int x1, y1, x2, y2;
        if (it->Baseline(para, &x1, &y1, &x2, &y2) && x2 != x1) {
            block->angle = float(y2 - y1) / float(x2 - x1);
        } else {
            tesseract::Orientation orientation;
            tesseract::WritingDirection direction;
            tesseract::TextlineOrder order;
            float deskew = 0;
            it->Orientation(&orientation, &direction, &order, &deskew);
            block->angle = deskew;
        }
        *tail = block;
        tail = &block->next;
    } while (it->Next(para));
}

void TesseractOcr::CollectGlyphs(Norvane::Glyph **glyphs)
{
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    if (!it)
        return;
    const auto symbol = tesseract::RIL_SYMBOL;
    Norvane::Glyph *last = nullptr;
    it->Begin();
    do {
        int left, top, right, bottom;
        if (!it->BoundingBox(symbol, &left, &top, &right, &bottom))
            continue;
        GlyphPoint corners[4];
        const unsigned xs[4] = {unsigned(left), unsigned(right), unsigned(right), unsigned(left)};
        const unsigned ys[4] = {unsigned(top), unsigned(top), unsigned(bottom), unsigned(bottom)};
        for (int i = 0; i < 4; ++i)
            corners[i] = GlyphPoint{xs[i], ys[i], i < 3 ? &corners[i + 1] : nullptr};
        Norvane::Glyph *glyph = m_currentLanguage->CreateGlyph(corners);
        if (!glyph)
            continue;
        std::vector<std::pair<std::string, float>> choices;
        tesseract::ChoiceIterator choice(*it);
        do {
            if (const char *text = choice.GetUTF8Text())
                choices.emplace_back(text, choice.Confidence());
        } while (choice.Next());
        AddChoices(m_currentLanguage, glyph, choices);
        if (last)
            last->SetNext(glyph);
        else
            *glyphs = glyph;
        last = glyph;
    } while (it->Next(symbol));
}

void TesseractOcr::AddChoices(Norvane::Language *language, Norvane::Glyph *glyph,
                              const std::vector<std::pair<std::string, float>> &choices)
{
    if (!language || !glyph)
        return;
    // A glyph puts a new candidate before those of equal score, so the choices go in from the
    // last: two choices whose confidences truncate alike keep the library's order, and a
    // symbol named twice keeps the score of its better choice.
    for (auto choice = choices.rbegin(); choice != choices.rend(); ++choice) {
        const auto id = Norvane::Symbol::SymbolId::FromText(choice->first.c_str());
        const auto score = static_cast<unsigned char>(int(choice->second) & 0xff);
        // A symbol the language lacks, or a zero score, adds nothing.
        Norvane::Symbol *candidate = language->FindSymbol(&id);
        if (candidate && score)
            glyph->AddCandidate(candidate, score);
    }
}

std::uint32_t TesseractOcr::EstimateColour(int x, int y, int width, int height)
{
    if (!m_picture || !m_thresholded || !m_apiReady)
        return 0;
    return OcrPix::EstimateColour(m_picture, m_thresholded, m_api->GetThresholdedImageScaleFactor(),
                                  x, y, width, height, m_thresholdedX, m_thresholdedY);
}
