/*
 * Writes an SEO web page from a template. The template is split at "%%" markers. Pieces between
 * two markers are keys: they are replaced by HTML-escaped metadata, language texts, urls or the
 * date, or handed to WriteBody, WriteStylesheet and WriteScript. All other pieces are copied.
 * SetSeoData and SetOptions come before Generate, which writes through a save file that is
 * committed only when every write and WritePageFiles succeed. A foreach_lang…endfor span repeats
 * per language, and Create builds an engine from a factory registered under a name.
 */
#include "gseoengine.h"

#include "document.h"
#include "norvane/language.h"
#include "savefile.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Function-local statics exist from first use, so Register works however early it runs; names and
// factories are parallel lists, where entry i of one belongs to entry i of the other.
QStringList &RegistryNames()
{
    static QStringList names;
    return names;
}

QVector<GSeoEngine::Factory> &RegistryFactories()
{
    static QVector<GSeoEngine::Factory> factories;
    return factories;
}

// Null C strings read as empty, so strcmp never gets a null.
const char *Text(const char *text)
{
    return text ? text : "";
}

// Keys by first letter, in the order they are compared.
struct Key
{
    const char *name;
    int kind; // a KeyResult other than Replaced, or Replaced for keys with a value
};

// FindKey compares whole names, so this order only affects speed. Replaced sends a name to
// ExpandKey's lookup; any other kind goes straight back to ProcessTokens.
const Key Keys[] = {
    {"author", GSeoEngine::Replaced},       {"author_url", GSeoEngine::Replaced},
    {"base_url", GSeoEngine::Replaced},     {"body", GSeoEngine::Body},
    {"copyright", GSeoEngine::Replaced},    {"date", GSeoEngine::Replaced},
    {"description", GSeoEngine::Replaced},  {"endfor", GSeoEngine::EndFor},
    {"fb_userid", GSeoEngine::Replaced},    {"foreach_lang", GSeoEngine::ForeachLang},
    {"image_url", GSeoEngine::Replaced},    {"keywords", GSeoEngine::Replaced},
    {"language", GSeoEngine::Replaced},     {"publisher_url", GSeoEngine::Replaced},
    {"stylesheet", GSeoEngine::Stylesheet}, {"script", GSeoEngine::Script},
    {"title", GSeoEngine::Replaced},        {"url", GSeoEngine::Replaced},
};

