/*
 * Reads and writes the elements below a project in the project file: documents, glyphs, words and
 * their meanings, translations and their texts, and erased image areas. RegisterProjectElements
 * gives the XML provider a create, read and write callback for each parent and tag. Create makes a
 * storage bag, and the children are read into it before its read callback turns the values into
 * model objects; write callbacks build child bags from the model. Per-document read contexts keep
 * glyphs and words in file order, so words and links can name them by the index the write context
 * gave them. Image areas go through the project's sprite sheet: packed before writing, cut back
 * out by cell while reading.
 */
#include "projectelements.h"

#include "glyphdocument.h"
#include "modelutil_p.h"
#include "norvane/language.h"
#include "pngspriteengine.h"
#include "project.h"
#include "projectstorage_p.h"
#include "qglyph.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qimagearea.h"
#include "results.h"

#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// ---- writing values -------------------------------------------------------------------

// Appends decimal numbers and texts without a temporary per value: a large project writes
// tens of thousands of them.
class ValueText
{
public:
    ValueText &Number(long long value)
    {
        // 24 bytes hold any long long: at most 19 digits and a sign.
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_text.append(buffer, size_t(end - buffer));
        return *this;
    }
    ValueText &Unsigned(unsigned long long value)
    {
        // The largest unsigned long long has 20 digits, so the same buffer size fits.
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
        m_text.append(buffer, size_t(end - buffer));
        return *this;
    }
    ValueText &Blank()
    {
        m_text += ' ';
        return *this;
    }
    ValueText &Text(const std::string &text)
    {
        m_text += text;
        return *this;
    }
    const char *Get() const { return m_text.c_str(); }
    bool IsEmpty() const { return m_text.empty(); }

private:
    std::string m_text;
};

// " x y x y ..."
ValueText PointText(const GlyphPoint *points)
{
    // Each point adds two blank-led numbers, so the text starts with a blank: points (3,4) and
    // (5,6) give " 3 4 5 6". No points give an empty text.
    ValueText text;
    for (const GlyphPoint *p = points; p; p = p->next)
        text.Blank().Unsigned(p->x).Blank().Unsigned(p->y);
    return text;
}

const char *LanguageName(Norvane::Language *language)
{
    // Both a null language and a language without a name give "", never null, so the result can go
    // straight into a bag.
    const char *name = language ? language->GetName() : nullptr;
    return name ? name : "";
}

// Symbol ids and link languages stand in blank-separated lists: white space, control
// characters and "%" are written as "%" and two hex digits, an empty text as "-" (and a text
// that is just "-" as "%2D"), so every value stays one token. Older files wrote the text as
// it is, which reads back the same wherever it held none of these.
std::string ListToken(const std::string &text)
{
    // Examples: "" gives "-", "-" gives "%2D", "a b" gives "a%20b" and "50%" gives "50%25";
    // FromListToken turns each back into its text.
    if (text.empty())
        return "-";
    if (text == "-")
        return "%2D";
    static const char hex[] = "0123456789ABCDEF";
    // An id cut at its byte limit may end inside a character: such bytes would not survive
    // the file's UTF-8 text, so a text that is not valid UTF-8 has them escaped too.
    bool escapeHigh = false;
    for (const char c : text) {
        // Valid UTF-8 survives a round trip through QString unchanged; a broken sequence does not,
        // and then every byte of 0x80 or more is escaped, not only the broken ones. The check runs
        // at most once, at the first high byte.
        if (static_cast<unsigned char>(c) >= 0x80) {
            const QByteArray bytes(text.data(), int(text.size()));
            escapeHigh = QString::fromUtf8(bytes).toUtf8() != bytes;
            break;
        }
    }
    std::string token;
    token.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes up to the blank, DEL and "%" itself are escaped, so a written token never holds a
        // blank or a bare "%" that the reader could split or misread.
        if (u <= ' ' || u == 0x7F || c == '%' || (escapeHigh && u >= 0x80)) {
            token += '%';
            // The high four bits give the first hex digit and the low four the second: a tab
            // (0x09) becomes "%09".
            token += hex[u >> 4];
            token += hex[u & 15];
        } else {
            token += c;
        }
    }
    return token;
}

