#include "textfit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEngine>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QtMath>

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

void CheckFont(const QString &name, const QFont &font, const QString &text, QStringList &out)
{
    const QString got = QFontInfo(font).family();
    const QString want = ExpectedFamily(font.family());
    if (got != want)
        out << QStringLiteral("%1 %2: font \"%3\" came out as \"%4\", not \"%5\"")
                   .arg(name, Quoted(text), font.family(), got, want);
}

void CheckFont(const QWidget *widget, const QFont &font, const QString &text, QStringList &out)
{
    CheckFont(Name(widget), font, text, out);
}

QString Shown(const QWidget *widget, const QString &text)
{
    return text.isEmpty() ? Name(widget) : Name(widget) + QLatin1Char(' ') + Quoted(text);
}

// A widget that shows something (see Shows) is still cut off where a parent is smaller than
// it; what a scroll area holds may go past its viewport, since it can be scrolled into view
// (CheckSideways says when it may not).
void CheckInside(QWidget *widget, QWidget *window, const QString &text, QStringList &out)
{
    for (QWidget *parent = widget->parentWidget(); parent && widget != window;
         parent = parent->parentWidget()) {
        if (qobject_cast<QAbstractScrollArea *>(parent->parentWidget())
            && static_cast<QAbstractScrollArea *>(parent->parentWidget())->viewport() == parent)
            return;
        const QRect at(widget->mapTo(parent, QPoint(0, 0)), widget->size());
        if (!parent->rect().contains(at)) {
            out << QStringLiteral("%1: reaches %2,%3 to %4,%5 in %6, which is %7 x %8")
                       .arg(Shown(widget, text))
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

// The part of a tab bar its tabs show in: less the scroll buttons while they show.
QRect TabRoom(QTabBar *bar)
{
    QRect room = bar->rect();
    // The scroll buttons are tool buttons; a tab's close button lies inside its tab.
    for (QToolButton *button : bar->findChildren<QToolButton *>()) {
        if (!button->isVisible() || button->parentWidget() != bar)
            continue;
        const QRect at = button->geometry();
        if (at.center().x() > room.center().x())
            room.setRight(qMin(room.right(), at.left() - 1));
        else
            room.setLeft(qMax(room.left(), at.right() + 1));
    }
    return room;
}

void CheckTabs(QTabBar *bar, QStringList &out)
{
    const QRect room = TabRoom(bar);
    for (int i = 0; i < bar->count(); ++i) {
        const QString text = bar->tabText(i);
        const QString letters = text.trimmed();
        if (letters.isEmpty())
            continue;
        CheckFont(bar, bar->font(), text, out);
        // A selected or hovered tab is drawn in bold, its text centred between the style's
        // tab spaces: the blanks around a title may be cut, its letters not.
        QFont bold = bar->font();
        bold.setBold(true);
        const QFontMetrics normal(bar->font());
        const QFontMetrics heavy(bold);
        const int blanks = qMin(normal.horizontalAdvance(text) - normal.horizontalAdvance(letters),
                                heavy.horizontalAdvance(text) - heavy.horizontalAdvance(letters));
        const QSize hint = TabBarAccess::Hint(bar, i);
        QSize need(hint.width() - blanks, hint.height());
        need.setWidth(qMax(need.width(), heavy.horizontalAdvance(letters)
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
        // A bar too narrow for its tabs scrolls them: those out of its room are cut.
        if (!room.contains(has))
            out << QStringLiteral("%1 tab %2: lies at %3 to %4 px, the bar shows %5 to %6")
                       .arg(Name(bar), Quoted(text))
                       .arg(has.left())
                       .arg(has.right() + 1)
                       .arg(room.left())
                       .arg(room.right() + 1);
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

// Reach the widgets' own style options, which they keep protected.
struct LineEditAccess : QLineEdit
{
    static void Options(const QLineEdit *edit, QStyleOptionFrame *option)
    {
        (edit->*(&LineEditAccess::initStyleOption))(option);
    }
};

struct ComboAccess : QComboBox
{
    static void Options(const QComboBox *combo, QStyleOptionComboBox *option)
    {
        (combo->*(&ComboAccess::initStyleOption))(option);
    }
};

// The width a line edit draws its text in, as its paint event works it out: the style's
// contents rectangle less the text margins and two pixels on either side.
int LineRoom(const QLineEdit *edit)
{
    QStyleOptionFrame option;
    LineEditAccess::Options(edit, &option);
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    room.adjust(margins.left(), 0, -margins.right(), 0);
    return room.width() - 4;
}

// A line edit scrolls a text wider than its room (dropping its start or its end) and a
// cursor pixel more: either way a part of it is not shown.
int LineNeed(const QFont &font, const QString &text)
{
    return qRound(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

// What a line edit shows: its text (dots for a password), or the hint while it is empty.
void CheckLineEdit(QLineEdit *edit, QStringList &out)
{
    const bool hint = edit->text().isEmpty();
    const QString shown = hint ? edit->placeholderText() : edit->displayText();
    if (shown.isEmpty())
        return;
    CheckFont(edit, edit->font(), shown, out);
    const int room = LineRoom(edit);
    const int need = LineNeed(edit->font(), shown);
    if (need > room)
        out << QStringLiteral("%1 shows %2%3: needs %4 px, has %5")
                   .arg(Name(edit), Quoted(shown),
                        hint ? QStringLiteral(" (its hint)")
                        : edit->echoMode() == QLineEdit::Normal
                            ? QString()
                            : QStringLiteral(" for %1 characters").arg(edit->text().size()))
                   .arg(need)
                   .arg(room);
}

// The closed box shows its current entry, and any other once it is chosen: each must fit
// the edit field (an editable box's line edit scrolls it, another box clips it).
void CheckClosedCombo(QComboBox *combo, QStringList &out)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    if (!texts.contains(combo->currentText()))
        texts.prepend(combo->currentText());
    QFont font = combo->font();
    int room = 0;
    if (QLineEdit *edit = combo->lineEdit()) {
        font = edit->font();
        room = LineRoom(edit);
    } else {
        QStyleOptionComboBox option;
        ComboAccess::Options(combo, &option);
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        // The label keeps a pixel free on either side, and room for an icon.
        room = field.width() - 2;
        if (!combo->itemIcon(combo->currentIndex()).isNull())
            room -= combo->iconSize().width() + 4;
    }
    for (const QString &text : qAsConst(texts)) {
        if (text.isEmpty())
            continue;
        CheckFont(combo, font, text, out);
        const int need
            = combo->lineEdit() ? LineNeed(font, text) : QFontMetrics(font).horizontalAdvance(text);
        if (need > room)
            out << QStringLiteral("%1 closed shows %2%3: needs %4 px, has %5")
                       .arg(Name(combo), Quoted(text),
                            text == combo->currentText() ? QString()
                                                         : QStringLiteral(" once chosen"))
                       .arg(need)
                       .arg(room);
    }
}

void CheckCombo(QComboBox *combo, QStringList &out)
{
    const QString name = Name(combo);
    CheckClosedCombo(combo, out);
    if (combo->count() == 0)
        return;
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // A box shown through a graphics proxy opens its list in the scene, not as a window.
    if (!QTest::qWaitFor([view] { return view->isVisible(); }, 5000)
        || (!combo->graphicsProxyWidget() && !combo->window()->graphicsProxyWidget()
            && !QTest::qWaitForWindowExposed(view->window())))
        out << QStringLiteral("%1: its list does not open").arg(name);
    QCoreApplication::processEvents();
    CheckItems(view, name + QStringLiteral(" list"), out);
    combo->hidePopup();
}

// A scroll area whose content is wider than its viewport shows it only after a sideways
// scroll, and not at all where its scroll bar is off. A graphics view's scene holds items
// resting out of sight on purpose: what it shows is measured item by item instead.
void CheckSideways(QAbstractScrollArea *area, QStringList &out)
{
    const QScrollBar *bar = area->horizontalScrollBar();
    // Tables and trees scroll a column at a time: their headers give the width in pixels.
    int wide = area->viewport()->width() + bar->maximum() - bar->minimum();
    if (auto *table = qobject_cast<QTableView *>(area))
        wide = table->horizontalHeader()->length();
    else if (auto *tree = qobject_cast<QTreeView *>(area))
        wide = tree->header()->length();
    else if (auto *view = qobject_cast<QAbstractItemView *>(area);
             view && view->horizontalScrollMode() == QAbstractItemView::ScrollPerItem
             && bar->maximum() > bar->minimum())
        wide = area->viewport()->width() + 1; // some items further on: a pixel at least
    const int over = wide - area->viewport()->width();
    if (over > 0)
        out << QStringLiteral("%1: its content is %2 px wider than its %3 px view")
                   .arg(Name(area))
                   .arg(over)
                   .arg(area->viewport()->width());
}

// The widgets that show something of their own: a plain container may reach past its
// parent where it holds nothing.
bool Shows(const QWidget *widget)
{
    return qobject_cast<const QLabel *>(widget) || qobject_cast<const QAbstractButton *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QTabBar *>(widget)
           || qobject_cast<const QGroupBox *>(widget)
           || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QAbstractSlider *>(widget)
           || qobject_cast<const QProgressBar *>(widget)
           || (qobject_cast<const QLineEdit *>(widget)
               && !qobject_cast<const QComboBox *>(widget->parentWidget()))
           || (qobject_cast<const QAbstractScrollArea *>(widget)
               && !qobject_cast<const QGraphicsView *>(widget));
}

QString TextOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->displayText();
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    return QString();
}

// The part of a widget the window shows: its rectangle cut by every parent up to the
// window (a scroll area's viewport ends the walk, its content scrolls).
QRect ClipRect(QWidget *widget, QWidget *window)
{
    QRect clip = widget->rect();
    for (QWidget *parent = widget->parentWidget(); parent && widget != window;
         parent = parent->parentWidget()) {
        clip &= QRect(widget->mapFrom(parent, QPoint(0, 0)), parent->size());
        auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
        if (parent == window || (area && area->viewport() == parent))
            break;
    }
    return clip;
}

// The part of a view's scene a person can bring into sight: the part of its viewport the
// window shows, stretched as far as each scroll bar that is not switched off still goes.
QRectF Reach(QGraphicsView *view, QWidget *window)
{
    QRectF reach = ClipRect(view->viewport(), window);
    const QScrollBar *h = view->horizontalScrollBar();
    const QScrollBar *v = view->verticalScrollBar();
    if (view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        reach.adjust(h->minimum() - h->value(), 0, h->maximum() - h->value(), 0);
    if (view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        reach.adjust(0, v->minimum() - v->value(), 0, v->maximum() - v->value());
    // Half a pixel of rounding either way.
    return reach.adjusted(-0.5, -0.5, 0.5, 0.5);
}

QString Where(const QRectF &at, const QGraphicsView *view, const QRectF &reach)
{
    return QStringLiteral("reaches %1,%2 to %3,%4 in the viewport of %5, which shows %6,%7 to "
                          "%8,%9")
        .arg(qFloor(at.left()))
        .arg(qFloor(at.top()))
        .arg(qCeil(at.right()))
        .arg(qCeil(at.bottom()))
        .arg(Name(view))
        .arg(qCeil(reach.left()))
        .arg(qCeil(reach.top()))
        .arg(qFloor(reach.right()))
        .arg(qFloor(reach.bottom()));
}

// Each widget a proxy shows must lie where the view can show it.
void CheckInView(QWidget *root, QGraphicsProxyWidget *proxy, QGraphicsView *view,
                 const QRectF &reach, QStringList &out)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    const QTransform toView = proxy->sceneTransform() * view->viewportTransform();
    for (QWidget *widget : qAsConst(widgets)) {
        if (!widget->isVisible() || (widget != root && widget->isWindow()) || !Shows(widget))
            continue;
        const QRectF at = toView.mapRect(proxy->subWidgetRect(widget));
        if (!reach.contains(at))
            out << QStringLiteral("%1, shown through a proxy: %2")
                       .arg(Shown(widget, TextOf(widget)), Where(at, view, reach));
    }
}

// The visible widgets a layout places, with those of the layouts nested in it.
void LaidOut(QLayout *layout, QList<QWidget *> &widgets)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QWidget *widget = item->widget()) {
            if (widget->isVisible())
                widgets << widget;
        } else if (QLayout *inner = item->layout()) {
            LaidOut(inner, widgets);
        }
    }
}

// The widgets one layout places never lie over each other: a layout given less room than it
// needs (a wrapped text's height is left out of a window's minimum) squeezes them together,
// and one hides part of another though each holds its text.
void CheckOverlaps(QWidget *widget, QStringList &out)
{
    QLayout *layout = widget->layout();
    if (!layout)
        return;
    QList<QWidget *> widgets;
    LaidOut(layout, widgets);
    for (int i = 0; i < widgets.size(); ++i) {
        for (int j = i + 1; j < widgets.size(); ++j) {
            const QRect both = widgets[i]->geometry() & widgets[j]->geometry();
            if (!both.isEmpty())
                out << QStringLiteral("%1 and %2 lie over each other in %3: %4 x %5 px at %6,%7")
                           .arg(Name(widgets[i]), Name(widgets[j]), Name(widget))
                           .arg(both.width())
                           .arg(both.height())
                           .arg(both.left())
                           .arg(both.top());
        }
    }
}

void CheckTree(QWidget *root, QStringList &out);

// What a view's scene shows: the widgets of its proxies, whole and where the view shows
// them, and its plain text items (the side bar's titles and project name).
void CheckScene(QGraphicsView *view, QWidget *window, QStringList &out)
{
    QGraphicsScene *scene = view->scene();
    if (!scene)
        return;
    const QRectF reach = Reach(view, window);
    const QList<QGraphicsItem *> items = scene->items();
    for (QGraphicsItem *item : items) {
        if (!item->isVisible() || item->effectiveOpacity() <= 0.0)
            continue;
        if (auto *proxy = qobject_cast<QGraphicsProxyWidget *>(item->toGraphicsObject())) {
            QWidget *widget = proxy->widget();
            if (!widget || !widget->isVisible())
                continue;
            CheckTree(widget, out);
            CheckInView(widget, proxy, view, reach, out);
        } else if (auto *text = dynamic_cast<QGraphicsSimpleTextItem *>(item)) {
            if (text->text().trimmed().isEmpty())
                continue;
            const QString name = QStringLiteral("scene text in %1").arg(Name(view));
            CheckFont(name, text->font(), text->text(), out);
            const QRectF at = view->viewportTransform().mapRect(text->sceneBoundingRect());
            if (!reach.contains(at))
                out << QStringLiteral("%1 %2: %3")
                           .arg(name, Quoted(text->text()), Where(at, view, reach));
        }
    }
}

void CheckTree(QWidget *root, QStringList &out)
{
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : qAsConst(widgets)) {
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
            continue;
        // A window of its own (an open list, a tool tip) is not part of this one.
        if (widget != root && widget->isWindow())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            CheckLabel(label, out);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            CheckButton(button, out);
        } else if (auto *bar = qobject_cast<QTabBar *>(widget)) {
            CheckTabs(bar, out);
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            CheckCombo(combo, out);
        } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // An editable box's line edit is measured with the box.
            if (!qobject_cast<QComboBox *>(edit->parentWidget()))
                CheckLineEdit(edit, out);
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            CheckItems(view, Name(view), out);
            CheckPictures(view, out);
        }
        if (auto *view = qobject_cast<QGraphicsView *>(widget))
            CheckScene(view, root, out);
        else if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
            CheckSideways(area, out);
        if (widget != root && Shows(widget))
            CheckInside(widget, root, TextOf(widget), out);
        CheckOverlaps(widget, out);
    }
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
    CheckTree(window, out);
    return out;
}

} // namespace TextFit
