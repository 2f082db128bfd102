#pragma once

#include "gseoengine.h"

#include <QFont>
#include <QPolygonF>
#include <QString>

class GSpriteEngine;
class qGlyph;
class qGlyphWord;
class qGlyphTranslation;
class qImageArea;
struct GlyphPoint;

// The HTML exporter: the page body is the exported picture with an image map of invisible
// areas (one per glyph, word, translation and erased area) and a language selector; the
// script block holds one hidden text block per word meaning and translation text. Pictures
// the areas show are packed into one sprite sheet per page. The page's script and style
// sheet are copied into a "scripts" folder beside the page.
class GExportHTML : public GSeoEngine
{
public:
    explicit GExportHTML(const QString &templatePath);
    ~GExportHTML() override;

    // The engine factory: an exporter for a template registered by RegisterHtmlTemplates.
    static GSeoEngine *Create(const char *name);

    bool LoadTemplate(QString &text) override;
    bool WriteStylesheet() override;
    bool WriteBody() override;
    bool WriteScript() override;

    void WriteGlyphArea(qGlyph *glyph);
    void WriteWordArea(qGlyphWord *word);
    void WriteTranslationArea(qGlyphTranslation *translation);
    void WriteImageArea(qImageArea *area);
    void WriteTranslationDiv(qGlyphTranslation *translation, bool wordsExported);
    void WriteWordDiv(qGlyphWord *word, bool glyphsExported);

    QString GlyphId(qGlyph *glyph) const;
    QString WordId(qGlyphWord *word) const;
    QString TranslationId(qGlyphTranslation *translation) const;
    QString NextAreaId();

    QString PlannedSpritePath(const QString &outputPath) override;
    QStringList OwnFiles(const QString &outputPath) const override;

protected:
    bool WritePageFiles(const QString &folder) override;

private:
    // Outline points relative to the export area's truncated corner, scaled and rounded.
    QPolygonF ScaledOutline(const GlyphPoint *points) const;
    QString SpriteData(int result, int index) const;

    QString m_templatePath;
    int m_areaCounter = 0;
    GSpriteEngine *m_sprites = nullptr;
    int m_spriteCount = 0;
    bool m_wroteStylesheet = false;
    bool m_wroteScript = false;
};

// A font whose pixel size is set: the font itself, or a copy with the resolved pixel size.
QFont PixelSizeFont(const QFont &font);

// Registers "Default Template" and every regular file (at most 1 MiB) of the application's
// "templates" folder, by file name, sorted ignoring case. A name already registered is not
// registered again, so no file replaces the built-in template. Called once at start-up.
void RegisterHtmlTemplates();