int HexDigit(char c)
{
    // Upper and lower case are both accepted; -1 tells FromListToken the "%" does not start an
    // escape.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string FromListToken(const std::string &token)
{
    // Only the whole token "-" means empty; a "-" inside a longer token stays as it is.
    if (token == "-")
        return std::string();
    std::string text;
    text.reserve(token.size());
    for (size_t i = 0; i < token.size(); ++i) {
        // An escape needs two more characters after "%": "%4" at the end of a token, or "%G1", is
        // kept as literal text, which is how older unescaped files still read back.
        const int high = token[i] == '%' && i + 2 < token.size() ? HexDigit(token[i + 1]) : -1;
        const int low = high >= 0 ? HexDigit(token[i + 2]) : -1;
        if (low >= 0) {
            text += char(high << 4 | low);
            i += 2;
        } else {
            text += token[i];
        }
    }
    return text;
}

// The longest token of an escaped symbol id.
const size_t MaxIdToken = 3 * sizeof(Norvane::Symbol::SymbolId);

// LanguageName gives "" for a missing language, and ListToken writes that as "-", so the link
// keeps its four values.
std::string LinkLanguageToken(Norvane::Language *language)
{
    // A link without language still needs its token, or the groups after it shift.
    return ListToken(LanguageName(language));
}

void SetFlag(StringProperty *bag, const char *key, bool on)
{
    // Only an on flag is written; a missing key reads back as off through IsOn.
    if (on)
        bag->Set(key, "1");
}

// Pixel size (the font information's when the font has none) and flags 1 bold, 2 italic.
ValueText FontValue(const QFont &font)
{
    // A font set in points reports no pixel size (0 or less); QFontInfo then gives the pixel size
    // the font actually resolves to.
    int pixels = font.pixelSize();
    if (pixels <= 0)
        pixels = QFontInfo(font).pixelSize();
    // Weights above 50 count as bold, matching ReadFont, which writes 75 for bold and 50
    // otherwise. A bold italic 14-pixel font gives "14 3".
    const int flags = (font.weight() > 50 ? 1 : 0) | (font.italic() ? 2 : 0);
    ValueText text;
    text.Number(pixels).Blank().Number(flags);
    return text;
}

// ---- reading values -------------------------------------------------------------------

// Reads blank-separated numbers and tokens; callers stop at the first value that fails.
class Reader
{
public:
    // A null text reads as empty, so every call on it fails at once rather than reading through a
    // null pointer.
    explicit Reader(const char *text)
        : m_at(text ? text : "")
    {
    }

    bool Number(long long &value)
    {
        // The value runs to the next blank, tab, carriage return or line feed, or to the end of
        // the text.
        SkipBlanks();
        const char *end = m_at + std::strcspn(m_at, " \t\r\n");
        const char *from = m_at;
        // A leading "+" is skipped because std::from_chars does not accept one.
        if (from < end && *from == '+')
            ++from;
        const auto result = std::from_chars(from, end, value);
        // Fails unless the whole token parses: "12abc", "+" alone and numbers out of long long's
        // range are refused, and m_at is then left where it was.
        if (result.ec != std::errc() || result.ptr != end || from == end)
            return false;
        m_at = end;
        return true;
    }
    bool Int(int &value)
    {
        long long v;
        // A value outside int's range fails rather than being cut down.
        if (!Number(v) || v < INT_MIN || v > INT_MAX)
            return false;
        value = int(v);
        return true;
    }
    bool Unsigned(unsigned &value)
    {
        long long v;
        // Negative values fail too, so "-1" is never read as a large unsigned number.
        if (!Number(v) || v < 0 || v > UINT_MAX)
            return false;
        value = unsigned(v);
        return true;
    }
    bool Token(std::string &token, size_t maxLength)
    {
        SkipBlanks();
        const size_t length = std::strcspn(m_at, " \t\r\n");
        // An empty token (end of text) or one longer than maxLength fails and consumes nothing,
        // which ends the caller's loop.
        if (length == 0 || length > maxLength)
            return false;
        token.assign(m_at, length);
        m_at += length;
        return true;
    }

private:
    void SkipBlanks()
    {
        while (*m_at == ' ' || *m_at == '\t' || *m_at == '\r' || *m_at == '\n')
            ++m_at;
    }

    const char *m_at;
};

bool IsOn(const char *value)
{
    // Only the first character matters: "1" and "10" are on, "0", "" and a missing value are off.
    return value && value[0] == '1';
}

Norvane::Language *FindLanguage(const char *name)
{
    // A null or empty name gives null without asking the glyph manager.
    return name && *name ? qGlyphManager::Instance()->GetLanguage(name) : nullptr;
}

bool IsOneOf(const std::string &key, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (key == name)
            return true;
    }
    return false;
}

// What the elements of one document share while it is read: the glyphs in file order, and
// for every written word the word it became, or null when it was not restored, so that
// links keep pointing at the word they were written for.
struct DocumentReadContext
{
    // Filled by ReadGlyphElement in file order and linked into one chain; word GLYPHS entries name
    // glyphs by their index here.
    std::vector<qGlyph *> glyphs;
    // One entry for every GlyphWord element read, null for a word that was dropped, so the index a
    // translation link wrote still finds the same word.
    std::vector<qGlyphWord *> words;
};

QHash<const void *, DocumentReadContext> &ReadContexts()
{
    // Keyed by the document's address. An entry lives from the first child read until
    // ReadDocumentElement erases it.
    static QHash<const void *, DocumentReadContext> contexts;
    return contexts;
}

DocumentReadContext &ReadContextOf(const void *document)
{
    // operator[] makes an empty context the first time a document is named.
    return ReadContexts()[document];
}

std::shared_ptr<DocumentWriteContext> MakeWriteContext(GlyphDocument *document)
{
    // Indices follow the document's glyph and word order, which is the order the elements are
    // written and read back in.
    auto context = std::make_shared<DocumentWriteContext>();
    int index = 0;
    for (qGlyph *glyph : document->Glyphs())
        context->glyphIndex.insert(glyph, index++);
    // glyphCount doubles as the index written for a word entry with no glyph, or a glyph not found
    // in the document; the reader turns any index past its last glyph into null.
    context->glyphCount = index;
    index = 0;
    for (qGlyphWord *word : document->Words())
        context->wordIndex.insert(word, index++);
    context->wordCount = index;
    qGlyphManager *manager = qGlyphManager::Instance();
    // The name list is owned here and freed on return; a name the manager cannot resolve is left
    // out of the known languages.
    std::unique_ptr<QStringList> names(manager->GetLanguageNames(nullptr));
    if (names) {
        for (const QString &name : *names) {
            if (Norvane::Language *language = manager->GetLanguageByName(name))
                context->languages.push_back(language);
        }
    }
    return context;
}

// ---- storages built from the model ---------------------------------------------------

