#pragma once

// Everything a plug-in sees of the application.

#include "norvane/glyph.h"
#include "norvane/glyphmanager.h"
#include "norvane/glyphocr.h"
#include "norvane/glyphtranslation.h"
#include "norvane/glyphword.h"
#include "norvane/language.h"
#include "norvane/norvaneaccount.h"
#include "norvane/pluginentry.h"
#include "norvane/records.h"
#include "norvane/symbol.h"
#include "norvane/translator.h"
