#pragma once

// The built-in language packs. Their entry points (Hieroglyph_GlyphPluginEntry, ...) are
// declared in norvane/pluginentry.h; this gives the packs themselves to tests and tools.

#include <QStringList>

class LanguagePack;

enum BuiltinPack { HieroglyphPack, AfricanPack, PacificPack, AsianPack, EuropeanPack };

LanguagePack &BuiltinLanguagePack(BuiltinPack pack);

// The data files a language of the built-in packs expects on disk; see
// LanguagePack::DiskFileNames.
QStringList BuiltinDiskFileNames(const QString &language);
