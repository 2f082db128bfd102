#pragma once

#include "property.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <set>
#include <string>

class Document;
class QIODevice;
namespace Norvane {
class Language;
}

// Orders the languages of a page by code (then name), so two exports of one page write their
// languages in the same order whatever the addresses of the language objects.
struct LanguageOrder
{
    bool operator()(Norvane::Language *a, Norvane::Language *b) const;
};

// The search-engine friendly page writer: reads a template in which keys stand between pairs
// of "%%" markers, replaces every key with a value of the export, repeats the span between
// "foreach_lang" and "endfor" once per language of the page, and leaves the page body, the
// style sheet link and the scripts to its concrete subclass.
//
// Every value is escaped for HTML; paths in the page are relative to the page's own folder,
// so a published page works where it is copied and names no local folder. The page is written
// through QSaveFile: a failed export leaves the previous page untouched.
class GSeoEngine
{
public:
    using Factory = GSeoEngine *(*)(const char *name);
    using Metadata = Property<std::string, QString>;
    using LanguageTexts = Property<Norvane::Language *, QString>;

    enum KeyResult {
        NotAKey = 0,
        Replaced = 1,
        ForeachLang = 2,
        EndFor = 3,
        Body = 4,
        Stylesheet = 5,
        Script = 6
    };

    GSeoEngine();
    GSeoEngine(const GSeoEngine &) = delete;
    GSeoEngine &operator=(const GSeoEngine &) = delete;

    // Stores the maps (not owned; any may be null) and makes their languages the page's.
    virtual bool SetSeoData(Metadata *metadata, LanguageTexts *descriptions,
                            LanguageTexts *keywords);
    virtual bool SetOptions(const QString &imagePath, Document *document,
                            Norvane::Language *defaultLanguage, const QRectF &exportArea,
                            double scale, bool glyphs, bool words, bool translations,
                            bool imageAreas);
    // Writes the page; false when the template cannot be read, the page cannot be written or
    // one of its own files cannot be saved.
    virtual bool Generate(const QString &outputPath);
    virtual bool LoadTemplate(QString &text) = 0;
    virtual bool WriteStylesheet() = 0;
    virtual bool WriteBody() = 0;
    virtual bool WriteScript() = 0;
    virtual ~GSeoEngine();
    // One of KeyResult; value receives the escaped text for Replaced (empty when the export
    // has no value for the key).
    virtual int ExpandKey(const QString &token, QString *value);

    // Absolute path of the sprite sheet the last Generate saved; empty when it saved none.
    QString SpritePath() const;
    // The sprite sheet Generate(outputPath) will save with the options set now, as an absolute
    // path; empty when the page will have none. Lets the caller ask before a file is replaced.
    virtual QString PlannedSpritePath(const QString &outputPath);
    // The page's own files Generate(outputPath) may write beside the page, as absolute paths;
    // they are replaced without asking.
    virtual QStringList OwnFiles(const QString &outputPath) const;

    static void Register(const QString &name, Factory factory);
    static GSeoEngine *Create(const char *name);
    static const QStringList &TemplateNames();

protected:
    void ProcessTokens(int first, int last);
    bool Write(const QByteArray &bytes);
    bool Write(const QString &text) { return Write(text.toUtf8()); }
    // Marks the export as failed; Generate then keeps the previous page.
    void Fail() { m_failed = true; }
    // Saves the files the page refers to beside it; called before the page is committed.
    virtual bool WritePageFiles(const QString &folder);
    // A path made relative to the page's folder and encoded as a URL path.
    QString PageRelativeUrl(const QString &path) const;

    QIODevice *output = nullptr;
    Document *document = nullptr;
    QString pageUrl;    // the page's file name
    QString imageUrl;   // the picture, relative to the page's folder, URL-encoded
    QString spritePath; // the sheet, relative to the page's folder; empty without one
    QString pageFolder; // absolute folder of the page being written
    QString imagePath;  // the picture as given to SetOptions
    Norvane::Language *defaultLanguage = nullptr;
    Norvane::Language *currentLanguage = nullptr;
    QRectF exportArea;
    double scale = 1.0;
    bool exportGlyphs = false;
    bool exportWords = false;
    bool exportTranslations = false;
    bool exportImageAreas = false;
    Metadata *metadata = nullptr;
    LanguageTexts *descriptions = nullptr;
    LanguageTexts *keywords = nullptr;
    std::set<Norvane::Language *, LanguageOrder> languages;

private:
    bool IsKey(int index) const;
    int FindEndFor(int first, int last) const;
    QString MetadataValue(const char *key) const;
    QString LanguageText(LanguageTexts *texts) const;

    QStringList m_tokens;
    bool m_inLoop = false;
    bool m_failed = false;
};

// Six lower-case hexadecimal digits of the colour's red, green and blue.
QString ColorToHex(const QColor &colour);
// "\n" -> "%0A", "\r" -> "%0D".
QString EscapeNewlines(QString text);
// The CSS font shorthand at a scale: ["bold "]["italic "]<px>px "<family>", the family
// quoted and escaped as a CSS string.
QString FontToCss(const QFont &font, double scale);

// Text safe in HTML text and in single- or double-quoted attributes.
QString EscapeHtml(const QString &text);
// A JSON string body (no surrounding quotes) made safe inside an HTML attribute.
QString EscapeJsonAttribute(const QString &text);
// A typed or stored web link made whole, as browsers do: trimmed, and "http://" put before an
// address written without a scheme ("www.example.org"). Empty for an empty text or a bare
// "http://" or "https://", which are no link.
QString CompleteWebUrl(const QString &link);
// The completed link as an encoded absolute http or https URL; empty for no link and for
// anything unsafe or not an address (another scheme, no host, "notes" without a scheme).
QString SafeWebUrl(const QString &link);
// Whether the text is meant as a link (not empty once completed) that SafeWebUrl refuses.
bool IsUnsafeWebUrl(const QString &link);
