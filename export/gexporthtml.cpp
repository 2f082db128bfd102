/*
 * Writes a page as an HTML image map. The body gives the page picture an IMG carrying its default
 * language, then one AREA for each exported translation, word, glyph and image area, and a
 * language menu. Glyph and image-area pictures go into a PNG sprite sheet that is saved beside the
 * page only when something was added to it. WriteScript adds hidden text divs for translations and
 * words and collects their languages for the menu. WritePageFiles copies the stylesheet, script
 * and jQuery only for the parts that were written. Templates are registered by name, and Create
 * makes an exporter for one.
 */
#include "gexporthtml.h"

#include "gglyphitem.h"
#include "glyphdocument.h"
#include "gworditem.h"
#include "pngspriteengine.h"
#include "qglyph.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qimagearea.h"
#include "qsymbol.h"
#include "savefile.h"
#include "styleregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Templates larger than this are skipped at registration and refused by LoadTemplate, which reads
// one byte more so it can tell an oversized file from one of exactly this size.
constexpr qint64 MaxTemplateSize = 1024 * 1024;

// The built-in template, registered first under this name.
const char DefaultTemplateName[] = "Default Template";
const char DefaultTemplatePath[] = ":/scripts/template.html";

// The page's own files, copied into "scripts" beside it.
const char StylesheetResource[] = ":/scripts/quillora2.css";
const char ScriptResource[] = ":/scripts/quillora2.js";
// Debian's libjs-jquery; the page's own script does not depend on it.
const char *const JQuerySources[]
    = {"/usr/share/javascript/jquery/jquery.min.js", "/usr/share/javascript/jquery/jquery.js"};

// A registered template: the name that Create is asked for and the file that LoadTemplate reads.
struct TemplateEntry
{
    QString name;
    QString path;
};

// A function-local static, so the list exists at first use; entries are only appended here.
QVector<TemplateEntry> &Templates()
{
    static QVector<TemplateEntry> entries;
    return entries;
}

// Nearest integer, halves upward.
int RoundHalfUp(double value)
{
    // 2.5 gives 3 and -2.5 gives -2, so a coordinate left of or above the export area rounds
    // toward the area.
    return int(std::floor(value + 0.5));
}

QString Number(double value)
{
    // Six significant digits in the shortest form: 0.5 stays 0.5 and 1.0 prints as 1; used for
    // opacities and box corners.
    return QString::number(value, 'g', 6);
}

// The code for lang attributes and JSON values; empty when the language or its code is null.
QString CodeOf(Norvane::Language *language)
{
    const char *code = language ? language->GetCode() : nullptr;
    return code ? QString::fromUtf8(code) : QString();
}

// Reads the whole source, so resource paths work too, and writes it through QSaveFile: an open
// failure or a short write cancels, and the target is replaced only when CommitSaveFile succeeds.
bool CopyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = source.readAll();
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()) {
        target.cancelWriting();
        return false;
    }
    return CommitSaveFile(target);
}

// The page's sprite sheet, beside it: everything up to the picture's last "." names it, so
// "page.1.png" and "page.2.png" exported into one folder keep a sheet each.
QString SheetName(const QString &imagePath)
{
    // Without an image path the sheet is "pagesprite.png"; "page.1.png" gives "page.1sprite.png".
    const QString base
        = imagePath.isEmpty() ? QStringLiteral("page") : QFileInfo(imagePath).completeBaseName();
    return base + QLatin1String("sprite.png");
}

// The page's own files in its "scripts" folder.
const char *const PageFileNames[] = {"quillora2.css", "quillora2.js", "jquery.js"};

// Which picture an exported glyph area shows from the sheet.
enum class GlyphPicture { None, File, BestSymbol };

// File wins when a glyph is set to both. A glyph that wants a file but has no path falls through
// to its best candidate if it also displays that.
GlyphPicture PictureOf(qGlyph *glyph)
{
    if (glyph->DisplayImage() && glyph->HasImagePath())
        return GlyphPicture::File;
    if (glyph->DisplayBest() && glyph->GetCandidates())
        return GlyphPicture::BestSymbol;
    return GlyphPicture::None;
}

