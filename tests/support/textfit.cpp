#include "textfit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

#include <cmath>

namespace {

// The face each family the windows name comes out as: the embedded fonts under their own
// names, Arial through its metric-compatible stand-in, everything else (the system default,
// "MS Shell Dlg 2") as DejaVu Sans.
QString ExpectedFamily(const QString &asked)
{
    if (asked == QLatin1String("Open Sans"))
        return QStringLiteral("Open Sans");
    if (asked == QLatin1String("Shadows Into Light"))
        return QStringLiteral("Comic Neue");
    if (asked == QLatin1String("Arial"))
        return QStringLiteral("Liberation Sans");
    return QStringLiteral("DejaVu Sans");
}

QString Name(const QWidget *widget)
{
    const QString name
        = widget->objectName().isEmpty() ? QStringLiteral("(unnamed)") : widget->objectName();
    return QStringLiteral("%1 (%2)").arg(name, QLatin1String(widget->metaObject()->className()));
}

QString Quoted(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

void CheckFont(const QWidget *widget, const QFont &font, const QString &text, QStringList &out)
{
    const QString got = QFontInfo(font).family();
    const QString want = ExpectedFamily(font.family());
    if (got != want)
        out << QStringLiteral("%1 %2: font \"%3\" came out as \"%4\", not \"%5\"")
                   .arg(Name(widget), Quoted(text), font.family(), got, want);
}

// A widget that holds its text is still cut off where a parent is smaller than it; what
// a scroll area holds may go past its viewport, since it can be scrolled into view.
void CheckInside(QWidget *widget, QWidget *window, const QString &text, QStringList &out)
{
    for (QWidget *parent = widget->parentWidget(); parent && widget != window;
         parent = parent->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea *>(parent->parentWidget())
            && static_cast<QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent)
            return;
        const QRect at(widget->mapTo(parent, QPoint(0, 0)), widget->size());
        if (!parent->rect().contains(at)) {
            out << QStringLiteral("%1 %2: reaches %3,%4 to %5,%6 in %7, which is %8 x %9")
                       .arg(Name(widget), Quoted(text))
                       .arg(at.left())
                       .arg(at.top())
                       .arg(at.right() + 1)
                       .arg(at.bottom() + 1)
                       .arg(Name(parent))
                       .arg(parent->width())
                       .arg(parent->height());
            return;
        }
        if (parent == window)
            return;
    }
}

void CheckLabel(QLabel *label, QStringList &out)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    CheckFont(label, label->font(), text, out);
    const QFontMetrics metrics(label->font());
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? metrics.horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const Qt::Alignment align = label->alignment();
    if (align & (Qt::AlignLeft | Qt::AlignRight))
        room.setWidth(room.width() - indent);
    if (align & (Qt::AlignTop | Qt::AlignBottom))
        room.setHeight(room.height() - indent);
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (label->wordWrap()) {
        const int height = label->heightForWidth(label->width());
        if (height > label->height())
            out << QStringLiteral("%1 %2: wraps to %3 px high, has %4")
                       .arg(Name(label), Quoted(text))
                       .arg(height)
                       .arg(label->height());
        const int longest = label->minimumSizeHint().width();
        if (longest > label->width())
            out << QStringLiteral("%1 %2: a word needs %3 px, has %4")
                       .arg(Name(label), Quoted(text))
                       .arg(longest)
                       .arg(label->width());
        return;
    }
    QSize need;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        need = QSize(int(std::ceil(document.idealWidth())),
                     int(std::ceil(document.size().height())));
    } else {
        need = metrics.boundingRect(QRect(0, 0, 100000, 100000), Qt::TextExpandTabs, text).size();
    }
    if (need.width() > room.width() || need.height() > room.height())
        out << QStringLiteral("%1 %2: needs %3 x %4 px, has %5 x %6")
                   .arg(Name(label), Quoted(text))
                   .arg(need.width())
                   .arg(need.height())
                   .arg(room.width())
                   .arg(room.height());
}