StringProperty *StoreGlyph(qGlyph *glyph)
{
    // The returned bag is a new GlyphStorage, handed to the writer.
    auto *bag = new GlyphStorage;
    bag->Set(StringProperty::DelKey, "1");
    bag->Set("AREA", PointText(glyph->GetPoints()).Get());

    // One attribute per language, holding only that language's candidates.
    std::vector<std::pair<Norvane::Language *, ValueText>> languages;
    // Candidates without a symbol or whose symbol has no language are not written.
    for (GlyphCandidate *c = glyph->GetCandidates(); c; c = c->next) {
        if (!c->symbol)
            continue;
        Norvane::Language *language = c->symbol->GetLanguage();
        if (!language)
            continue;
        // A linear search is enough: a glyph carries candidates in only a few languages. Languages
        // are written in the order their first candidate appears.
        auto it = languages.begin();
        while (it != languages.end() && it->first != language)
            ++it;
        if (it == languages.end())
            it = languages.insert(languages.end(), {language, ValueText()});
        // Each candidate adds " id score": two candidates "A" scoring 90 and "B" scoring 40 give "
        // A 90 B 40" under the language's name.
        it->second.Blank().Text(ListToken(c->symbol->GetId()->Text())).Blank().Number(c->score);
    }
    for (const auto &entry : languages)
        bag->Set(LanguageName(entry.first), entry.second.Get());

    if (glyph->HasLink())
        bag->Set("LINK", glyph->Link().toUtf8().constData());
    SetFlag(bag, "ELINK", glyph->ExternalLink());
    if (glyph->HasImagePath()) {
        bag->Set("PATH", glyph->ImagePath().toUtf8().constData());
        // SCALE is written only together with PATH, as "1" or "0", so the reader can tell a scale
        // flag that was written from one that was not.
        bag->Set("SCALE", glyph->ScaleImage() ? "1" : "0");
    }
    SetFlag(bag, "DISPBEST", glyph->DisplayBest());
    SetFlag(bag, "DISPIMG", glyph->DisplayImage());
    if (glyph->HasOpacity()) {
        ValueText text;
        // Two numbers: the opacity when not hovered, then when hovered.
        text.Unsigned(unsigned(glyph->NormalOpacity()))
            .Blank()
            .Unsigned(unsigned(glyph->HoverOpacity()));
        bag->Set("opacity", text.Get());
    }
    if (glyph->HasColors()) {
        ValueText text;
        const QColor *colours = glyph->Colors();
        // Three packed RGBA colours in order; ReadGlyphElement passes them to SetColors in the
        // same order.
        text.Unsigned(PackColor(colours[0]))
            .Blank()
            .Unsigned(PackColor(colours[1]))
            .Blank()
            .Unsigned(PackColor(colours[2]));
        bag->Set("color", text.Get());
    }
    // A width of 1 is left out; the reader then leaves the glyph's width untouched.
    if (glyph->BorderWidth() != 1) {
        ValueText text;
        text.Unsigned(unsigned(glyph->BorderWidth()));
        bag->Set("border", text.Get());
    }
    return bag;
}

StringProperty *StoreWord(qGlyphWord *word, const DocumentWriteContext &context)
{
    auto *bag = new GlyphWordStorage;
    // The storage keeps the word so WriteGlyphWordChildren can write its meanings as Translated
    // children.
    bag->word = word;
    bag->Set(StringProperty::DelKey, "1");
    bag->Set("FromLang", LanguageName(word->GetLanguage()));
    {
        ValueText text;
        text.Number(word->X()).Blank().Number(word->Y());
        bag->Set("WordPos", text.Get());
    }
    // GetMeaning(nullptr) gives the word's current meaning; its language is written as DefaultLang
    // so the reader can select it again.
    WordMeaning *meaning = word->GetMeaning(nullptr);
    if (meaning && meaning->language)
        bag->Set("DefaultLang", LanguageName(meaning->language));
    {
        ValueText text;
        for (const WordGlyph &entry : word->Glyphs()) {
            // A glyph entry with no glyph, or one not in this document, is written with
            // glyphCount, which reads back as a null glyph. The symbol is written either way.
            const int index = entry.glyph
                                  ? context.glyphIndex.value(entry.glyph, context.glyphCount)
                                  : context.glyphCount;
            // Each entry adds " index id": glyph 2 with symbol "A" gives " 2 A".
            text.Blank().Number(index).Blank().Text(ListToken(entry.symbol.Text()));
        }
        bag->Set("GLYPHS", text.Get());
    }
    if (word->HasOpacity()) {
        ValueText text;
        text.Unsigned(unsigned(word->NormalOpacity()))
            .Blank()
            .Unsigned(unsigned(word->HoverOpacity()));
        bag->Set("opacity", text.Get());
    }
    if (word->HasColors()) {
        ValueText text;
        // Two packed colours for a word, against three for a glyph.
        text.Unsigned(PackColor(word->Colors()[0])).Blank().Unsigned(PackColor(word->Colors()[1]));
        bag->Set("color", text.Get());
    }
    if (word->HasFonts()) {
        const QFont *fonts = word->Fonts();
        // Each font is written as its family plus a "pixels flags" value, normal font first, hover
        // font second.
        bag->Set("font", fonts[0].family().toUtf8().constData());
        bag->Set("fontV", FontValue(fonts[0]).Get());
        bag->Set("fontH", fonts[1].family().toUtf8().constData());
        bag->Set("fontHV", FontValue(fonts[1]).Get());
    }
    return bag;
}

StringProperty *StoreWordMeaning(const WordMeaning *meaning)
{
    auto *bag = new GlyphWordMeaningStorage;
    bag->Set(StringProperty::DelKey, "1");
    // A meaning without a language gets an otherwise empty element; the reader then adds it with a
    // null language.
    if (!meaning->language)
        return bag;
    bag->Set("Lang", LanguageName(meaning->language));
    ValueText confidence;
    confidence.Number(meaning->confidence);
    bag->Set("Confidence", confidence.Get());
    // The text is written only when there is some, as the element's raw content.
    if (meaning->text && meaning->length > 0)
        bag->Set(StringProperty::RawKey,
                 std::string(meaning->text, size_t(meaning->length)).c_str());
    return bag;
}

StringProperty *StoreTranslation(qGlyphTranslation *translation, GlyphDocument *document,
                                 const std::shared_ptr<DocumentWriteContext> &context)
{
    auto *bag = new GlyphTranStorage;
    // The storage keeps the translation, its document and the shared write context for
    // WriteTranslationChildren; the shared pointer keeps the context alive until the texts are
    // written.
    bag->translation = translation;
    bag->document = document;
    bag->context = context;
    bag->Set(StringProperty::DelKey, "1");
    TranslationText *current = translation->GetText(nullptr);
    // DefaultLang and the position are both written only when the translation has a current text
    // with a language.
    if (current && current->language) {
        bag->Set("DefaultLang", LanguageName(current->language));
        ValueText text;
        text.Number(translation->X()).Blank().Number(translation->Y());
        bag->Set("TranPos", text.Get());
    }
    return bag;
}