// The head of GetCandidates is taken as the best; null when there is no candidate or its symbol is
// not a qSymbol.
qSymbol *BestSymbol(qGlyph *glyph)
{
    const GlyphCandidate *best = glyph->GetCandidates();
    return best ? dynamic_cast<qSymbol *>(best->symbol) : nullptr;
}

// Whether the glyph's area will put a picture on the sheet: its file loads, its symbol has one.
bool GivesSprite(qGlyph *glyph)
{
    // The file is decoded in full rather than only checked for existence, so a picture that does
    // not decode plans no sheet.
    switch (PictureOf(glyph)) {
    case GlyphPicture::File: {
        QImageReader reader(glyph->ImagePath());
        reader.setDecideFormatFromContent(true);
        return !reader.read().isNull();
    }
    case GlyphPicture::BestSymbol: {
        const qSymbol *symbol = BestSymbol(glyph);
        const QPixmap *picture = symbol ? symbol->GetPixmap(0) : nullptr;
        return picture && !picture->isNull();
    }
    default:
        return false;
    }
}

// Names are unique: a later template with a name already taken is ignored, including a folder file
// named like the built-in one, and it is not registered with GSeoEngine again.
void AddTemplate(const QString &name, const QString &path)
{
    for (const TemplateEntry &entry : qAsConst(Templates())) {
        if (entry.name == name)
            return;
    }
    Templates().append({name, path});
    GSeoEngine::Register(name, GExportHTML::Create);
}

} // namespace

// A font sized in points reports pixel size -1. This gives a copy with the pixel size QFontInfo
// resolves, at least 1, so that sizes can be compared and scaled.
QFont PixelSizeFont(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font;
    QFont sized(font);
    sized.setPixelSize(std::max(1, QFontInfo(font).pixelSize()));
    return sized;
}

// The built-in template first, then each regular file of the templates folder beside the
// executable, hidden ones included, in case-insensitive name order, each registered under its file
// name.
void RegisterHtmlTemplates()
{
    AddTemplate(QString::fromLatin1(DefaultTemplateName), QString::fromLatin1(DefaultTemplatePath));
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/templates/"));
    if (!folder.exists())
        return;
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden,
                                                     QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &file : files) {
        // Symlinks are filtered by the listing and again here; files over MaxTemplateSize never
        // become templates.
        if (file.isSymLink() || !file.isFile() || file.size() > MaxTemplateSize)
            continue;
        AddTemplate(file.fileName(), folder.absolutePath() + QLatin1Char('/') + file.fileName());
    }
}

GExportHTML::GExportHTML(const QString &templatePath)
    : m_templatePath(templatePath)
{
}

GExportHTML::~GExportHTML()
{
    delete m_sprites;
}

// The factory handed to GSeoEngine. It matches the name exactly and case-sensitively and makes an
// exporter for that template's path; it returns null for a null or unknown name.
GSeoEngine *GExportHTML::Create(const char *name)
{
    if (!name)
        return nullptr;
    const QString wanted = QString::fromUtf8(name);
    for (const TemplateEntry &entry : qAsConst(Templates())) {
        if (entry.name == wanted)
            return new GExportHTML(entry.path);
    }
    return nullptr;
}