void CheckButton(QAbstractButton *button, QStringList &out)
{
    if (button->text().isEmpty())
        return;
    CheckFont(button, button->font(), button->text(), out);
    const QSize need = button->sizeHint();
    if (need.width() > button->width() || need.height() > button->height())
        out << QStringLiteral("%1 %2: needs %3 x %4 px, has %5 x %6")
                   .arg(Name(button), Quoted(button->text()))
                   .arg(need.width())
                   .arg(need.height())
                   .arg(button->width())
                   .arg(button->height());
}

// Reaches the tab bar's own measure of a tab, which it keeps protected.
struct TabBarAccess : QTabBar
{
    static QSize Hint(const QTabBar *bar, int index)
    {
        return (bar->*(&TabBarAccess::tabSizeHint))(index);
    }
};

void CheckTabs(QTabBar *bar, QStringList &out)
{
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = bar->tabText(i);
        if (text.trimmed().isEmpty())
            continue;
        CheckFont(bar, bar->font(), text, out);
        // A selected or hovered tab is drawn in bold, its text centred between the style's
        // tab spaces: the blanks around a title may be cut, its letters not.
        QSize need = TabBarAccess::Hint(bar, i);
        QFont bold = bar->font();
        bold.setBold(true);
        need.setWidth(qMax(need.width(), QFontMetrics(bold).horizontalAdvance(text.trimmed())
                                             + bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace,
                                                                         nullptr, bar)));
        const QRect has = bar->tabRect(i);
        if (need.width() > has.width() || need.height() > has.height())
            out << QStringLiteral("%1 tab %2: needs %3 x %4 px, has %5 x %6")
                       .arg(Name(bar), Quoted(text))
                       .arg(need.width())
                       .arg(need.height())
                       .arg(has.width())
                       .arg(has.height());
    }
}

// The text and icon of every item against the room its view gives it.
void CheckItems(QAbstractItemView *view, const QString &owner, QStringList &out)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QModelIndex root = view->rootIndex();
    auto *table = qobject_cast<QTableView *>(view);
    for (int row = 0; row < model->rowCount(root); ++row) {
        for (int column = 0; column < model->columnCount(root); ++column) {
            const QModelIndex index = model->index(row, column, root);
            const QVariant value = index.data(Qt::DisplayRole);
            if (value.type() != QVariant::String || value.toString().isEmpty())
                continue;
            CheckFont(view, view->font(), value.toString(), out);
            const int room = table ? table->columnWidth(column) : view->viewport()->width();
            const int need = view->sizeHintForIndex(index).width();
            if (need > room)
                out << QStringLiteral("%1 item %2: needs %3 px, has %4")
                           .arg(owner, Quoted(value.toString()))
                           .arg(need)
                           .arg(room);
        }
    }
}

// A paint device that remembers where pictures are drawn and from what part of which
// picture, clipping aside, so a picture drawn past its cell shows even where the view
// would cut it off.
struct DrawnPicture
{
    QRectF target;
    QSizeF source;
};

class PictureEngine : public QPaintEngine
{
public:
    PictureEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform = state.transform();
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &sr) override
    {
        drawn.push_back({transform.mapRect(r), sr.size()});
    }
    void drawImage(const QRectF &r, const QImage &, const QRectF &sr,
                   Qt::ImageConversionFlags) override
    {
        drawn.push_back({transform.mapRect(r), sr.size()});
    }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawTextItem(const QPointF &, const QTextItem &) override {}
    Type type() const override { return QPaintEngine::User; }

    QTransform transform;
    std::vector<DrawnPicture> drawn;
};

class PictureDevice : public QPaintDevice
{
public:
    explicit PictureDevice(QSize size)
        : size(size)
    {
    }
    ~PictureDevice() override = default;
    QPaintEngine *paintEngine() const override { return &engine; }
    mutable PictureEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size.width();
        case PdmHeight:
            return size.height();
        case PdmWidthMM:
            return size.width() * 254 / 960;
        case PdmHeightMM:
            return size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size;
};

