/*
 * Builds the side bar: a background, buttons with their hover and title balloons, and per-button
 * panels wrapped in dialog items, each tracked by a ButtonDialog record. Buttons report toggles
 * through RaiseAction into HandleAction, which picks where an opening panel slides from and closes
 * panels from the bottom when it does not fit. Relayout then sorts the records by target y and
 * packs the open panels down from the bottom of the button area, using stackCursor. SetBackground
 * or SetBackgroundImage comes first: it sets buttonArea, column and stackCursor, which every later
 * Add call places things by.
 */
#include "gbuttonview.h"

#include "gbuttonitem.h"
#include "gcolorimageitem.h"
#include "gdialogitem.h"
#include "ghidebuttonview.h"
#include "gimagebuttonitem.h"
#include "gimageitem.h"
#include "ginfoitem.h"
#include "results.h"
#include "stylekeys.h"
#include "styleregistry.h"

#include <QFontMetrics>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QLayout>
#include <QPixmap>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

namespace {

// Takes a copy of the style the registry holds under key, so callers change only their copy.
template<class T> T Registered(const char *key)
{
    return qvariant_cast<T>(StyleRegistry::Get(key));
}

// Wraps one value in a fresh bag under key and returns the item's ApplySettings result.
template<class T> bool Apply(GGraphicsItem *item, const char *key, const T &value)
{
    StyleBag bag;
    bag.Set(key, QVariant::fromValue(value));
    return item->ApplySettings(&bag);
}

// The toggle message sent to buttons and balloons; data carries the wanted open state.
Action Toggle(bool open)
{
    Action action;
    action.kind = ActionButtonToggled;
    action.data = open;
    return action;
}

} // namespace