// Reads at most MaxTemplateSize + 1 bytes unbuffered, so one byte over, or any read error, fails.
// The text ends at the first NUL byte and the rest is decoded as UTF-8.
bool GExportHTML::LoadTemplate(QString &text)
{
    QFile file(m_templatePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray bytes = file.read(MaxTemplateSize + 1);
    if (bytes.size() > MaxTemplateSize || file.error() != QFileDevice::NoError)
        return false;
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    text = QString::fromUtf8(bytes);
    return true;
}

bool GExportHTML::WriteStylesheet()
{
    // The flag is set even when Write fails, so WritePageFiles copies the stylesheet either way.
    m_wroteStylesheet = true;
    return Write(QByteArrayLiteral(
        "<LINK rel=\"stylesheet\" type=\"text/css\" href=\"scripts/quillora2.css\">\n"));
}

// The id is the glyph's index in the glyph document, so a glyph's AREA and the links to it from
// word divs agree. Without a glyph document every glyph is "g0".
QString GExportHTML::GlyphId(qGlyph *glyph) const
{
    auto *doc = dynamic_cast<GlyphDocument *>(document);
    return QLatin1Char('g') + QString::number(doc ? doc->IndexOfGlyph(glyph) : 0);
}

// The same scheme with "w": a word's AREA and the translation divs that link to it share this id.
QString GExportHTML::WordId(qGlyphWord *word) const
{
    auto *doc = dynamic_cast<GlyphDocument *>(document);
    return QLatin1Char('w') + QString::number(doc ? doc->IndexOfWord(word) : 0);
}

QString GExportHTML::TranslationId(qGlyphTranslation *translation) const
{
    auto *doc = dynamic_cast<GlyphDocument *>(document);
    return QLatin1Char('t') + QString::number(doc ? doc->IndexOfTranslation(translation) : 0);
}

// Image areas have no document index: they are numbered e1, e2 and so on in writing order, and the
// counter is never reset here.
QString GExportHTML::NextAreaId()
{
    return QLatin1Char('e') + QString::number(++m_areaCounter);
}

bool GExportHTML::WriteBody()
{
    if (!document)
        return false;
    // Drops any sheet left from an earlier body so that the count and the rectangles start empty.
    delete m_sprites;
    m_sprites = nullptr;
    m_spriteCount = 0;

    // exportArea is passed by address, just as PlannedSpritePath passes a copy, so the searches
    // below use the area as GetPixmap leaves it.
    const QPixmap picture = document->GetPixmap(&exportArea);
    if (picture.isNull())
        return false;
    // Truncated, not rounded: a 1001-pixel picture at scale 0.5 gives 500.
    const int width = int(picture.width() * scale);
    const int height = int(picture.height() * scale);

    auto *doc = dynamic_cast<GlyphDocument *>(document);
    QList<qGlyph *> glyphs;
    QList<qImageArea *> imageAreas;
    if (doc) {
        doc->GlyphsInArea(exportArea, glyphs);
        doc->ImageAreasInArea(exportArea, imageAreas);
    }

    Write(QStringLiteral("<DIV style=\"position:relative;margin-left:auto; margin-right:auto; "
                         "max-width:%1px; max-height:%2px;\">\n")
              .arg(width)
              .arg(height));

    // A sheet is made when an image area is exported, or when an exported glyph shows a file or
    // its best symbol. A sheet that nothing is added to is later discarded without being written.
    bool needSheet = exportImageAreas && !imageAreas.isEmpty();
    if (!needSheet && exportGlyphs) {
        needSheet = std::any_of(glyphs.begin(), glyphs.end(), [](qGlyph *glyph) {
            return (glyph->DisplayImage() && glyph->HasImagePath()) || glyph->DisplayBest();
        });
    }
    QString spriteFile;
    QString spritePart;
    if (needSheet) {
        // At least 1×1, so an engine is made even for a zero-size scaled picture.
        m_sprites = CreatePngSpriteEngine(std::max(width, 1), std::max(height, 1));
        spriteFile = SheetName(imagePath);
        // The page script finds the sheet by this URL, relative to the page, inside the IMG's
        // JSON.
        spritePart
            = QLatin1String(", \"spriteSrc\":\"")
              + EscapeJsonAttribute(PageRelativeUrl(pageFolder + QLatin1Char('/') + spriteFile))
              + QLatin1Char('"');
    }

    // The alt text is the default language's description, else its keywords; it stays empty
    // without a default language.
    QString alt;
    if (defaultLanguage) {
        if (descriptions)
            descriptions->Get(defaultLanguage, alt);
        if (alt.isEmpty() && keywords)
            keywords->Get(defaultLanguage, alt);
    }

    // data-quillsight is single-quoted JSON, so its values go through EscapeJsonAttribute and the
    // plain attributes through EscapeHtml.
    Write(QStringLiteral("<IMG class=\"quillsight\" src=\"%1\" width=\"%2px\" height=\"%3px\" "
                         "data-quillsight='{\"tr\":\"%4\"%5}' usemap=\"#glyphs\" alt=\"%6\" >\n"
                         "<MAP name=\"glyphs\">\n")
              .arg(EscapeHtml(imageUrl), QString::number(width), QString::number(height),
                   EscapeJsonAttribute(CodeOf(defaultLanguage)), spritePart, EscapeHtml(alt)));

    // This fixes the AREA order in the map: translations, then words, glyphs and image areas. In
    // an image map the first matching AREA takes a click, so earlier kinds win where they overlap.
    if (doc && exportTranslations) {
        QList<qGlyphTranslation *> translations;
        doc->TranslationsInArea(exportArea, translations);
        for (qGlyphTranslation *translation : qAsConst(translations))
            WriteTranslationArea(translation);
    }
    if (doc && exportWords) {
        QList<qGlyphWord *> words;
        doc->WordsInArea(exportArea, words);
        for (qGlyphWord *word : qAsConst(words))
            WriteWordArea(word);
    }
    if (exportGlyphs) {
        for (qGlyph *glyph : qAsConst(glyphs))
            WriteGlyphArea(glyph);
    }
    if (exportImageAreas) {
        for (qImageArea *area : qAsConst(imageAreas))
            WriteImageArea(area);
    }
    // An IMG has no end tag: the map follows it.
    Write(QByteArrayLiteral("</MAP>\n"));

    // Lists the languages gathered so far by WriteTranslationDiv and WriteWordDiv, with the
    // default language preselected; there is no menu when none was gathered.
    if (!languages.empty()) {
        Write(QByteArrayLiteral("<select class=\"glyphlang\">\n"));
        for (Norvane::Language *language : languages) {
            const QString code = EscapeHtml(CodeOf(language));
            const QString name = EscapeHtml(QString::fromUtf8(language->GetName()));
            if (language == defaultLanguage)
                Write(QStringLiteral("<option selected=\"selected\" value=\"%1\">%2</option>\n")
                          .arg(code, name));
            else
                Write(QStringLiteral("<option value=\"%1\">%2</option>\n").arg(code, name));
        }
        Write(QByteArrayLiteral("</select>\n"));
    }
    Write(QByteArrayLiteral("</DIV>\n"));

    // spritePath is set only after a successful save, so a page with no sheet, or with nothing on
    // it, reports no sheet.
    if (m_sprites) {
        // A sheet that areas refer to but that cannot be saved fails the export.
        if (m_spriteCount > 0) {
            if (m_sprites->Save(pageFolder + QLatin1Char('/') + spriteFile) == 0)
                spritePath = spriteFile;
            else
                Fail();
        }
        delete m_sprites;
        m_sprites = nullptr;
    }
    // Still true when the sheet failed: Fail records that failure.
    return true;
}

// The area's corner is cut to whole pixels first, then each point is shifted, scaled and rounded
// half up. For example, area left 10.7, point x 30 and scale 1.5 give (30 − 10) × 1.5 = 30. The
// list ends at a null next.
QPolygonF GExportHTML::ScaledOutline(const GlyphPoint *points) const
{
    const int ox = int(exportArea.left());
    const int oy = int(exportArea.top());
    QPolygonF polygon;
    for (const GlyphPoint *p = points; p; p = p->next) {
        polygon << QPointF(RoundHalfUp((double(p->x) - ox) * scale),
                           RoundHalfUp((double(p->y) - oy) * scale));
    }
    return polygon;
}

// Gives "x1,y1,x2,y2,…" for poly AREAs; the values are already whole, so int() only drops the
// ".0".
static QString JoinCoordinates(const QPolygonF &polygon)
{
    QStringList parts;
    for (const QPointF &point : polygon)
        parts << QString::number(int(point.x())) << QString::number(int(point.y()));
    return parts.join(QLatin1Char(','));
}

// Empty unless the add succeeded (result 0). Each edge is rounded on its own and the size is taken
// as the difference, so x 2.4 with width 3.3 gives x 2 and width 4 (round(5.7) = 6, minus 2).
QString GExportHTML::SpriteData(int result, int index) const
{
    if (result != 0 || !m_sprites)
        return QString();
    const QRectF r = m_sprites->Rect(index);
    const int x = qRound(r.x());
    const int y = qRound(r.y());
    return QStringLiteral(", \"spriteData\":\"%1, %2, %3, %4\"")
        .arg(x)
        .arg(y)
        .arg(qRound(r.x() + r.width()) - x)
        .arg(qRound(r.y() + r.height()) - y);
}

void GExportHTML::WriteGlyphArea(qGlyph *glyph)
{
    if (!glyph)
        return;
    // The same outline gives the AREA's coords and clips the glyph's picture on the sheet.
    const QPolygonF clip = ScaledOutline(glyph->GetPoints());

    const GlyphCandidate *best = glyph->GetCandidates();
    // Without candidates, ColorIndex gets a null best and score 0.
    const int score = best ? best->score : 0;
    // The glyph's own low and high colours take the style's place, as on the page.
    GGlyphItemProp style
        = qvariant_cast<GGlyphItemProp>(StyleRegistry::Get(StyleKey::gGlyphSettings));
    // Applied to the local copy, so the registry's style is left as it is.
    GGlyphItem::TakeOwnLook(glyph, style);
    const QColor stroke = style.pen.color();
    const QColor fill = style.colors[GGlyphItem::ColorIndex(best, score, style.colorCount)];
    // Per-glyph opacities are stored as percents, so 75 becomes 0.75; otherwise the style's
    // fraction is used as it is.
    const double normal
        = glyph->HasOpacity() ? glyph->NormalOpacity() / 100.0 : style.normalOpacity;
    const double hover = glyph->HasOpacity() ? glyph->HoverOpacity() / 100.0 : style.hoverOpacity;

    QString sprite;
    if (m_sprites) {
        int index = -1;
        // result stays -1 for a glyph without a picture, or for a best candidate that is not a
        // qSymbol, so it gets no spriteData.
        int result = -1;
        const GlyphPicture picture = PictureOf(glyph);
        if (picture == GlyphPicture::File) {
            result = m_sprites->AddFile(glyph->ImagePath(), glyph->ScaleImage(), clip, &index);
        } else if (picture == GlyphPicture::BestSymbol) {
            if (qSymbol *symbol = BestSymbol(glyph))
                result = m_sprites->AddObject(symbol, true, clip, &index);
        }
        if (result == 0)
            ++m_spriteCount;
        sprite = SpriteData(result, index);
    }

    QString link;
    // A link only when external linking is on and SafeWebUrl returns a non-empty URL; otherwise
    // the AREA keeps just nohref.
    if (glyph->ExternalLink() && glyph->HasLink()) {
        const QString url = SafeWebUrl(glyph->Link());
        if (!url.isEmpty())
            link = QLatin1String("href=\"") + EscapeHtml(url) + QLatin1Char('"');
    }

    // Fill and stroke keep the same colour and width on hover; only the opacity changes, from %6
    // to %7.
    Write(QStringLiteral(
              "<AREA style=\"display: none;\" id=\"%1\" nohref=\"nohref\" shape=\"poly\" "
              "coords=\"%2\" data-quillsight='{\"fillColor\":\"%3\", \"fillColorOver\":\"%3\", "
              "\"strokeColor\":\"%4\", \"strokeColorOver\":\"%4\",\"strokeWidth\":\"%5\", "
              "\"strokeWidthOver\":\"%5\", \"fillOpacity\":\"%6\", \"strokeOpacity\":\"%6\", "
              "\"fillOpacityOver\":\"%7\", \"strokeOpacityOver\":\"%7\"%8}' %9/>\n")
              .arg(GlyphId(glyph), JoinCoordinates(clip), ColorToHex(fill), ColorToHex(stroke),
                   QString::number(glyph->BorderWidth()), Number(normal), Number(hover), sprite,
                   link));
}

void GExportHTML::WriteWordArea(qGlyphWord *word)
{
    if (!word)
        return;
    GWordItemProp style = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
    GWordItem::TakeOwnLook(word, style);
    // The box is measured in the larger of the normal and hover fonts, scaled: 12 and 16 pixels at
    // scale 0.5 give 8.
    const QFont first = PixelSizeFont(style.font);
    const QFont second = PixelSizeFont(style.hoverFont);
    QFont font = first.pixelSize() > second.pixelSize() ? first : second;
    font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));

    const int x = RoundHalfUp((word->X() - exportArea.left()) * scale);
    const int y = RoundHalfUp((word->Y() - exportArea.top()) * scale);
    int w = 0;
    int h = 0;
    const QFontMetrics metrics(font);
    // Width and height are the maxima over all meanings, each measured as one line. A word with no
    // meaning text gets a zero-size box at its corner.
    for (const WordMeaning *meaning : word->Meanings()) {
        if (!meaning || !meaning->text)
            continue;
        const QRect box = metrics.boundingRect(QString::fromUtf8(meaning->text, meaning->length));
        w = std::max(w, box.width());
        h = std::max(h, box.height());
    }
    const double normal = word->HasOpacity() ? word->NormalOpacity() / 100.0 : style.normalOpacity;
    const double hover = word->HasOpacity() ? word->HoverOpacity() / 100.0 : style.hoverOpacity;
    const QString coords = QStringLiteral("%1,%2,%3,%4").arg(x).arg(y).arg(x + w).arg(y + h);

    // The AREA draws neither fill nor stroke; only its opacities are passed to the page script.
    Write(
        QStringLiteral("<AREA style=\"display: none;\" id=\"%1\" nohref=\"nohref\" shape=\"rect\" "
                       "coords=\"%2\" data-quillsight='{\"strokeOpacity\":\"%3\", "
                       "\"strokeOpacityOver\":\"%4\", \"fill\":false, \"stroke\":false, "
                       "\"fillOver\":false, \"strokeOver\":false}'/>\n")
            .arg(WordId(word), coords, Number(normal), Number(hover)));
}