StringProperty *StoreTranslationText(const TranslationText *text,
                                     const DocumentWriteContext &context)
{
    auto *bag = new GlyphMeaningStorage;
    bag->Set(StringProperty::DelKey, "1");
    bag->Set("Lang", LanguageName(text->language));
    ValueText links;
    for (const TranslationLink *link = text->links; link; link = link->next) {
        // A link without a target, or to a word not in the document, is written with wordCount,
        // which reads back as a link to no word.
        const int index = link->target ? context.wordIndex.value(link->target, context.wordCount)
                                       : context.wordCount;
        // Groups of four values, each followed by a blank: word index, language token, start and
        // end. A link to word 3 in "en" over 0 to 5 gives "3 en 0 5 ".
        links.Number(index)
            .Blank()
            .Text(LinkLanguageToken(link->language))
            .Blank()
            .Number(link->start)
            .Blank()
            .Unsigned(unsigned(link->end))
            .Blank();
    }
    bag->Set("WordLink", links.Get());
    // strnlen stops at the end of the family array, so a family that fills the array without a
    // terminator is still written correctly.
    bag->Set("Font", std::string(text->family, strnlen(text->family, sizeof text->family)).c_str());
    ValueText settings;
    // Five numbers: pixel size, font flags, colour, box width and box height; the reader accepts
    // fewer.
    settings.Unsigned(unsigned(text->pixelSize))
        .Blank()
        .Unsigned(unsigned(text->fontFlags))
        .Blank()
        .Unsigned(text->colour)
        .Blank()
        .Unsigned(text->boxWidth)
        .Blank()
        .Unsigned(text->boxHeight);
    bag->Set("FontSettings", settings.Get());
    if (text->text && text->length > 0)
        bag->Set(StringProperty::RawKey, std::string(text->text, size_t(text->length)).c_str());
    return bag;
}

// Each area is packed once per sheet: the save packs them all before the file is written.
int PackArea(PngSpriteEngine *sheet, qImageArea *area, int *index)
{
    // The area's outline in page coordinates goes with the picture, so the sheet packs the picture
    // with its shape.
    QPolygonF outline;
    for (const GlyphPoint *p = area->Points(); p; p = p->next)
        outline << QPointF(double(p->x), double(p->y));
    return sheet->AddObject(area, &area->Picture(), false, outline, index);
}

StringProperty *StoreImageArea(qImageArea *area, GlyphDocument *document)
{
    auto *bag = new ImageAreaStorage;
    bag->document = document;
    bag->Set(StringProperty::DelKey, "1");
    bag->Set("AREA", PointText(area->Points()).Get());
    // An area with no project has no sheet to go on, and one without points has no outline; both
    // are written without SPRITE_AREA, so the reader drops them.
    Project *project = document->GetProject();
    if (!project || !area->Points())
        return bag;
    int index = -1;
    PngSpriteEngine *sheet = project->SpriteEngine();
    // A non-zero result means the picture did not go on the sheet; the element is then written
    // without a cell.
    if (PackArea(sheet, area, &index) != 0)
        return bag;
    // The cell is rounded to whole pixels: the four numbers x, y, width and height that SheetCell
    // takes back while reading.
    const QRectF cell = sheet->Rect(index);
    ValueText text;
    text.Number(qRound(cell.x()))
        .Blank()
        .Number(qRound(cell.y()))
        .Blank()
        .Number(qRound(cell.width()))
        .Blank()
        .Number(qRound(cell.height()));
    bag->Set("SPRITE_AREA", text.Get());
    return bag;
}

} // namespace

unsigned PackColor(const QColor &colour)
{
    // Red in the top byte, alpha in the lowest: opaque red (255, 0, 0, 255) packs as 0xFF0000FF.
    return unsigned(colour.red()) << 24 | unsigned(colour.green()) << 16
           | unsigned(colour.blue()) << 8 | unsigned(colour.alpha());
}

QColor UnpackColor(unsigned packed)
{
    // The exact inverse of PackColor: each byte becomes one channel.
    return QColor(int(packed >> 24), int((packed >> 16) & 255), int((packed >> 8) & 255),
                  int(packed & 255));
}

void ForEachSheetArea(const Project *project, const std::function<void(qImageArea *)> &visit)
{
    // A null project visits nothing.
    if (!project)
        return;
    // In the order the writer meets them: images, then PDF documents.
    for (const char *type : {"image", "pdf"}) {
        for (ProjectDocument *document : project->Documents()) {
            // A document of another type, one that is not a GlyphDocument, or one owned by another
            // project is skipped. Two passes over the documents give all images before all PDFs.
            auto *glyphDocument
                = document->IsA(type) ? dynamic_cast<GlyphDocument *>(document) : nullptr;
            if (!glyphDocument || glyphDocument->GetProject() != project)
                continue;
            for (qImageArea *area : glyphDocument->ImageAreas())
                visit(area);
        }
    }
}

void PackProjectSheet(Project *project)
{
    // Areas without points are left off the sheet, as StoreImageArea writes them without a cell.
    ForEachSheetArea(project, [project](qImageArea *area) {
        int index = -1;
        if (area->Points())
            PackArea(project->SpriteEngine(), area, &index);
    });
}

// ---- documents ------------------------------------------------------------------------

namespace {
StringProperty *CreateDocumentElement(const char *type, StringProperty *parent)
{
    // The parent is passed as a project only when it is one; otherwise dynamic_cast gives null.
    Document *document = CreateDocument(nullptr, type, dynamic_cast<Project *>(parent));
    // A new document may reuse the address of one whose read never finished.
    ReadContexts().remove(document);
    return document;
}
} // namespace

StringProperty *CreateImageElement(StringProperty *parent)
{
    return CreateDocumentElement("image", parent);
}

StringProperty *CreatePdfElement(StringProperty *parent)
{
    return CreateDocumentElement("pdf", parent);
}