// Case-insensitive: "Title" finds title. A first character beyond Latin-1 cannot start any key, so
// the lookup returns null at once.
const Key *FindKey(const QString &token)
{
    if (token.isEmpty())
        return nullptr;
    const QChar first = token.at(0).toUpper();
    if (first.unicode() > 0xff)
        return nullptr;
    for (const Key &key : Keys) {
        if (QChar(QLatin1Char(key.name[0])).toUpper() != first)
            continue;
        if (token.compare(QLatin1String(key.name), Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}

} // namespace

// Strict weak ordering for the language set: by code, then name, then address. Two languages with
// equal code and name both stay in the set.
bool LanguageOrder::operator()(Norvane::Language *a, Norvane::Language *b) const
{
    if (a == b)
        return false;
    if (!a || !b)
        return !a; // null first, should one ever get in
    if (const int byCode = std::strcmp(Text(a->GetCode()), Text(b->GetCode())))
        return byCode < 0;
    if (const int byName = std::strcmp(Text(a->GetName()), Text(b->GetName())))
        return byName < 0;
    return std::less<Norvane::Language *>()(a, b);
}

GSeoEngine::GSeoEngine() = default;

GSeoEngine::~GSeoEngine() = default;

// Only the pointers are stored, so the maps must stay alive through Generate. The language set is
// rebuilt from the keys of both maps with null keys dropped, so a language that has keywords but
// no description still gets a loop pass.
bool GSeoEngine::SetSeoData(Metadata *newMetadata, LanguageTexts *newDescriptions,
                            LanguageTexts *newKeywords)
{
    metadata = newMetadata;
    descriptions = newDescriptions;
    keywords = newKeywords;
    languages.clear();
    for (LanguageTexts *texts : {descriptions, keywords}) {
        if (!texts)
            continue;
        for (const auto &entry : *texts) {
            if (entry.first)
                languages.insert(entry.first);
        }
    }
    return true;
}

bool GSeoEngine::SetOptions(const QString &newImagePath, Document *newDocument,
                            Norvane::Language *newDefaultLanguage, const QRectF &area,
                            double newScale, bool glyphs, bool words, bool translations,
                            bool imageAreas)
{
    imagePath = newImagePath;
    document = newDocument;
    defaultLanguage = newDefaultLanguage;
    currentLanguage = newDefaultLanguage;
    exportArea = area;
    scale = newScale;
    exportGlyphs = glyphs;
    exportWords = words;
    exportTranslations = translations;
    exportImageAreas = imageAreas;
    return true;
}

// The path is made relative to the page folder and percent-encoded with '/' kept. With page folder
// "/out", "/out/img/a b.png" gives "img/a%20b.png".
QString GSeoEngine::PageRelativeUrl(const QString &path) const
{
    if (path.isEmpty())
        return QString();
    const QString relative = QDir(pageFolder).relativeFilePath(QFileInfo(path).absoluteFilePath());
    return QString::fromLatin1(QUrl::toPercentEncoding(relative, "/"));
}

bool GSeoEngine::Generate(const QString &outputPath)
{
    spritePath.clear();
    m_failed = false;
    const QFileInfo page(outputPath);
    // pageFolder must be set before PageRelativeUrl below, which resolves against it.
    pageFolder = page.absolutePath();
    // The page names itself by its encoded file name alone: "my page.html" gives "my%20page.html".
    pageUrl = QString::fromLatin1(QUrl::toPercentEncoding(page.fileName()));
    imageUrl = PageRelativeUrl(imagePath);

    QString text;
    if (!LoadTemplate(text))
        return false;

    QSaveFile file(page.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    output = &file;
    currentLanguage = defaultLanguage;
    m_inLoop = false;
    // Empty parts are kept so that odd positions stay keys: "a%%title%%b" gives "a", "title", "b".
    m_tokens = text.split(QStringLiteral("%%"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    ProcessTokens(0, m_tokens.size());
    m_tokens.clear();
    output = nullptr;

    // Extra page files are written only after the whole page text went out, and the page is
    // committed only after them. Any failure discards the page and clears spritePath, so
    // SpritePath() returns empty.
    if (!m_failed && WritePageFiles(pageFolder) && CommitSaveFile(file))
        return true;
    file.cancelWriting();
    spritePath.clear();
    return false;
}

// spritePath is relative to the page folder; empty means no sheet.
QString GSeoEngine::SpritePath() const
{
    if (spritePath.isEmpty())
        return QString();
    return pageFolder + QLatin1Char('/') + spritePath;
}

// Defaults for engines without extra files: no sprite sheet, no own files, nothing more to write.
QString GSeoEngine::PlannedSpritePath(const QString &)
{
    return QString();
}

QStringList GSeoEngine::OwnFiles(const QString &) const
{
    return QStringList();
}

bool GSeoEngine::WritePageFiles(const QString &)
{
    return true;
}

// A null output fails without setting m_failed. A short write sets m_failed, which stops Generate
// from committing.
bool GSeoEngine::Write(const QByteArray &bytes)
{
    if (!output)
        return false;
    if (bytes.isEmpty())
        return true;
    if (output->write(bytes) == bytes.size())
        return true;
    m_failed = true;
    return false;
}

// A token is a key only when it stands between two markers: odd positions of the split,
// except a last piece that no marker closes.
bool GSeoEngine::IsKey(int index) const
{
    // In "x%%title%%y", index 1 is a key; in "x%%title", index 1 is the last piece and is written
    // as text.
    return (index % 2) == 1 && index < m_tokens.size() - 1;
}

// Returns last when no endfor follows, so an unclosed loop runs to the end of the span.
int GSeoEngine::FindEndFor(int first, int last) const
{
    for (int i = first; i < last; ++i) {
        if (IsKey(i) && m_tokens.at(i).compare(QLatin1String("endfor"), Qt::CaseInsensitive) == 0)
            return i;
    }
    return last;
}

void GSeoEngine::ProcessTokens(int first, int last)
{
    for (int i = first; i < last; ++i) {
        const QString &token = m_tokens.at(i);
        if (!IsKey(i)) {
            Write(token);
            continue;
        }
        QString value;
        switch (ExpandKey(token, &value)) {
        case Replaced:
            Write(value);
            break;
        case ForeachLang: {
            // Loops do not nest: a loop marker inside a loop span writes nothing.
            if (m_inLoop)
                break;
            // The span is written first for the default language, then for each other language in
            // LanguageOrder. With a null default, language keys are empty in the first pass.
            const int end = FindEndFor(i + 1, last);
            m_inLoop = true;
            currentLanguage = defaultLanguage;
            ProcessTokens(i + 1, end);
            const std::set<Norvane::Language *, LanguageOrder> pageLanguages = languages;
            for (Norvane::Language *language : pageLanguages) {
                if (language == defaultLanguage)
                    continue;
                currentLanguage = language;
                ProcessTokens(i + 1, end);
            }
            currentLanguage = defaultLanguage;
            m_inLoop = false;
            // Skips the span and its endfor; without an endfor, end equals last and the outer loop
            // ends.
            i = end;
            break;
        }
        case EndFor: // without a loop to close
            break;
        case Body:
            WriteBody();
            break;
        case Stylesheet:
            WriteStylesheet();
            break;
        case Script:
            WriteScript();
            break;
        // Unknown or empty keys lose their markers: "%%foo%%" writes "foo".
        default:
            Write(token);
            break;
        }
    }
}

// A missing key or a null map gives an empty string.
QString GSeoEngine::MetadataValue(const char *key) const
{
    QString value;
    if (metadata)
        metadata->Get(std::string(key), value);
    return value;
}

QString GSeoEngine::LanguageText(LanguageTexts *texts) const
{
    QString value;
    if (texts && currentLanguage)
        texts->Get(currentLanguage, value);
    return value;
}

// Every replaced value is HTML-escaped. author_url and publisher_url pass SafeWebUrl first, so a
// non-http link becomes empty. language gives the code of the current loop pass.
int GSeoEngine::ExpandKey(const QString &token, QString *value)
{
    const Key *key = FindKey(token);
    if (!key)
        return NotAKey;
    if (key->kind != Replaced)
        return key->kind;

    const QLatin1String name(key->name);
    QString text;
    if (name == QLatin1String("author_url") || name == QLatin1String("publisher_url")) {
        text = SafeWebUrl(MetadataValue(key->name));
    } else if (name == QLatin1String("base_url")) {
        // The page resolves its paths against its own folder.
    } else if (name == QLatin1String("date")) {
        text = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    } else if (name == QLatin1String("description")) {
        text = LanguageText(descriptions);
    } else if (name == QLatin1String("keywords")) {
        text = LanguageText(keywords);
    } else if (name == QLatin1String("image_url")) {
        text = imageUrl;
    } else if (name == QLatin1String("url")) {
        text = pageUrl;
    } else if (name == QLatin1String("language")) {
        if (currentLanguage)
            text = QString::fromUtf8(Text(currentLanguage->GetCode()));
    } else {
        text = MetadataValue(key->name);
    }
    if (value)
        *value = EscapeHtml(text);
    return Replaced;
}

// Duplicate names are appended too; Create takes the first entry with that name that has a
// non-null factory.
void GSeoEngine::Register(const QString &name, Factory factory)
{
    RegistryNames().append(name);
    RegistryFactories().append(factory);
}

GSeoEngine *GSeoEngine::Create(const char *name)
{
    if (!name)
        return nullptr;
    const QString wanted = QString::fromUtf8(name);
    const QStringList &names = RegistryNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i) == wanted && RegistryFactories().at(i))
            return RegistryFactories().at(i)(name);
    }
    return nullptr;
}

const QStringList &GSeoEngine::TemplateNames()
{
    return RegistryNames();
}

// Six lowercase hex digits without '#', taken after conversion to RGB: red 255, green 0, blue 16
// gives "ff0010".
QString ColorToHex(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return QStringLiteral("%1%2%3")
        .arg(rgb.red(), 2, 16, QLatin1Char('0'))
        .arg(rgb.green(), 2, 16, QLatin1Char('0'))
        .arg(rgb.blue(), 2, 16, QLatin1Char('0'));
}

QString EscapeNewlines(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1String("%0A"));
    text.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    return text;
}

// The size is scaled and then truncated, so 13px at scale 1.5 gives "19px". A point-sized font
// takes its pixel size from QFontInfo.
QString FontToCss(const QFont &font, double scale)
{
    QString css;
    if (font.weight() > QFont::Normal)
        css += QLatin1String("bold ");
    if (font.style() != QFont::StyleNormal)
        css += QLatin1String("italic ");
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    css += QString::number(qint64(std::trunc(pixels * scale))) + QLatin1String("px ");
    // A CSS string: quote, backslash and line breaks escaped, other controls dropped.
    QString family;
    for (const QChar c : font.family()) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            family += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f'))
            family += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            family += c;
    }
    return css + QLatin1Char('"') + family + QLatin1Char('"');
}