void GExportHTML::WriteTranslationArea(qGlyphTranslation *translation)
{
    if (!translation)
        return;
    // A translation whose current text was never chosen shows its first text.
    const TranslationText *text = translation->GetText(nullptr);
    if (!text)
        text = translation->Texts();
    // No text at all gives a zero-size box.
    const double bw = text ? text->boxWidth : 0;
    const double bh = text ? text->boxHeight : 0;
    const int x = RoundHalfUp((translation->X() - exportArea.left()) * scale);
    const int y = RoundHalfUp((translation->Y() - exportArea.top()) * scale);
    // The far corner is written with Number, not rounded, so it may carry decimals: x 10 and box
    // width 33.3 at scale 1 give 43.3.
    const QString coords = QStringLiteral("%1,%2,%3,%4")
                               .arg(QString::number(x), QString::number(y), Number(bw * scale + x),
                                    Number(bh * scale + y));
    Write(
        QStringLiteral("<AREA style=\"display: none;\" id=\"%1\" nohref=\"nohref\" shape=\"rect\" "
                       "coords=\"%2\" data-quillsight='{\"fill\":false, \"stroke\":false, "
                       "\"fillOver\":false, \"strokeOver\":false}'/>\n")
            .arg(TranslationId(translation), coords));
}

void GExportHTML::WriteImageArea(qImageArea *area)
{
    if (!area)
        return;
    // The id is taken first, so numbering follows the write order whether or not a sheet exists.
    const QString id = NextAreaId();
    const QPolygonF clip = ScaledOutline(area->Points());
    // Image areas have no look of their own: the shared style's opacities are used.
    const GAreaImageItemProp style
        = qvariant_cast<GAreaImageItemProp>(StyleRegistry::Get(StyleKey::gAreaImageSettings));
    QString sprite;
    if (m_sprites) {
        int index = -1;
        // Each image area's picture is added whenever a sheet exists; a failed add only leaves out
        // spriteData.
        const int result = m_sprites->AddImage(area->Picture(), true, true, clip, &index);
        if (result == 0)
            ++m_spriteCount;
        sprite = SpriteData(result, index);
    }
    Write(
        QStringLiteral("<AREA style=\"display: none;\" id=\"%1\" nohref=\"nohref\" shape=\"poly\" "
                       "coords=\"%2\" data-quillsight='{\"Zindex\":\"0\", \"stroke\":false, "
                       "\"strokeOver\":false, \"fillOpacity\":\"%3\", "
                       "\"fillOpacityOver\":\"%4\"%5}'/>\n")
            .arg(id, JoinCoordinates(clip), Number(style.normalOpacity), Number(style.hoverOpacity),
                 sprite));
}