GButtonView::GButtonView(QWidget *parent)
    : GGraphicsView(parent)
{
    setDragMode(QGraphicsView::NoDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scene coordinates match the widget's pixels; resizeEvent keeps them that way.
    setSceneRect(0, 0, width(), height());
}

GButtonView::~GButtonView()
{
    // The panels go with the bar (and before the event bus they unsubscribe from).
    for (ButtonDialog *bd : qAsConst(records)) {
        // Dialog items go with their records here; scene()->clear() then removes what is left in
        // the scene.
        delete bd->dialogItem;
        delete bd;
    }
    records.clear();
    delete projectBalloon;
    if (scene())
        scene()->clear();
}

QFont GButtonView::ProjectFont()
{
    QFont font(QStringLiteral("Shadows Into Light"), 14, 75);
    font.setItalic(false);
    return font;
}

int GButtonView::ProjectLineHeight() const
{
    // The line height of the project font plus a 10 px margin, using the balloon's own font once
    // it exists.
    return QFontMetrics(projectBalloon ? projectBalloon->font() : ProjectFont()).height() + 10;
}

int GButtonView::SetBackground(const QColor &top, const QColor &middle, const QColor &bottom,
                               QPointF position, int width, int height)
{
    delete background;
    background = new GColorImageItem(this, position);
    backgroundStyle = Registered<GColorImageItemProp>(StyleKey::gColorImageSettings);
    backgroundStyle.size = QSize(width, height);
    backgroundStyle.start = QPointF(0, 0);
    backgroundStyle.finalStop = QPointF(0, height);
    backgroundStyle.color1 = top;
    backgroundStyle.color2 = middle;
    backgroundStyle.color3 = bottom;
    Apply(background, StyleKey::gColorImageSettings, backgroundStyle);
    // Button identifiers restart from 0 with each new background.
    buttonCount = 0;
    buttonArea = QRectF(position.x(), position.y(), width, height);
    // Panels stack from the bottom of the button area, 5 px in: with height 300 the first slot and
    // the stack cursor are both (5, 300).
    column = stackCursor = QPointF(5, height);
    // Title balloons start 20 px right of the area's left edge and 35 px above its bottom; each
    // AddButton with a panel moves this point right.
    balloonAnchor = QPointF(position.x() + 20, height + position.y() - 35);
    return 0;
}

int GButtonView::SetBackgroundImage(const QString &path, const QPointF *position,
                                    const QSizeF *size)
{
    QPixmap picture;
    // Returns before touching the bar, so a failed load leaves the previous picture and areas as
    // they were.
    if (!picture.load(path))
        return ResultPictureNotLoaded;
    setMinimumSize(picture.width() + 20, picture.height());
    buttonCount = 0;
    // Without a position the picture hangs from the top-right: a 400 px wide view and a 120 px
    // picture put it at (280, 0).
    const QPointF at = position ? *position : QPointF(width() - picture.width(), 0);
    const QSizeF area = size ? *size : QSizeF(picture.size());
    buttonArea = QRectF(at, area);
    delete backgroundImage;
    backgroundImage = new GImageItem(this, at);
    GImageItemProp style = Registered<GImageItemProp>(StyleKey::gImageSettings);
    style.pixmap = &picture;
    Apply(backgroundImage, StyleKey::gImageSettings, style);
    column = stackCursor = QPointF(5, area.height());
    return 0;
}

GButtonItem *GButtonView::MakeButton(const QPolygonF &outline, const QColor &normal,
                                     const QColor &hover, const QColor &click, double normalOpacity,
                                     double hoverOpacity, double clickOpacity, int brushKind,
                                     bool ownBrushKind)
{
    // Each button takes the next identifier and sits at the button area's top-left; its outline
    // gives its shape.
    auto *button = new GButtonItem(this, buttonCount++, buttonArea.topLeft());
    GButtonItemProp style = Registered<GButtonItemProp>(StyleKey::gButtonSettings);
    style.polygon = outline;
    style.normalColor = normal;
    style.hoverColor = hover;
    style.clickColor = click;
    style.normalOpacity = normalOpacity;
    style.hoverOpacity = hoverOpacity;
    style.clickOpacity = clickOpacity;
    // The close button passes false and keeps the registry's brush kind.
    if (ownBrushKind)
        style.brushKind = brushKind;
    Apply(button, StyleKey::gButtonSettings, style);
    // Toggles raised by the button come back into HandleAction.
    connect(button, &GObject::RaiseAction, this, &GButtonView::HandleAction);
    return button;
}

GInfoItem *GButtonView::MakeBalloon(GButtonItem *source, const QString &hoverText,
                                    const QString &title, QPointF hoverPos, QPointF clickPos,
                                    GInfoItemProp *applied)
{
    // Created above the view at (20, -100); the applied style gives its three positions.
    auto *balloon = new GInfoItem(this, QPointF(20, -100));
    GInfoItemProp style = Registered<GInfoItemProp>(StyleKey::gInfoSettings);
    style.source = source;
    style.normalText = QString();
    style.hoverText = hoverText;
    style.clickText = title;
    style.normalPos = QPointF(buttonArea.x() + buttonArea.width() + 20,
                              buttonArea.y() + buttonArea.height() - 20);
    style.hoverPos = hoverPos;
    style.clickPos = clickPos;
    Apply(balloon, StyleKey::gInfoSettings, style);
    // The caller gets the style as applied, so it can reapply it later with a new click position.
    if (applied)
        *applied = style;
    return balloon;
}

// Titles that would run past the bar's right edge move the row left, to 5 px from the bar's
// left edge at most, and then close the gaps between them, to 4 px at least.
void GButtonView::PlaceTitles()
{
    if (titles.isEmpty())
        return;
    const qreal right = buttonArea.right() - 5;
    const int gaps = titles.size() - 1;
    qreal total = 0;
    for (const Title &title : qAsConst(titles))
        total += title.width;
    qreal gap = 10;
    qreal x = titles.first().x;
    // Example: area x 0 and width 200 give right 195; titles 60, 70 and 50 wide starting at 25
    // need 25+180+20 = 225, so the row moves to max(5, 195-180-20) = 5.
    if (x + total + gap * gaps > right)
        x = qMax(buttonArea.x() + 5, right - total - gap * gaps);
    // 5+180+20 = 205 is still past 195, so the gap becomes max(4, (195-5-180)/2) = 5, giving x 5,
    // 70 and 145, the last ending at 195.
    if (gaps > 0 && x + total + gap * gaps > right)
        gap = qMax<qreal>(4, (right - x - total) / gaps);
    for (Title &title : titles) {
        const QPointF at(x, title.style.clickPos.y());
        // Only a balloon whose position changed is restyled.
        if (title.style.clickPos != at) {
            title.style.clickPos = at;
            Apply(title.balloon, StyleKey::gInfoSettings, title.style);
        }
        x += title.width + gap;
    }
}

int GButtonView::AddButton(const QPolygonF &outline, const QColor &normal, const QColor &hover,
                           const QColor &click, double normalOpacity, double hoverOpacity,
                           double clickOpacity, const QString &hoverText, const QString &title,
                           QWidget *panel, double panelZ, int brushKind)
{
    // A form's saved height may be short of what its layout needs: the proxy gives the panel
    // at least that, so the stack counts that.
    const int panelHeight
        = panel ? QLayout::closestAcceptableSize(panel, panel->size()).height() : 0;
    // A panel taller than 500 px is large: it takes the whole column under the buttons, its title
    // stays out of the row, and resizeEvent sizes it.
    const bool large = panelHeight > 500;
    GButtonItem *button = MakeButton(outline, normal, hover, click, normalOpacity, hoverOpacity,
                                     clickOpacity, brushKind, true);
    const QPointF hoverPos(buttonArea.x() + 45, buttonArea.y() + buttonArea.height() - 20);
    // A large panel's title sits 45 px in; the others take the next spot along the title row.
    const QPointF clickPos
        = large ? QPointF(buttonArea.x() + 45, balloonAnchor.y()) : balloonAnchor;
    GInfoItemProp balloonStyle;
    GInfoItem *balloon = MakeBalloon(button, hoverText, title, hoverPos, clickPos, &balloonStyle);
    // A button without a panel gets no record, so ToggleButton and HandleAction never find it.
    if (!panel)
        return 0;
    const int titleWidth = QFontMetrics(balloonStyle.font).horizontalAdvance(title);
    if (!large) {
        titles.append({balloon, balloonStyle, titleWidth, clickPos.x()});
        PlaceTitles();
    }

    // The panel waits below its slot by its own height plus 10: column (5, 300) and a 200 px panel
    // hide it at (5, 510).
    const QPointF hidden(column.x(), panelHeight + column.y() + 10);
    auto *item = new GDialogItem(this, hidden);
    GDialogItemProp style = Registered<GDialogItemProp>(StyleKey::gDialogSettings);
    style.widget = panel;
    style.closeItem = button;
    style.hiddenPos = hidden;
    style.shownPos = large ? QPointF(5, buttonArea.height()) : column;
    style.zValue = panelZ;
    panel->setMaximumWidth(width() - 10);
    Apply(item, StyleKey::gDialogSettings, style);

    auto *bd = new ButtonDialog;
    bd->button = button;
    bd->dialogItem = item;
    bd->infoItem = balloon;
    bd->target = column;
    // The 10 px gap below each panel counts in its stack height.
    bd->stackHeight = panelHeight + 10;
    bd->large = large;
    // The next panel's default slot starts under this one.
    column.ry() += bd->stackHeight;
    balloonAnchor.rx() += titleWidth + 10;
    records.append(bd);
    // A panel that grows or shrinks later (a longer text, another face) moves the ones under it.
    if (!large) {
        QGraphicsProxyWidget *proxy = item->Proxy();
        // Keeps the stack height at the proxy's height plus the 10 px gap; only a change to an
        // open panel moves the others.
        connect(proxy, &QGraphicsObject::heightChanged, this, [this, bd, proxy] {
            const int stackHeight = qRound(proxy->size().height()) + 10;
            if (stackHeight == bd->stackHeight)
                return;
            bd->stackHeight = stackHeight;
            if (bd->open)
                Relayout();
        });
    }
    return 0;
}

int GButtonView::AddCloseButton(const QPolygonF &outline, const QColor &normal, const QColor &hover,
                                const QColor &click, double normalOpacity, double hoverOpacity,
                                double clickOpacity, const QString &hoverText,
                                GHideButtonView *restoreButton)
{
    closeButton = MakeButton(outline, normal, hover, click, normalOpacity, hoverOpacity,
                             clickOpacity, 0, false);
    closeBalloon = MakeBalloon(
        closeButton, hoverText, QString(),
        QPointF(buttonArea.x() + 60, buttonArea.y() + buttonArea.height() - 20), balloonAnchor);
    restore = restoreButton;
    return 0;
}

GImageButtonItem *GButtonView::MakePicture(const QString &path, QPointF position, double z,
                                           GGraphicsItem *parent, int *result)
{
    QPixmap picture;
    if (!picture.load(path)) {
        *result = ResultPictureNotLoaded;
        return nullptr;
    }
    auto *item = new GImageButtonItem(this, position);
    GImageItemProp style = Registered<GImageItemProp>(StyleKey::gImageSettings);
    style.pixmap = &picture;
    style.zValue = z;
    style.parent = parent;
    Apply(item, StyleKey::gImageSettings, style);
    *result = 0;
    return item;
}

int GButtonView::AddButtonImage(const QString &path, QPointF position, double z)
{
    ButtonDialog *last = records.isEmpty() ? nullptr : records.last();
    int result = 0;
    GImageButtonItem *item = MakePicture(path, position, z, last ? last->button : nullptr, &result);
    if (item && last)
        last->imageItem = item;
    return result;
}

int GButtonView::AddCloseButtonImage(const QString &path, QPointF position, double z)
{
    int result = 0;
    if (GImageButtonItem *item = MakePicture(path, position, z, closeButton, &result))
        closePicture = item;
    return result;
}

int GButtonView::ToggleButton(int identifier, bool open)
{
    for (ButtonDialog *bd : qAsConst(records)) {
        if (bd->button->ButtonId() != identifier)
            continue;
        // The toggle is sent only when the state differs, so asking twice for the same state sends
        // nothing; a match returns 0 either way.
        if (open != bd->open)
            bd->button->HandleAction(Toggle(open));
        return 0;
    }
    // Only buttons that got a panel are searched.
    return ResultMissingArgument;
}

ButtonDialog *GButtonView::LocateDialog(GButtonItem *bItem)
{
    for (ButtonDialog *bd : qAsConst(records)) {
        if (bd->button == bItem)
            return bd;
    }
    return nullptr;
}

void GButtonView::OpenDialog(ButtonDialog *bd, QPointF pos)
{
    bd->target = pos;
    bd->dialogItem->SlideTo(pos);
    bd->open = true;
    bd->button->HandleAction(Toggle(true));
}

void GButtonView::CloseDialog(ButtonDialog *bd)
{
    bd->open = false;
    bd->button->HandleAction(Toggle(false));
}

void GButtonView::HandleAction(const Action &action)
{
    if (action.kind != ActionButtonToggled)
        return;
    const bool open = action.data.toBool();
    // The close button has no record; its toggle only calls ShowPanel(false) on the restore view,
    // and only while that view still exists.
    if (closeButton && action.sender == closeButton) {
        if (restore)
            restore->ShowPanel(false);
        return;
    }
    ButtonDialog *bd = LocateDialog(qobject_cast<GButtonItem *>(action.sender));
    if (!bd)
        return;
    // A toggle that repeats the current state changes nothing.
    if (!open) {
        if (!bd->open)
            return;
    } else {
        if (bd->open)
            return;
        const int h = bd->stackHeight;
        // Example: view height 600, stack cursor at 450 and a 210 px panel give 660 >= 600, so
        // open panels are closed from the end of the list, which Relayout sorted top to bottom,
        // until their heights cover 210.
        if (h + stackCursor.y() >= height()) {
            // No room below the open panels: close from the bottom until there is.
            int remaining = h;
            for (int i = records.size() - 1; i >= 0 && remaining > 0; --i) {
                ButtonDialog *other = records.at(i);
                if (other != bd && other->open) {
                    CloseDialog(other);
                    remaining -= other->stackHeight;
                }
            }
            // A panel opened after closing others goes to the top: target y -1 sorts it first, and
            // it slides in from just under the buttons.
            bd->dialogItem->SlideFrom(QPointF(stackCursor.x(), buttonArea.height()));
            bd->target.setY(-1.0);
        } else {
            bd->dialogItem->SlideFrom(stackCursor);
            // Otherwise target y 10000 sorts it after every open panel, so it joins the bottom of
            // the stack where the cursor is.
            bd->target.setY(10000.0);
        }
    }
    bd->open = open;
    Relayout();
}

void GButtonView::Relayout()
{
    // stable_sort keeps the current list order among panels with equal target y.
    std::stable_sort(records.begin(), records.end(), [](ButtonDialog *a, ButtonDialog *b) {
        return a->target.y() < b->target.y();
    });
    stackCursor.setY(buttonArea.height());
    // The loop walks a snapshot, so any change to records while panels reopen leaves it intact.
    const QList<ButtonDialog *> ordered = records;
    for (ButtonDialog *bd : ordered) {
        if (!bd->open)
            continue;
        const QPointF d = bd->target - stackCursor;
        // A panel away from its slot is closed and reopened at the cursor, which re-aims its slide
        // there: with button area height 300, open panels of 210 and 110 with targets y -1 and 300
        // land at 300 and 510.
        if (qAbs(d.x()) > 1e-12 || qAbs(d.y()) > 1e-12) {
            CloseDialog(bd);
            OpenDialog(bd, stackCursor);
        }
        stackCursor.ry() += bd->stackHeight;
    }
}

int GButtonView::ShowInfo(const QString &text)
{
    // Each call replaces the previous project balloon.
    delete projectBalloon;
    projectBalloon = nullptr;
    GInfoItemProp style = Registered<GInfoItemProp>(StyleKey::gInfoSettings);
    style.font = ProjectFont();
    style.normalColor = style.hoverColor = QColor(Qt::darkGray);
    style.clickColor = QColor(Qt::black);
    style.clickDuration = 1000;
    const QFontMetrics metrics(style.font);
    // A long name is cut to what the bar shows; the balloon starts inside the bar.
    const QString shown = metrics.elidedText(text, Qt::ElideRight, qMax(0, width() - 15));
    style.normalText = style.hoverText = style.clickText = shown;
    const qreal y = height() - metrics.height() - 5;
    // In the normal and hover states the balloon sits off the left edge at x -200; the timed click
    // moves it to the click position.
    style.normalPos = style.hoverPos = QPointF(-200, y);
    const qreal x = width() - metrics.horizontalAdvance(shown) - 10;
    // Right-aligned with a 10 px margin and at least 5 px from the left: a width of 250 and a 100
    // px name give x 140.
    style.clickPos = QPointF(qMax<qreal>(5, x), y);
    projectBalloon = new GInfoItem(this, QPointF(-200, y));
    style.source = projectBalloon;
    Apply(projectBalloon, StyleKey::gInfoSettings, style);
    // Only this balloon: a name shown again before the timer ends must not be clicked twice.
    QTimer::singleShot(500, projectBalloon, [this] { ClickProject(); });
    return 0;
}

void GButtonView::ClickProject()
{
    if (projectBalloon)
        projectBalloon->HandleAction(Toggle(true));
}

void GButtonView::resizeEvent(QResizeEvent *event)
{
    // The view's own size: the viewport's resizes come through here too.
    const int w = width();
    const int h = height();
    setSceneRect(0, 0, w, h);
    if (projectBalloon) {
        const QFontMetrics metrics(projectBalloon->font());
        // Keeps the project balloon on the bottom line at its current x.
        projectBalloon->setPos(projectBalloon->pos().x(), h - metrics.height() - 5);
    }
    const int lh = ProjectLineHeight();
    for (ButtonDialog *bd : qAsConst(records)) {
        if (!bd->large)
            continue;
        // Large panels fill what is left under the buttons above the project line: h 800, button
        // area height 300 and line height 30 give 470 px, 5 px narrower than the view.
        const int panelHeight = qMax(0, int(qRound(h - buttonArea.height() - lh)));
        bd->dialogItem->Resize(qMax(0, w - 5), panelHeight);
        // Their stack height follows the new size, without the 10 px gap the other panels count.
        bd->stackHeight = panelHeight;
    }
    GGraphicsView::resizeEvent(event);
}
