#pragma once

// The registry through which plug-ins publish their services and find everything else.
// Plug-ins receive it in their entry points.

#include "norvane/records.h"

namespace Norvane {

class GlyphOcr;
class Language;
class NorvaneAccount;
class Translator;

class GlyphManager
{
public:
    // Created on first use of a name until the manager is locked; names ignore ASCII case.
    virtual Language *GetLanguage(const char *name) = 0;
    virtual Language *GetLanguageInGroup(const char *name, const char *group) = 0;
    // By name prefix, else by a language name prefix.
    virtual GlyphOcr *FindOcr(const char *name, const char *languageName) = 0;
    // The OCR stays the plug-in's.
    virtual int RegisterOcr(GlyphOcr *ocr) = 0;
    virtual Translator *FindTranslator(const char *source, const char *target) = 0;
    virtual Translator *FindTranslatorByName(const char *name) = 0;
    // The translator stays the plug-in's.
    virtual int RegisterTranslator(Translator *translator) = 0;
    // Null: the first account.
    virtual NorvaneAccount *FindAccount(const char *name) = 0;
    // The service stays the plug-in's.
    virtual int RegisterAccount(NorvaneAccount *service) = 0;
    virtual int RegisterPluginInfo(const PluginInfo *info) = 0;
    virtual ~GlyphManager() = default;
};

} // namespace Norvane
