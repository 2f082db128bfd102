/*
 * Shows one language's text of a translation in a rich-text box and writes the box's text, look
 * and linked spans back to it. ShowText rebuilds the document from the stored UTF-8 bytes and link
 * list, tagging each linked span's character format with its word's pointer. PlainText walks the
 * document's fragments back into stored text and byte-offset spans. CommitText compares that
 * result with what is stored and writes only when something differs. Font, colour, paste and link
 * changes commit first and then re-show, so the document is rebuilt from the model after each of
 * them.
 */
#include "gtranslationedit.h"

#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "styleregistry.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

namespace {

// The word a linked span belongs to, kept in the span's character format.
constexpr int LinkTargetProperty = QTextFormat::UserProperty + 1;

// A byte is a UTF-8 continuation byte when its top two bits are 10. Index 0 and any index at or
// past the end never count, which stops both snapping loops at the ends of the text.
bool IsContinuation(const QByteArray &bytes, int at)
{
    return at > 0 && at < bytes.size() && (uchar(bytes.at(at)) & 0xC0) == 0x80;
}

// Moves an offset back to the first byte of the character it falls in. For example, if "é" is
// stored as bytes 0 and 1, offset 1 becomes 0.
int SnapDown(const QByteArray &bytes, int at)
{
    while (IsContinuation(bytes, at))
        --at;
    return at;
}

// Moves an offset forward past the rest of a character it cuts, so offset 1 into "é" becomes 2.
// The result is at most bytes.size(), since IsContinuation is false there.
int SnapUp(const QByteArray &bytes, int at)
{
    while (IsContinuation(bytes, at))
        ++at;
    return at;
}

// The document's text uses U+2029 and U+2028 for breaks. Mapping both to "\n" keeps the length in
// QChars unchanged, so a document position still indexes the same character of the stored form.
QString StoredForm(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

// Rich text is refused, so only the formats this class sets ever enter the document.
GTranslationEdit::GTranslationEdit(QWidget *parent)
    : QTextEdit(parent)
{
    const GTranslationItemProp style
        = qvariant_cast<GTranslationItemProp>(StyleRegistry::Get(StyleKey::gTranslationSettings));
    SetTextFormat(style.font, style.color);

    // Transparent base and window brushes let the box draw over whatever lies behind it.
    QPalette look = palette();
    look.setBrush(QPalette::All, QPalette::Base, QBrush(Qt::transparent));
    look.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::transparent));
    look.setBrush(QPalette::All, QPalette::Text, QBrush(Qt::black));
    setPalette(look);
    // Without wrapping, each stored line stays on one line, so TextSize measures the text's
    // natural width.
    setLineWrapMode(QTextEdit::NoWrap);
    setAcceptRichText(false);
}

// Both formats are rebuilt from scratch, so no property of an earlier look survives. The link
// format is the plain look plus the dashed underline and the anchor flag. Text already in the
// document keeps its old formats until ShowText rebuilds it.
void GTranslationEdit::SetTextFormat(const QFont &font, const QColor &colour)
{
    plainFormat = QTextCharFormat();
    plainFormat.setFont(font);
    plainFormat.setForeground(QBrush(colour));

    linkFormat = QTextCharFormat();
    linkFormat.setFont(font);
    linkFormat.setForeground(QBrush(colour));
    linkFormat.setUnderlineColor(Qt::blue);
    linkFormat.setUnderlineStyle(QTextCharFormat::DashUnderline);
    linkFormat.setAnchor(true);

    setCurrentCharFormat(plainFormat);
}

// CurrentFont and CurrentColor read the plain format, which is the look that CommitText stores.
QFont GTranslationEdit::CurrentFont() const
{
    return plainFormat.font();
}

QColor GTranslationEdit::CurrentColor() const
{
    return plainFormat.foreground().color();
}

// The word pointer is kept as an integer property, so spans with different targets have different
// formats and stay separate fragments. A null target stores 0, and PlainText reads that back as no
// link.
QTextCharFormat GTranslationEdit::LinkFormat(qGlyphWord *target) const
{
    QTextCharFormat format = linkFormat;
    format.setProperty(LinkTargetProperty, qulonglong(quintptr(target)));
    return format;
}

