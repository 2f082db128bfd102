#pragma once

// Plug-in interface of an OCR engine. The records it fills (OcrRect, OcrTextBlock,
// OcrImageTile) are defined by the OCR plug-in.

#include "norvane/records.h"

namespace Norvane {

class Glyph;
class Language;

// Serve a language data file from memory: data null means read it from disk.
typedef void (*OcrFileOpen)(const char *languageName, const char *extension, const char **data,
                            int *size);
// The bytes handed out by the open callback are no longer needed.
typedef void (*OcrFileClose)(const char *languageName, const char *extension);
// 0 when the language's data is present, else the code SetLanguage returns.
typedef int (*OcrFileCheck)(const char *languageName);

class GlyphOcr
{
public:
    virtual const char *GetName() = 0;
    // Null-terminated; owned by the OCR.
    virtual const char **GetLanguages() = 0;
    virtual int SetLanguage(const char *languageName, Language *language) = 0;
    virtual int AddLanguageData(const char *languageName, const char *code, const char *extension,
                                const char *data, int size)
        = 0;
    virtual int AddLanguageFile(const char *languageName, const char *code, const char *extension,
                                OcrFileOpen open, OcrFileClose close, OcrFileCheck check)
        = 0;
    // The pixels are not copied: they must live while the OCR works on them.
    virtual int SetImage(const unsigned char *pixels, int width, int height, int bytesPerPixel) = 0;
    // rect: x, y, width, height in image pixels. The caller takes the glyph chain and the
    // text blocks.
    virtual int Recognize(const OcrRect *rect, Glyph **glyphs, OcrTextBlock **blocks, int timeoutMs)
        = 0;
    // boxes: a new[] array of count quadruples (x, y, width, height); the caller deletes it.
    virtual int DetectText(int **boxes, int *count, int minSize, int maxSize) = 0;
    // Fills the caller's tile.
    virtual int EraseText(const OcrRect *rect, OcrImageTile *tile) = 0;
    virtual int RecognizeAndErase(const OcrRect *rect, Glyph **glyphs, OcrTextBlock **blocks,
                                  OcrImageTile **tiles, int timeoutMs)
        = 0;
    virtual ~GlyphOcr() = default;
};

} // namespace Norvane