void ReadDocumentElement(StringProperty *bag, StringProperty *parent)
{
    // The context only exists when the document had glyph or word children.
    auto context = ReadContexts().find(bag);
    if (context != ReadContexts().end()) {
        auto *glyphDocument = dynamic_cast<GlyphDocument *>(bag);
        // The glyphs were linked into one chain while read; the first one carries the whole chain
        // into the document in a single call.
        if (glyphDocument && !context->glyphs.empty())
            glyphDocument->AddGlyphs(context->glyphs.front());
        ReadContexts().erase(context);
    }
    auto *document = dynamic_cast<ProjectDocument *>(bag);
    auto *project = dynamic_cast<Project *>(parent);
    // The document goes to the project only when the bag is a ProjectDocument and the parent a
    // Project; otherwise it is deleted here and nothing keeps it.
    if (document && project)
        project->AttachDocument(document);
    else
        delete bag;
}

std::list<StringProperty *> *WriteDocumentChildren(StringProperty *bag, const char *tag)
{
    auto *document = dynamic_cast<GlyphDocument *>(bag);
    if (!document || !tag)
        return nullptr;
    // The writer receives a new list of new bags; an unknown tag gives null, not an empty list.
    auto *list = new std::list<StringProperty *>;
    if (std::strcmp(tag, "Glyph") == 0) {
        for (qGlyph *glyph : document->Glyphs())
            list->push_back(StoreGlyph(glyph));
    } else if (std::strcmp(tag, "GlyphWord") == 0) {
        // Words and translations each get a fresh context built from the document as it stands, so
        // the indices match the order their elements are written.
        const auto context = MakeWriteContext(document);
        for (qGlyphWord *word : document->Words())
            list->push_back(StoreWord(word, *context));
    } else if (std::strcmp(tag, "Translation") == 0) {
        const auto context = MakeWriteContext(document);
        for (qGlyphTranslation *translation : document->Translations())
            list->push_back(StoreTranslation(translation, document, context));
    } else if (std::strcmp(tag, "ImageArea") == 0) {
        for (qImageArea *area : document->ImageAreas())
            list->push_back(StoreImageArea(area, document));
    } else {
        delete list;
        return nullptr;
    }
    return list;
}

// ---- glyphs ---------------------------------------------------------------------------

StringProperty *CreateGlyphElement(StringProperty *)
{
    // The bag only collects attributes; ReadGlyphElement builds the glyph from them.
    return new GlyphStorage;
}

void ReadGlyphElement(StringProperty *bag, StringProperty *parent)
{
    // The storage is freed on every return from here, whether or not the glyph is kept.
    std::unique_ptr<StringProperty> storage(bag);
    GlyphPoint *outline = ModelUtil::ParsePoints(bag->Value("AREA"));
    auto *glyph = new qGlyph(outline);
    ModelUtil::FreePoints(outline);

    std::vector<std::pair<Norvane::Symbol *, unsigned char>> candidates;
    for (const auto &entry : *bag) {
        // Every key not in this list is taken as a language name; keys naming no language the
        // manager knows are skipped.
        if (IsOneOf(entry.first, {"AREA", "LINK", "ELINK", "PATH", "SCALE", "DISPBEST", "DISPIMG",
                                  "opacity", "color", "border", StringProperty::RawKey}))
            continue;
        Norvane::Language *language = FindLanguage(entry.first.c_str());
        if (!language)
            continue;
        Reader reader(entry.second);
        std::string id;
        long long score;
        // Reads "id score" pairs until one fails. An id longer than MaxIdToken, three characters
        // for each byte of a symbol id, ends that language's list.
        while (reader.Token(id, MaxIdToken) && reader.Number(score)) {
            const auto symbolId = Norvane::Symbol::SymbolId::FromText(FromListToken(id));
            // A symbol the language no longer has is dropped. The score keeps only its low byte:
            // 300 becomes 44.
            if (Norvane::Symbol *symbol = language->FindSymbol(&symbolId))
                candidates.emplace_back(symbol, static_cast<unsigned char>(score));
        }
    }
    // A glyph puts a new candidate before those of equal score: added from the last, equal
    // scores keep the order the file gives them, so the best sign stays the one saved.
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
        glyph->AddCandidate(it->first, it->second);

    if (const char *link = bag->Value("LINK"))
        glyph->SetLink(QString::fromUtf8(link));
    if (IsOn(bag->Value("ELINK")))
        glyph->SetExternalLink(true);
    // SCALE is applied only when written, so a glyph read from a file without it keeps its own
    // default.
    if (const char *scale = bag->Value("SCALE"))
        glyph->SetScaleImage(IsOn(scale));
    if (const char *path = bag->Value("PATH")) {
        // "${app}" in a written path stands for the application folder.
        glyph->SetImagePath(ModelUtil::ResolveAppPath(QString::fromUtf8(path)));
        if (!glyph->Image())
            Project::NoteReadProblem(ResultPictureNotLoaded); // the glyph keeps its path
    }
    if (IsOn(bag->Value("DISPBEST")))
        glyph->SetDisplayBest(true);
    if (IsOn(bag->Value("DISPIMG")))
        glyph->SetDisplayImage(true);
    if (const char *opacity = bag->Value("opacity")) {
        Reader reader(opacity);
        unsigned normal, hover;
        if (reader.Unsigned(normal) && reader.Unsigned(hover))
            glyph->SetOpacity(int(normal), int(hover));
    }
    if (const char *colours = bag->Value("color")) {
        Reader reader(colours);
        unsigned low, high, border;
        if (reader.Unsigned(low) && reader.Unsigned(high) && reader.Unsigned(border))
            glyph->SetColors(UnpackColor(low), UnpackColor(high), UnpackColor(border));
    }
    if (const char *border = bag->Value("border")) {
        Reader reader(border);
        unsigned width;
        if (reader.Unsigned(width))
            glyph->SetBorderWidth(int(width));
    }

    auto *document = dynamic_cast<GlyphDocument *>(parent);
    // A glyph whose parent is not a GlyphDocument is deleted, not kept.
    if (!document) {
        delete glyph;
        return;
    }
    // The glyphs join the document as one chain once the document is read: adding them one
    // by one costs a pass over the document's glyphs each.
    std::vector<qGlyph *> &glyphs = ReadContextOf(document).glyphs;
    // Linking each glyph to the last keeps the chain in file order at a fixed cost per glyph.
    if (!glyphs.empty())
        glyphs.back()->SetNext(glyph);
    glyphs.push_back(glyph);
}

