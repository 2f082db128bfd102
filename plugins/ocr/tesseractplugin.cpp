// Entry points of the built-in OCR plug-in, exported by the executable.

#include "maker.h"
#include "norvane/pluginentry.h"
#include "tesseractocr.h"

namespace {

// Name, version, author and description, passed to the manager once the engine is registered.
const PluginInfo pluginInfo
    = {"Tesseract OCR", "3.4.0", QUILLORA_MAKER_AUTHOR,
       "OCR engine with numerous patches that enables to recognize several languages in an image"};

} // namespace

// Registers one engine per manager; a second call finds the name already taken and returns an
// error. If the manager rejects the engine, it is deleted here, because nothing else holds it.
NORVANE_PLUGIN_EXPORT int Tesseract_GlyphPluginEntry(Norvane::GlyphManager *manager)
{
    if (!manager)
        return 0x50000;
    if (manager->FindOcr(TesseractOcr::Name, nullptr))
        return 0x7000000;
    auto *ocr = new TesseractOcr(manager);
    if (const int code = manager->RegisterOcr(ocr)) {
        delete ocr;
        return code;
    }
    return manager->RegisterPluginInfo(&pluginInfo);
}

NORVANE_PLUGIN_EXPORT int Tesseract_GlyphPluginInit(Norvane::GlyphManager *)
{
    // Must run before any language data is loaded through the engine.
    InstallFileRedirection();
    return 0;
}

NORVANE_PLUGIN_EXPORT int Tesseract_GlyphPluginDestroy(Norvane::GlyphManager *)
{
    // The engine is deleted before the redirection that Init installed is removed.
    delete TesseractOcr::Instance();
    RemoveFileRedirection();
    return 0;
}