// Both quote kinds are escaped, so the result fits single- or double-quoted attributes as well as
// text.
QString EscapeHtml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString EscapeJsonAttribute(const QString &text)
{
    QString json;
    json.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '"' || u == '\\')
            json += QLatin1Char('\\') + QString(c);
        else if (u == '\n')
            json += QLatin1String("\\n");
        else if (u == '\r')
            json += QLatin1String("\\r");
        else if (u == '\t')
            json += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x2028 || u == 0x2029)
            json += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        else
            json += c;
    }
    return EscapeHtml(json);
}

QString CompleteWebUrl(const QString &link)
{
    const QString text = link.trimmed();
    // The row's starting text, left as it was, is no link.
    static const QRegularExpression bare(QStringLiteral("^https?://$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (text.isEmpty() || bare.match(text).hasMatch())
        return QString();
    // "name:" begins a scheme, unless only digits follow up to the path: that is a port
    // ("example.org:8080/a").
    static const QRegularExpression scheme(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(?:[/?#]|$))"));
    if (scheme.match(text).hasMatch())
        return text;
    if (text.startsWith(QLatin1String("//")))
        return QLatin1String("http:") + text;
    return QLatin1String("http://") + text;
}

QString SafeWebUrl(const QString &link)
{
    const QString completed = CompleteWebUrl(link);
    if (completed.isEmpty())
        return QString();
    const QUrl url(completed, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QString();
    // Without a scheme only what reads as an address is one: "www.example.org", not "notes".
    const QString host = url.host();
    // completed differs from the trimmed input only when http was added.
    if (completed != link.trimmed() && !host.contains(QLatin1Char('.'))
        && !host.contains(QLatin1Char(':')) && host != QLatin1String("localhost"))
        return QString();
    // Returned fully encoded, so a space in the path becomes %20.
    return QString::fromLatin1(url.toEncoded(QUrl::FullyEncoded));
}

bool IsUnsafeWebUrl(const QString &link)
{
    return !CompleteWebUrl(link).isEmpty() && SafeWebUrl(link).isEmpty();
}