bool GExportHTML::WriteScript()
{
    // Flagged before writing, so WritePageFiles copies the script even when the tag's Write fails.
    m_wroteScript = true;
    if (auto *doc = dynamic_cast<GlyphDocument *>(document)) {
        // Every translation and word of the document is written, not only those inside the export
        // area; the menu's languages come from them.
        if (exportTranslations) {
            for (qGlyphTranslation *translation : doc->Translations())
                WriteTranslationDiv(translation, exportWords);
        }
        if (exportWords) {
            for (qGlyphWord *word : doc->Words())
                WriteWordDiv(word, exportGlyphs);
        }
    }
    return Write(QByteArrayLiteral(
        "<SCRIPT type=\"text/javascript\" src=\"scripts/jquery.js\"></SCRIPT>\n"
        "<SCRIPT type=\"text/javascript\" src=\"scripts/quillora2.js\"></SCRIPT>\n"));
}

void GExportHTML::WriteTranslationDiv(qGlyphTranslation *translation, bool wordsExported)
{
    if (!translation)
        return;
    for (TranslationText *text = translation->Texts(); text; text = text->next) {
        // A text without a language is skipped and adds nothing to the menu.
        if (!text->language)
            continue;
        languages.insert(text->language);
        QStringList linked;
        if (wordsExported) {
            // Only link targets that are words become references; other targets are ignored.
            for (const TranslationLink *link = text->links; link; link = link->next) {
                if (auto *word = dynamic_cast<qGlyphWord *>(link->target))
                    linked << QLatin1Char('#') + WordId(word);
            }
        }
        // The same CSS font is used for both the normal and the hover look.
        const QString font = EscapeJsonAttribute(FontToCss(TextFont(text), scale));
        // A null or empty text gives an empty div.
        const QString body = text->text && text->length > 0
                                 ? QString::fromUtf8(text->text, text->length)
                                 : QString();
        Write(QStringLiteral("<div class=\"glyphtran\" lang=\"%1\" xml:lang=\"%1\" "
                             "data-quillsight='{\"areeaid\": \"#%2\", \"color\": \"%3\", "
                             "\"font\": \"%4\", \"fontOver\": \"%5\", \"linked\": \"%6\"}'>%7"
                             "</div>\n")
                  .arg(EscapeHtml(CodeOf(text->language)), TranslationId(translation),
                       ColorToHex(TextColor(text)), font, font, linked.join(QLatin1Char(',')),
                       EscapeHtml(EscapeNewlines(body))));
    }
}