// The old text is committed only when an old translation and language were both shown and either
// one changes. Re-showing the same pair drops whatever was typed and reloads the model's text.
// lookChosen resets on a change so that a chosen look does not carry over to another text.
void GTranslationEdit::ShowText(qGlyphTranslation *newTranslation, Norvane::Language *newLanguage)
{
    if (translation && language && (newLanguage != language || newTranslation != translation))
        CommitText();

    clear();
    if (newTranslation != translation || newLanguage != language)
        lookChosen = false;
    translation = newTranslation;
    language = newLanguage;
    if (!translation)
        return;
    TranslationText *text = translation->GetText(newLanguage);
    if (!text)
        return;
    // The stored text's own language replaces the requested one. A null request (the current text)
    // therefore leaves the box bound to a real language that CommitText can write to.
    language = text->language;
    // A pixelSize of 0 marks a text stored without a look of its own, and the box then keeps the
    // format it already has.
    if (text->pixelSize != 0)
        SetTextFormat(TextFont(text), TextColor(text));

    const QByteArray bytes
        = text->text && text->length > 0 ? QByteArray(text->text, text->length) : QByteArray();
    QTextCursor cursor(document());
    int done = 0;
    // Links are taken in list order. Start is raised to done, so an overlapping span keeps only
    // its part not yet shown, and a span that is wholly covered is skipped. For example, links
    // [0,4) and [2,6) on "abcdefgh" show [0,4) linked, then [4,6) linked to the second word, then
    // "gh" plain.
    for (const TranslationLink *link = text->links; link; link = link->next) {
        // Stored spans may lie beyond a text that was replaced, or cut a character in two.
        int start = SnapDown(bytes, std::clamp(link->start, 0, int(bytes.size())));
        const int end = SnapUp(bytes, std::clamp(link->end, 0, int(bytes.size())));
        start = std::max(start, done);
        if (end <= start)
            continue;
        if (start > done)
            cursor.insertText(QString::fromUtf8(bytes.mid(done, start - done)), plainFormat);
        cursor.insertText(QString::fromUtf8(bytes.mid(start, end - start)),
                          LinkFormat(dynamic_cast<qGlyphWord *>(link->target)));
        done = end;
    }
    if (done < bytes.size())
        cursor.insertText(QString::fromUtf8(bytes.mid(done)), plainFormat);
    // Resetting the current format after loading makes typing that follows plain, rather than
    // continuing the format of the last inserted span.
    setCurrentCharFormat(plainFormat);

    // The stored box size only grows: a stored width or height larger than the measured text is
    // kept.
    const QSize size = TextSize();
    text->boxWidth = std::max(text->boxWidth, unsigned(std::max(size.width(), 0)));
    text->boxHeight = std::max(text->boxHeight, unsigned(std::max(size.height(), 0)));
}

// Pointers left in formats after their word was unlinked are filtered out by the targets set. A
// null spans argument skips the lookup and only builds the text.
QString GTranslationEdit::PlainText(std::vector<Span> *spans) const
{
    std::set<qGlyphWord *> targets;
    if (spans && translation && language) {
        if (const TranslationText *stored = translation->GetText(language)) {
            for (const TranslationLink *link = stored->links; link; link = link->next) {
                if (auto *word = dynamic_cast<qGlyphWord *>(link->target))
                    targets.insert(word);
            }
        }
    }
    QString text;
    int bytes = 0;
    // Blocks are joined by one "\n", counted as one byte. An empty document gives "" and no spans.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block != document()->begin()) {
            text += QLatin1Char('\n');
            ++bytes;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString piece = StoredForm(fragment.text());
            const int length = piece.toUtf8().size();
            // A fragment without the property reads as 0, which becomes a null target and is never
            // reported as a span.
            auto *target = reinterpret_cast<qGlyphWord *>(
                quintptr(fragment.charFormat().property(LinkTargetProperty).toULongLong()));
            // Fragments of the same word that meet are merged. For example, "ab" then "cd", both
            // linked to W but split by an edit, give {0,2,W} and then extend it to {0,4,W}.
            if (spans && target && targets.count(target)) {
                if (!spans->empty() && spans->back().target == target && spans->back().end == bytes)
                    spans->back().end += length;
                else
                    spans->push_back({bytes, bytes + length, target});
            }
            text += piece;
            bytes += length;
        }
    }
    return text;
}

// Counts the UTF-8 bytes of the stored form up to a document position. For example, position 1
// after "é" gives 2. The whole text is rebuilt on each call.
int GTranslationEdit::ByteOffset(int position) const
{
    return PlainText(nullptr).left(position).toUtf8().size();
}

namespace {

// Whether the stored text already holds what the box shows: its bytes, look and linked spans.
bool SameText(const TranslationText *stored, const TranslationText &shown,
              const std::vector<std::pair<int, int>> &spans, bool lookChosen)
{
    // An empty text is no text: storing it would remove none.
    if (!stored)
        return shown.length == 0;
    // The bytes are compared first. The look is compared only under the condition that follows.
    if (stored->length != shown.length
        || (shown.length > 0 && std::memcmp(stored->text, shown.text, size_t(shown.length)) != 0))
        return false;
    // A text stored without a look shows in the default one, which is then no change unless
    // the person chose it.
    if ((stored->pixelSize != 0 || lookChosen)
        && (std::strncmp(stored->family, shown.family, sizeof shown.family) != 0
            || stored->pixelSize != shown.pixelSize || stored->colour != shown.colour
            || ((stored->fontFlags ^ shown.fontFlags) & FontLookFlags) != 0))
        return false;
    // Links and spans are compared pairwise in order, so a reordering or any extra entry on either
    // side counts as a change.
    size_t i = 0;
    for (const TranslationLink *link = stored->links; link; link = link->next, ++i) {
        if (i >= spans.size() || spans[i] != std::make_pair(link->start, link->end))
            return false;
    }
    return i == spans.size();
}

} // namespace

