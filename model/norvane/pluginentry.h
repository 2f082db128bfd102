#pragma once

// Entry points of plug-ins. Every plug-in has three functions int f(Norvane::GlyphManager*):
// the entry registers its services (0 to go on, 0x50000 without a manager), the init links
// to services of other plug-ins once all entries ran, the destroy frees what the plug-in
// made. Plug-in libraries export them under the names below; the plug-ins built into the
// executable under prefixed names (Tesseract_GlyphPluginEntry, ...).

namespace Norvane {

class GlyphManager;

typedef int (*GlyphPluginFunction)(GlyphManager *manager);

constexpr const char PluginEntryName[] = "GlyphPluginEntry";
constexpr const char PluginInitName[] = "GlyphPluginInit";       // optional
constexpr const char PluginDestroyName[] = "GlyphPluginDestroy"; // optional

} // namespace Norvane

// Marks an entry point as exported with C linkage from a library built with hidden symbols
// (or from the executable, built with exported symbols).
#define NORVANE_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// The plug-ins built into the executable, in the order start-up enters them.
#define NORVANE_DECLARE_BUILTIN_PLUGIN(prefix)                                                     \
    NORVANE_PLUGIN_EXPORT int prefix##_GlyphPluginEntry(Norvane::GlyphManager *manager);           \
    NORVANE_PLUGIN_EXPORT int prefix##_GlyphPluginInit(Norvane::GlyphManager *manager);            \
    NORVANE_PLUGIN_EXPORT int prefix##_GlyphPluginDestroy(Norvane::GlyphManager *manager);

NORVANE_DECLARE_BUILTIN_PLUGIN(Tesseract)
NORVANE_DECLARE_BUILTIN_PLUGIN(Hieroglyph)
NORVANE_DECLARE_BUILTIN_PLUGIN(African)
NORVANE_DECLARE_BUILTIN_PLUGIN(Pacific)
NORVANE_DECLARE_BUILTIN_PLUGIN(Asian)
NORVANE_DECLARE_BUILTIN_PLUGIN(European)
NORVANE_DECLARE_BUILTIN_PLUGIN(Remote)
