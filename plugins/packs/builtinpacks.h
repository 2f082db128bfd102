#pragma once

// The built-in language packs. Their entry points (Hieroglyph_GlyphPluginEntry, ...) are
// declared in norvane/pluginentry.h; this gives the packs themselves to tests and tools.

class LanguagePack;

enum BuiltinPack { HieroglyphPack, AfricanPack, PacificPack, AsianPack, EuropeanPack };

LanguagePack &BuiltinLanguagePack(BuiltinPack pack);