// A display-only box never writes. The record's text points into utf8, which lives until this
// method returns.
void GTranslationEdit::CommitText()
{
    if (displayOnly || !translation || !language)
        return;
    std::vector<Span> spans;
    QByteArray utf8 = PlainText(&spans).toUtf8();

    const TranslationText *stored = translation->GetText(language);
    TranslationText record{};
    record.language = language;
    record.text = utf8.data();
    record.length = utf8.size();
    record.links = reinterpret_cast<TranslationLink *>(-1);
    // The box shows no font flags but bold, italic and underline: the others stay as stored.
    record.fontFlags = stored ? stored->fontFlags & ~FontLookFlags : 0;
    // The font and colour come from the plain format, not from each fragment, because the box
    // gives the whole text one look.
    SetTextFont(&record, plainFormat.font());
    SetTextColor(&record, plainFormat.foreground().color());
    std::vector<std::pair<int, int>> shownSpans;
    for (const Span &span : spans)
        shownSpans.emplace_back(span.start, span.end);
    // Committing what is already stored changes nothing: only the person's edits count.
    if (SameText(stored, record, shownSpans, lookChosen))
        return;
    // The links are added one by one after the text is set, using byte offsets into the new text.
    translation->SetText(&record);

    for (const Span &span : spans) {
        TranslationLink link{span.target, language, span.start, span.end, nullptr};
        translation->AddLink(language, &link);
    }
}

// Commits before returning, so callers get the translation with the box's edits stored.
qGlyphTranslation *GTranslationEdit::CurrentTranslation()
{
    CommitText();
    return translation;
}

// Marking the look as chosen makes SameText compare it even against a text stored without one.
// Re-showing afterwards redraws the existing text in the new font, which SetTextFormat alone does
// not do.
void GTranslationEdit::ApplyFont(const QFont &font)
{
    lookChosen = true;
    SetTextFormat(font, CurrentColor());
    CommitText();
    ShowText(translation, language);
}

// Works like ApplyFont, but keeps the font and changes the colour.
void GTranslationEdit::ApplyColor(const QColor &colour)
{
    lookChosen = true;
    SetTextFormat(CurrentFont(), colour);
    CommitText();
    ShowText(translation, language);
}

QSize GTranslationEdit::TextSize()
{
    document()->adjustSize();
    const QSizeF size = document()->size();
    return QSize(int(std::floor(size.width() + 0.5)), int(std::floor(size.height() + 0.5)));
}

// A paste needs only a translation, while a link also needs a selection. Committing first makes
// the byte offsets refer to text the model holds. The method stops when the language has no stored
// text.
void GTranslationEdit::HandleAction(Action action)
{
    if (action.kind != ActionPasteWord && action.kind != ActionLinkWord)
        return;
    if (!translation)
        return;
    const QTextCursor caret = textCursor();
    if (action.kind == ActionLinkWord && !caret.hasSelection())
        return;
    CommitText();
    if (!language || !translation->GetText(language))
        return;

    // The caret is saved before ShowText clears the document, then restored clamped to the new
    // length. characterCount includes the final paragraph separator, hence the -1.
    const int anchor = caret.anchor();
    const int position = caret.position();
    TranslationLink link{};
    link.target = action.data.value<qGlyphWord *>();
    link.language = language;
    // A link passes the selection's byte range. A paste passes the caret's byte offset as its
    // start and 0 as its end.
    link.start = ByteOffset(caret.selectionStart());
    link.end = action.kind == ActionLinkWord ? ByteOffset(caret.selectionEnd()) : 0;
    translation->AddLink(language, &link);

    ShowText(translation, language);
    QTextCursor restored(document());
    const int last = document()->characterCount() - 1;
    restored.setPosition(std::clamp(anchor, 0, last));
    restored.setPosition(std::clamp(position, 0, last), QTextCursor::KeepAnchor);
    setTextCursor(restored);
}

// The click's byte offset is matched against spans with inclusive ends, so a click just after a
// span's last character still hits it. A word is reported only when it differs from the one
// reported last.
void GTranslationEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (!translation || !language || !translation->GetText(language))
        return;
    std::vector<Span> spans;
    const QString text = PlainText(&spans);
    const int at = text.left(textCursor().selectionStart()).toUtf8().size();
    // Spans come in byte order, so the loop stops once a span starts past the click. With spans
    // {0,3} and {5,8}, a click at byte 4 fails the first span and stops at the second, reporting
    // nothing.
    for (const Span &span : spans) {
        if (span.start > at)
            break;
        if (at <= span.end) {
            if (span.target != lastClicked) {
                lastClicked = span.target;
                Action clicked;
                clicked.kind = ActionWordSelected;
                clicked.sender = this;
                clicked.senderClass = SenderWidget;
                clicked.data = QVariant::fromValue(span.target);
                Q_EMIT RaiseAction(clicked);
            }
            return;
        }
    }
}

bool GTranslationEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

// Pasted and dropped text comes in as plain text only: no foreign links or formats.
void GTranslationEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    // The text is inserted with the caret's current character format.
    textCursor().insertText(source->text());
    ensureCursorVisible();
}