// Every picture the view's delegates draw must lie inside the cell it belongs to, at the
// proportions of the picture it was taken from.
void CheckPictures(QAbstractItemView *view, QStringList &out)
{
    QWidget *viewport = view->viewport();
    PictureDevice device(viewport->size());
    {
        QPainter painter(&device);
        viewport->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    for (const DrawnPicture &picture : device.engine.drawn) {
        const QModelIndex index = view->indexAt(picture.target.center().toPoint());
        if (!index.isValid())
            continue;
        const QRectF cell = view->visualRect(index);
        const QRectF &to = picture.target;
        const bool inside = cell.adjusted(-0.5, -0.5, 0.5, 0.5).contains(to);
        // Within a pixel of the source's proportions in either direction is not squashed.
        const QSizeF &from = picture.source;
        const bool even
            = from.isEmpty()
              || std::abs(to.width() * from.height() / from.width() - to.height()) <= 1.0
              || std::abs(to.height() * from.width() / from.height() - to.width()) <= 1.0;
        if (!inside || !even)
            out << QStringLiteral("%1 picture of row %2, column %3: a %4 x %5 picture drawn at "
                                  "%6 x %7 px in a %8 x %9 cell at %10,%11 (drawn at %12,%13)")
                       .arg(Name(view))
                       .arg(index.row())
                       .arg(index.column())
                       .arg(picture.source.width())
                       .arg(picture.source.height())
                       .arg(to.width())
                       .arg(to.height())
                       .arg(cell.width())
                       .arg(cell.height())
                       .arg(cell.x())
                       .arg(cell.y())
                       .arg(to.x())
                       .arg(to.y());
    }
}

void CheckCombo(QComboBox *combo, QStringList &out)
{
    const QString name = Name(combo);
    if (QLineEdit *edit = combo->lineEdit()) {
        const QString text = edit->text();
        if (!text.isEmpty()) {
            CheckFont(combo, edit->font(), text, out);
            // The line edit keeps two pixels free on either side of its text.
            const QMargins margins = edit->textMargins();
            const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
            const int need = QFontMetrics(edit->font()).horizontalAdvance(text);
            if (need > room)
                out << QStringLiteral("%1 shows %2: needs %3 px, has %4")
                           .arg(name, Quoted(text))
                           .arg(need)
                           .arg(room);
        }
    }
    if (combo->count() == 0)
        return;
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    if (!QTest::qWaitForWindowExposed(view->window()))
        out << QStringLiteral("%1: its list does not open").arg(name);
    CheckItems(view, name + QStringLiteral(" list"), out);
    combo->hidePopup();
}

} // namespace

namespace TextFit {

QStringList AddEmbeddedFonts()
{
    QStringList failed;
    for (const char *file : {":/scripts/OpenSans-Regular.ttf", ":/scripts/ShadowsIntoLight.ttf"}) {
        if (QFontDatabase::addApplicationFont(QLatin1String(file)) < 0)
            failed << QStringLiteral("the embedded font %1 cannot be added").arg(file);
    }
    return failed;
}

QStringList MissingFonts()
{
    static const struct
    {
        const char *family;
        const char *package;
    } needed[] = {{"Open Sans", "fonts-open-sans"},
                  {"Comic Neue", "fonts-comic-neue"},
                  {"Liberation Sans", "fonts-liberation2"},
                  {"DejaVu Sans", "fonts-dejavu-core"}};
    const QStringList families = QFontDatabase().families();
    QStringList missing;
    for (const auto &font : needed) {
        if (!families.contains(QLatin1String(font.family)))
            missing << QStringLiteral("font \"%1\" is missing (Debian package %2)")
                           .arg(font.family, font.package);
    }
    return missing;
}

QString Report(const QStringList &problems)
{
    // Logged one a line: a failure message alone would be cut short.
    for (const QString &line : problems)
        qWarning("cut off: %s", qPrintable(line));
    return problems.isEmpty()
               ? QString()
               : QStringLiteral("texts or pictures cut off, the first: %1").arg(problems.first());
}

QStringList Problems(QWidget *window)
{
    QStringList out;
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            CheckLabel(label, out);
            if (!label->text().isEmpty())
                CheckInside(label, window, label->text(), out);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            CheckButton(button, out);
            if (!button->text().isEmpty())
                CheckInside(button, window, button->text(), out);
        } else if (auto *bar = qobject_cast<QTabBar *>(widget))
            CheckTabs(bar, out);
        else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            CheckCombo(combo, out);
            CheckInside(combo, window, combo->currentText(), out);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            CheckItems(view, Name(view), out);
            CheckPictures(view, out);
        }
    }
    return out;
}

} // namespace TextFit