// ---- words ----------------------------------------------------------------------------

StringProperty *CreateGlyphWordElement(StringProperty *)
{
    auto *storage = new GlyphWordStorage;
    // The word is owned by the storage until ReadGlyphWordElement takes it over.
    storage->word = new qGlyphWord(nullptr);
    return storage;
}

namespace {
QFont ReadFont(const char *family, const char *value)
{
    // Missing or bad size and flag values leave the font at its family's default size, neither
    // bold nor italic.
    QFont font(QString::fromUtf8(family));
    Reader reader(value);
    int pixels, flags;
    // A size of zero or less, or none at all, is not applied.
    if (reader.Int(pixels) && pixels > 0)
        font.setPixelSize(pixels);
    if (!reader.Int(flags))
        flags = 0;
    // 75 and 50 are the bold and normal weights FontValue tells apart at 50.
    font.setWeight(flags & 1 ? 75 : 50);
    font.setItalic(flags & 2);
    return font;
}
} // namespace

void ReadGlyphWordElement(StringProperty *bag, StringProperty *parent)
{
    auto *storage = static_cast<GlyphWordStorage *>(bag);
    // Both the word and the bag are freed on every return unless the word is released to the
    // document at the end.
    std::unique_ptr<qGlyphWord> word(storage->word);
    std::unique_ptr<StringProperty> owner(bag);
    auto *document = dynamic_cast<GlyphDocument *>(parent);
    // Every written word takes its index, restored or not.
    std::vector<qGlyphWord *> *written = document ? &ReadContextOf(document).words : nullptr;

    Norvane::Language *language = FindLanguage(bag->Value("FromLang"));
    // Without a known language or a document the word is dropped, but it still takes its null slot
    // so later link indices stay aligned.
    if (!language || !document || !word) {
        if (written)
            written->push_back(nullptr);
        return;
    }
    word->SetLanguage(language);

    const std::vector<qGlyph *> &glyphs = ReadContextOf(document).glyphs;
    if (const char *entries = bag->Value("GLYPHS")) {
        Reader reader(entries);
        long long index;
        std::string id;
        // Reads "index id" pairs until one fails. An index outside the glyphs read so far gives a
        // null glyph, yet the entry is still added with its symbol.
        while (reader.Number(index) && reader.Token(id, MaxIdToken)) {
            qGlyph *glyph
                = index >= 0 && index < (long long)glyphs.size() ? glyphs[size_t(index)] : nullptr;
            const auto symbolId = Norvane::Symbol::SymbolId::FromText(FromListToken(id));
            word->AddGlyph(glyph, &symbolId);
        }
    }

    // Older files keep meanings as attributes named by their language:
    // confidence, one separator, text.
    for (const auto &entry : *bag) {
        // As in ReadGlyphElement, every other key is taken as a language name.
        if (IsOneOf(entry.first,
                    {"FromLang", "WordPos", "DefaultLang", "GLYPHS", "opacity", "color", "font",
                     "fontV", "fontH", "fontHV", StringProperty::RawKey}))
            continue;
        Norvane::Language *meaningLanguage = FindLanguage(entry.first.c_str());
        if (!meaningLanguage)
            continue;
        const char *value = entry.second;
        const char *end = value + std::strlen(value);
        long long confidence = 0;
        const auto parsed = std::from_chars(value, end, confidence);
        // A value with no text after the number, or one not starting with a number, is skipped.
        // "80 hello" gives confidence 80 and text "hello".
        if (parsed.ec != std::errc() || parsed.ptr == end)
            continue;
        const char *text = parsed.ptr + 1; // one separator of any kind
        WordMeaning meaning{meaningLanguage, const_cast<char *>(text), int(std::strlen(text)),
                            int(static_cast<unsigned char>(confidence)), 0};
        word->AddMeaning(&meaning);
    }

    if (const char *defaultLanguage = bag->Value("DefaultLang"))
        word->SetDefaultMeaning(FindLanguage(defaultLanguage));
    if (const char *position = bag->Value("WordPos")) {
        Reader reader(position);
        int x, y;
        if (reader.Int(x) && reader.Int(y))
            word->SetPosition(x, y);
    }
    if (const char *opacity = bag->Value("opacity")) {
        Reader reader(opacity);
        unsigned normal, hover;
        if (reader.Unsigned(normal) && reader.Unsigned(hover))
            word->SetOpacity(int(normal), int(hover));
    }
    if (const char *colours = bag->Value("color")) {
        Reader reader(colours);
        unsigned low, high;
        if (reader.Unsigned(low) && reader.Unsigned(high))
            word->SetColors(UnpackColor(low), UnpackColor(high));
    }
    const char *font = bag->Value("font");
    const char *hoverFont = bag->Value("fontH");
    // Fonts are set only when both families were written; a missing size value leaves each font at
    // its default size.
    if (font && hoverFont)
        word->SetFonts(ReadFont(font, bag->Value("fontV")),
                       ReadFont(hoverFont, bag->Value("fontHV")));

    // A word with no glyphs or no meanings is dropped, its slot kept as null so links written for
    // later words still match.
    if (word->GlyphCount() == 0 || word->Meanings().isEmpty()) {
        written->push_back(nullptr);
        return;
    }
    qGlyphWord *kept = word.release();
    written->push_back(kept);
    // AddWords takes a null-terminated array.
    qGlyphWord *array[] = {kept, nullptr};
    document->AddWords(array);
}