void GExportHTML::WriteWordDiv(qGlyphWord *word, bool glyphsExported)
{
    if (!word)
        return;
    GWordItemProp style = qvariant_cast<GWordItemProp>(StyleRegistry::Get(StyleKey::gWordSettings));
    GWordItem::TakeOwnLook(word, style);
    const QString id = WordId(word);
    const QString font = EscapeJsonAttribute(FontToCss(style.font, scale));
    const QString fontOver = EscapeJsonAttribute(FontToCss(style.hoverFont, scale));
    for (const WordMeaning *meaning : word->Meanings()) {
        if (!meaning || !meaning->language)
            continue;
        languages.insert(meaning->language);
        // The colour is chosen by the meaning's confidence among the style's colours.
        const QColor colour
            = style.colors[GWordItem::ColorIndex(meaning->confidence, style.colorCount)];
        const QString text
            = meaning->text ? QString::fromUtf8(meaning->text, meaning->length) : QString();
        Write(QStringLiteral("<div class=\"glyphword\" lang=\"%1\" xml:lang=\"%1\" "
                             "data-quillsight='{\"areeaid\": \"#%2\", \"color\": \"%3\", "
                             "\"font\": \"%4\", \"fontOver\": \"%5\"}'>%6</div>\n")
                  .arg(EscapeHtml(CodeOf(meaning->language)), id, ColorToHex(colour), font,
                       fontOver, EscapeHtml(EscapeNewlines(text))));
    }
    // One more div, with no language, ties the word to its glyph AREAs. It is skipped when glyphs
    // are not exported or the word has none.
    if (!glyphsExported || word->GlyphCount() == 0)
        return;
    QStringList linked;
    for (const WordGlyph &entry : word->Glyphs()) {
        // Null glyph entries are skipped.
        if (auto *glyph = static_cast<qGlyph *>(entry.glyph))
            linked << QLatin1Char('#') + GlyphId(glyph);
    }
    Write(QStringLiteral("<div class=\"glyphword\" data-quillsight='{\"areeaid\": \"#%1\", "
                         "\"linked\": \"%2\"}'></div>\n")
              .arg(id, linked.join(QLatin1Char(','))));
}

