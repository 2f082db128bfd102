#pragma once

// The application's OCR engine: Norvane::GlyphOcr over Tesseract and Leptonica. Language packs
// register data files with it; the processing engine switches its language, hands it a page
// picture and asks it for glyphs (sign languages) or text blocks (text languages).
// Not thread-safe: callers serialise every use (the engine holds its OCR lock).

#include "norvane/glyphmanager.h"
#include "norvane/glyphocr.h"
#include "norvane/language.h"
#include "norvane/ocrrecords.h"
#include "ocrlanguagedata.h"
#include "textdetector.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct Pix;

namespace tesseract {
class ResultIterator;
class TessBaseAPI;
} // namespace tesseract

class TesseractOcr : public Norvane::GlyphOcr
{
public:
    static constexpr const char Name[] = "Tesseract-3.2";

    // Bits of Norvane::Language::GetFlags that choose how a language is recognised.
    enum LanguageFlag {
        TextLanguage = 2,     // text blocks, not glyphs
        CombinedEngines = 4,  // both engines, when the data holds both
        NeuralEngineOnly = 8, // the LSTM engine, when the data holds it
    };

    explicit TesseractOcr(Norvane::GlyphManager *manager);
    ~TesseractOcr() override;
    TesseractOcr(const TesseractOcr &) = delete;
    TesseractOcr &operator=(const TesseractOcr &) = delete;

    // The single instance while it exists.
    static TesseractOcr *Instance();

    // Asked by the library while it reads a page; true ends the recognition early with a
    // failure. The application points it at its closing flag. Null: never cancelled.
    using CancelCheck = bool (*)();
    static void SetCancelCheck(CancelCheck check);
    // The longest the recognition inside an erase may run.
    static constexpr int EraseBudgetMs = 40000;

    const char *GetName() override;
    const char **GetLanguages() override;
    // Several languages joined by "+" load together; the first one makes the glyphs.
    int SetLanguage(const char *languageName, Norvane::Language *language) override;
    int AddLanguageData(const char *languageName, const char *code, const char *extension,
                        const char *data, int size) override;
    int AddLanguageFile(const char *languageName, const char *code, const char *extension,
                        Norvane::OcrFileOpen open, Norvane::OcrFileClose close,
                        Norvane::OcrFileCheck check) override;
    // The pixels are converted at once; the caller's buffer is not kept.
    int SetImage(const unsigned char *pixels, int width, int height, int bytesPerPixel) override;
    int Recognize(const OcrRect *rect, Norvane::Glyph **glyphs, OcrTextBlock **blocks,
                  int timeoutMs) override;

    // Text detection and erasing (tesseractocrerase.cpp).
    int DetectText(int **boxes, int *count, int minSize, int maxSize) override;
    int EraseText(const OcrRect *rect, OcrImageTile *tile) override;
    int RecognizeAndErase(const OcrRect *rect, Norvane::Glyph **glyphs, OcrTextBlock **blocks,
                          OcrImageTile **tiles, int timeoutMs) override;

    // Any Qt image, converted to 32-bit pixels first so its row padding cannot matter.
    int SetImage(const QImage &image);

    // A new Leptonica picture of raw pixels (see OcrPix::ImageToPix), or null.
    Pix *ImageToPix(const unsigned char *pixels, int width, int height, int bytesPerPixel);
    // The average ink colour in a box of the current picture, red << 24 | green << 16 |
    // blue << 8; 0 without a picture.
    std::uint32_t EstimateColour(int x, int y, int width, int height);

    // Erases the symbols of a recognition (the iterator, which is deleted) inside the
    // rectangle grown by half its size: a new picture of the part they cover, whose place
    // goes to region; null when no symbol was found.
    Pix *InpaintText(tesseract::ResultIterator *iterator, const OcrRect *rect, OcrRect *region);

    // What Tesseract loaded with the current language (codes), for checks and the about box.
    std::vector<std::string> LoadedLanguages() const;
    // The engine mode of the current language (a tesseract::OcrEngineMode), -1 when none.
    int EngineMode() const;
    Norvane::Language *CurrentLanguage() const { return m_currentLanguage; }
    OcrLanguageData &Data() { return m_data; }

    // One recognised symbol's choices (text, confidence), best first as the library gives
    // them, become the glyph's candidates. Scores are the confidences truncated to whole
    // numbers; among equal scores the library's order stays.
    static void AddChoices(Norvane::Language *language, Norvane::Glyph *glyph,
                           const std::vector<std::pair<std::string, float>> &choices);

    // The engine mode for a language's flags when every data file to load holds components
    // (OcrLanguageData::Component bits, and-ed over the files); -1 when no engine fits.
    static int ChooseEngineMode(int flags, int components);

protected:
    // Makes the picture and hands it to Tesseract: 0, 0x3000000 without an image or
    // language, 0x1000 when the pixels could not be converted.
    int EnsurePicture();
    // The whole picture thresholded to one bit per pixel, made on first use (it clears the
    // library's last results); null without a picture handed to the library.
    Pix *Thresholded();
    // After a library failure nothing stays loaded; the next request switches again.
    void ResetAfterFailure();
    // The checks every page operation starts with: 0, or 0x3000000.
    int CheckReady() const;
    // Recognises a rectangle (whole picture when null): 0, or 0x8000000 after which the
    // library is reset.
    int RunRecognition(const OcrRect *rect, int timeoutMs);

    Norvane::GlyphManager *m_manager;
    Norvane::Language *m_currentLanguage = nullptr;
    std::string m_currentName;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_apiReady = false;

    OcrLanguageData m_data;

    bool m_hasImage = false;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    Pix *m_picture = nullptr;     // owned
    Pix *m_thresholded = nullptr; // owned; Tesseract's one-bit copy of m_picture or a part of it
    int m_thresholdedX = 0;       // where that part begins, image pixels
    int m_thresholdedY = 0;
    bool m_pictureGiven = false;

    TextDetector m_detector;

private:
    void ReleasePictures();
    void CollectTextBlocks(OcrTextBlock **blocks);
    void CollectGlyphs(Norvane::Glyph **glyphs);
};