std::list<StringProperty *> *WriteGlyphWordChildren(StringProperty *bag, const char *tag)
{
    auto *storage = dynamic_cast<GlyphWordStorage *>(bag);
    // A word has only Translated children; any other tag gives null.
    if (!storage || !storage->word || !tag || std::strcmp(tag, "Translated") != 0)
        return nullptr;
    auto *list = new std::list<StringProperty *>;
    for (const WordMeaning *meaning : storage->word->Meanings())
        list->push_back(StoreWordMeaning(meaning));
    return list;
}

StringProperty *CreateWordMeaningElement(StringProperty *)
{
    return new GlyphWordMeaningStorage;
}

void ReadWordMeaningElement(StringProperty *bag, StringProperty *parent)
{
    std::unique_ptr<StringProperty> storage(bag);
    auto *owner = dynamic_cast<GlyphWordStorage *>(parent);
    // Word meanings are read before their word's own read callback, which adds the word to the
    // document; a parent without a word drops the meaning.
    if (!owner || !owner->word)
        return;
    const char *text = bag->Value(StringProperty::RawKey);
    Reader reader(bag->Value("Confidence"));
    long long confidence = 0;
    // A missing or bad confidence counts as 0; like the older attribute form, only the low byte is
    // kept.
    if (!reader.Number(confidence))
        confidence = 0;
    WordMeaning meaning{FindLanguage(bag->Value("Lang")), const_cast<char *>(text),
                        text ? int(std::strlen(text)) : 0,
                        int(static_cast<unsigned char>(confidence)), 0};
    owner->word->AddMeaning(&meaning);
}

// ---- translations ---------------------------------------------------------------------

StringProperty *CreateTranslationElement(StringProperty *parent)
{
    // The translation is owned by the storage until ReadTranslationElement takes it over.
    auto *storage = new GlyphTranStorage;
    storage->translation = new qGlyphTranslation;
    // Null when the parent is not a GlyphDocument; the translation is then read and dropped.
    storage->document = dynamic_cast<GlyphDocument *>(parent);
    return storage;
}

namespace {
// One text element of a translation, its links included.
void ReadTranslationText(const StringProperty *bag, qGlyphTranslation *translation,
                         GlyphDocument *document)
{
    // Zero-initialised, so a missing font, setting or link list leaves the fields at zero.
    TranslationText text{};
    text.language = FindLanguage(bag->Value("Lang"));
    const char *raw = bag->Value(StringProperty::RawKey);
    text.text = const_cast<char *>(raw);
    text.length = raw ? int(std::strlen(raw)) : 0;
    if (const char *family = bag->Value("Font")) {
        // A family longer than the array is cut to fit and always ends with a terminator.
        std::strncpy(text.family, family, sizeof text.family - 1);
        text.family[sizeof text.family - 1] = 0;
    }
    {
        Reader reader(bag->Value("FontSettings"));
        unsigned pixels = 0, flags = 0;
        // Values are taken in order until one fails; files without boxHeight still give the first
        // four values, and missing pixel size and flags stay 0.
        if (reader.Unsigned(pixels) && reader.Unsigned(flags) && reader.Unsigned(text.colour)
            && reader.Unsigned(text.boxWidth))
            reader.Unsigned(text.boxHeight);
        text.pixelSize = int(pixels);
        text.fontFlags = int(flags);
    }
    // A text the translation refuses, or one without a language, gets no links.
    if (translation->SetText(&text) != 0 || !text.language)
        return;

    const std::vector<qGlyphWord *> *words = document ? &ReadContextOf(document).words : nullptr;
    Reader reader(bag->Value("WordLink"));
    long long index;
    std::string token;
    int start;
    unsigned end;
    // Reads groups of four values until one fails. The language token may be up to 4096 characters
    // long.
    while (reader.Number(index) && reader.Token(token, 4096) && reader.Int(start)
           && reader.Unsigned(end)) {
        // An index outside the words read so far, or a null slot for a dropped word, gives a link
        // to no word; the link is still added.
        qGlyphWord *target = words && index >= 0 && index < (long long)words->size()
                                 ? (*words)[size_t(index)]
                                 : nullptr;
        const std::string name = FromListToken(token);
        TranslationLink link{target, FindLanguage(name.c_str()), start, int(end), nullptr};
        translation->AddLink(text.language, &link);
    }
}
} // namespace

void ReadTranslationElement(StringProperty *bag, StringProperty *)
{
    // The storage holds the texts collected by ReadTranslationTextElement; both the storage and
    // the translation are freed here unless the translation goes to the document.
    auto *storage = static_cast<GlyphTranStorage *>(bag);
    std::unique_ptr<qGlyphTranslation> translation(storage->translation);
    std::unique_ptr<StringProperty> owner(bag);
    // A translation puts a new text first: added from the last, the texts keep the file's
    // order, which is the order they were saved in.
    for (auto text = storage->texts.rbegin(); text != storage->texts.rend(); ++text)
        ReadTranslationText(text->get(), translation.get(), storage->document);
    if (const char *language = bag->Value("DefaultLang"))
        translation->SetCurrentText(FindLanguage(language));
    if (const char *position = bag->Value("TranPos")) {
        Reader reader(position);
        int x, y;
        if (reader.Int(x) && reader.Int(y))
            translation->SetPosition(x, y);
    }
    // Without a document, the translation is deleted on return.
    if (storage->document)
        storage->document->AddTranslation(translation.release());
}

std::list<StringProperty *> *WriteTranslationChildren(StringProperty *bag, const char *tag)
{
    auto *storage = dynamic_cast<GlyphTranStorage *>(bag);
    // Only the Translated tag has children, and only for a storage built by StoreTranslation,
    // which sets the context.
    if (!storage || !storage->translation || !storage->context || !tag
        || std::strcmp(tag, "Translated") != 0)
        return nullptr;
    // In the translation's own order, which the reader keeps; only texts of languages the
    // program knows, which are all it can read back.
    const std::vector<Norvane::Language *> &known = storage->context->languages;
    auto *list = new std::list<StringProperty *>;
    for (TranslationText *text = storage->translation->Texts(); text; text = text->next) {
        // The translation's texts form a linked list read from the head, which is the order the
        // reader restores.
        if (text->language && std::find(known.begin(), known.end(), text->language) != known.end())
            list->push_back(StoreTranslationText(text, *storage->context));
    }
    return list;
}