// Predicts, before the body is written, the path of its sheet, or gives an empty string when none
// is expected. It repeats WriteBody's checks on a copy of the area, but for glyphs uses
// GivesSprite, which also requires the picture to load. The folder is the output path's, and the
// name comes from SheetName.
QString GExportHTML::PlannedSpritePath(const QString &outputPath)
{
    auto *doc = dynamic_cast<GlyphDocument *>(document);
    if (!doc || (!exportGlyphs && !exportImageAreas))
        return QString();
    // The area as the body will take it from the page picture.
    QRectF area = exportArea;
    // A copy, so exportArea itself is left for WriteBody.
    if (document->GetPixmap(&area).isNull())
        return QString();
    bool sheet = false;
    if (exportImageAreas) {
        QList<qImageArea *> imageAreas;
        doc->ImageAreasInArea(area, imageAreas);
        sheet = !imageAreas.isEmpty();
    }
    if (!sheet && exportGlyphs) {
        QList<qGlyph *> glyphs;
        doc->GlyphsInArea(area, glyphs);
        sheet = std::any_of(glyphs.begin(), glyphs.end(), GivesSprite);
    }
    if (!sheet)
        return QString();
    return QFileInfo(outputPath).absolutePath() + QLatin1Char('/') + SheetName(imagePath);
}

// The three files WritePageFiles may write, listed whether or not they will be, under the output's
// folder plus "scripts/".
QStringList GExportHTML::OwnFiles(const QString &outputPath) const
{
    const QString scripts = QFileInfo(outputPath).absolutePath() + QStringLiteral("/scripts/");
    QStringList files;
    for (const char *name : PageFileNames)
        files << scripts + QLatin1String(name);
    return files;
}

bool GExportHTML::WritePageFiles(const QString &folder)
{
    // Both flags are cleared first, so a second call without a newly written page copies nothing.
    const bool stylesheet = std::exchange(m_wroteStylesheet, false);
    const bool script = std::exchange(m_wroteScript, false);
    if (!stylesheet && !script)
        return true;
    const QString scripts = folder + QStringLiteral("/scripts");
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(scripts))
        return false;
    const auto target = [&scripts](const char *name) -> QString {
        return scripts + QLatin1Char('/') + QLatin1String(name);
    };
    // PageFileNames' order matters: index 0 is the stylesheet, 1 the script and 2 jQuery.
    if (stylesheet && !CopyFile(QString::fromLatin1(StylesheetResource), target(PageFileNames[0])))
        return false;
    if (script) {
        if (!CopyFile(QString::fromLatin1(ScriptResource), target(PageFileNames[1])))
            return false;
        // The first installed jQuery source is copied and its result returned. When none is
        // installed, the call still returns true without writing jquery.js.
        for (const char *source : JQuerySources) {
            if (QFile::exists(QString::fromLatin1(source)))
                return CopyFile(QString::fromLatin1(source), target(PageFileNames[2]));
        }
    }
    return true;
}