StringProperty *CreateTranslationTextElement(StringProperty *)
{
    // The bag only collects the text's attributes; ReadTranslationElement reads it once the whole
    // translation is in.
    return new GlyphMeaningStorage;
}

void ReadTranslationTextElement(StringProperty *bag, StringProperty *parent)
{
    std::unique_ptr<StringProperty> storage(bag);
    // The text waits in its translation's storage; when the parent is not a translation storage it
    // is freed here.
    if (auto *owner = dynamic_cast<GlyphTranStorage *>(parent); owner && owner->translation)
        owner->texts.push_back(std::move(storage));
}

// ---- image areas ----------------------------------------------------------------------

StringProperty *CreateImageAreaElement(StringProperty *parent)
{
    auto *storage = new ImageAreaStorage;
    // Null when the parent is not a GlyphDocument; ReadImageAreaElement then drops the area.
    storage->document = dynamic_cast<GlyphDocument *>(parent);
    return storage;
}

void ReadImageAreaElement(StringProperty *bag, StringProperty *)
{
    // The storage is freed on every return; the area is kept only when AddImageArea receives it.
    std::unique_ptr<ImageAreaStorage> storage(static_cast<ImageAreaStorage *>(bag));
    GlyphDocument *document = storage->document;
    Project *project = document ? document->GetProject() : nullptr;
    const char *cell = bag->Value("SPRITE_AREA");
    const char *area = bag->Value("AREA");
    // An area needs a project for the sheet, a cell and an outline; without any of them it is
    // dropped.
    if (!project || !cell || !area)
        return;
    Reader reader(cell);
    int x, y, w, h;
    // All four cell numbers must read, or the area is dropped.
    if (!(reader.Int(x) && reader.Int(y) && reader.Int(w) && reader.Int(h)))
        return;
    std::unique_ptr<GlyphPoint, void (*)(GlyphPoint *)> outline(ModelUtil::ParsePoints(area),
                                                                ModelUtil::FreePoints);
    // The picture covers part of the page: neither it nor its outline reaches beyond a
    // page of known size.
    // An image's page is its picture; any other document is asked only for the size it
    // stored, never to open its file while the project is read.
    const QSize page
        = document->IsA("image") ? document->GetSize(-1) : document->GlyphDocument::GetSize(-1);
    // A page of unknown size, zero in either direction, skips both checks; the cell still has to
    // lie inside the sheet through SheetCell.
    if (page.width() > 0 && page.height() > 0) {
        if (w > page.width() || h > page.height())
            return;
        for (const GlyphPoint *p = outline.get(); p; p = p->next) {
            // A single outline point beyond the page drops the whole area.
            if (p->x > unsigned(page.width()) || p->y > unsigned(page.height()))
                return;
        }
    }
    // A null picture means the cell lies outside the sheet or the read has used up its pixel
    // budget.
    const QImage picture = project->SheetCell(x, y, w, h);
    if (picture.isNull())
        return;
    // The outline is passed in before it is freed on return.
    document->AddImageArea(new qImageArea(outline.get(), 0, 0, QPixmap::fromImage(picture)));
}

// ---- registration ---------------------------------------------------------------------

int RegisterProjectElements(DBProvider *provider)
{
    // A missing provider gives 0x10000 and registers nothing.
    if (!provider)
        return 0x10000;
    struct Row
    {
        // The parent element's tag, with the child tag it takes, then the child's create, read and
        // write callbacks; a null write callback means the element has no children to write.
        const char *parent;
        const char *tag;
        DBProvider::CreateCallback create;
        DBProvider::ReadCallback read;
        DBProvider::WriteCallback write;
    };
    // Documents and their children are registered twice, once below GlyphImage and once below
    // GlyphPdf, with the same callbacks.
    const Row rows[] = {
        {"XMLProvider", Project::ElementTag, Project::CreateProjectElement,
         Project::ReadProjectElement, Project::WriteProjectChildren},
        {Project::ElementTag, "GlyphImage", CreateImageElement, ReadDocumentElement,
         WriteDocumentChildren},
        {Project::ElementTag, "GlyphPdf", CreatePdfElement, ReadDocumentElement,
         WriteDocumentChildren},
        {"GlyphImage", "Glyph", CreateGlyphElement, ReadGlyphElement, nullptr},
        {"GlyphPdf", "Glyph", CreateGlyphElement, ReadGlyphElement, nullptr},
        {"GlyphImage", "GlyphWord", CreateGlyphWordElement, ReadGlyphWordElement,
         WriteGlyphWordChildren},
        {"GlyphPdf", "GlyphWord", CreateGlyphWordElement, ReadGlyphWordElement,
         WriteGlyphWordChildren},
        {"GlyphWord", "Translated", CreateWordMeaningElement, ReadWordMeaningElement, nullptr},
        {"Translated", "CDATA", nullptr, nullptr, nullptr},
        {"GlyphImage", "Translation", CreateTranslationElement, ReadTranslationElement,
         WriteTranslationChildren},
        {"GlyphPdf", "Translation", CreateTranslationElement, ReadTranslationElement,
         WriteTranslationChildren},
        {"Translation", "Translated", CreateTranslationTextElement, ReadTranslationTextElement,
         nullptr},
        {"Translated", "CDATA", nullptr, nullptr, nullptr},
        {"GlyphImage", "ImageArea", CreateImageAreaElement, ReadImageAreaElement, nullptr},
        {"GlyphPdf", "ImageArea", CreateImageAreaElement, ReadImageAreaElement, nullptr},
    };
    int result = 0;
    // Every row is registered even after one fails; the failures' codes are OR-ed into the result.
    for (const Row &row : rows)
        result |= provider->Register(row.parent, row.tag, row.create, row.read, row.write);
    return result;
}
