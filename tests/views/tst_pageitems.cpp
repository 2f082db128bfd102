/*
 * Qt Test suite that drives page items (plain, gradient, button and area pictures, glyphs, words,
 * translations and a drop target) through style bags passed to ApplySettings, synthetic scene
 * mouse and drop events, and HandleAction, then checks their positions, looks, stored model
 * coordinates and the actions they raise. Each test gets a fresh GGraphicsView with a 400x300
 * scene rect from init, and cleanup destroys it. The helpers pack one style struct into a StyleBag
 * under its key, send mouse events straight to an item through its scene, list the kinds of
 * actions a QSignalSpy caught, and build glyph items and linked translations. Data-driven tests
 * pair each slot with a _data slot whose rows QFETCH reads back.
 */
#include "gareaimageitem.h"
#include "gcolorimageitem.h"
#include "gglyphitem.h"
#include "ggraphicsview.h"
#include "gimagebuttonitem.h"
#include "gimageeventitem.h"
#include "gtranslationitem.h"
#include "gtranslationviewbase.h"
#include "gwordid.h"
#include "gworditem.h"
#include "qglyphtranslation.h"
#include "qimagearea.h"
#include "stylekeys.h"
#include "viewfixture.h"

#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Stores value as a QVariant under key in the caller's bag and returns the bag's address, so a
// test can fill the bag and pass it to ApplySettings in one expression; tests reuse one bag and
// call this again before each ApplySettings.
template<class T> StyleBag *Bag(StyleBag &bag, const char *key, const T &value)
{
    bag.Set(key, QVariant::fromValue(value));
    return &bag;
}

// Sends the event to the item through its scene, not through the view. itemPos is in item
// coordinates and the scene position is mapped from it, so tests give points relative to the
// item's own origin. The item must already be in a scene, since item->scene() is dereferenced.
void Mouse(QGraphicsItem *item, QEvent::Type type, QPointF itemPos,
           Qt::MouseButtons buttons = Qt::LeftButton)
{
    QGraphicsSceneMouseEvent e(type);
    e.setPos(itemPos);
    e.setScenePos(item->mapToScene(itemPos));
    e.setButton(Qt::LeftButton);
    // A release carries no held buttons, like a real one; passing Qt::NoButton for a move stands
    // for moving with the button up.
    e.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : buttons);
    item->scene()->sendEvent(item, &e);
}

// Takes the kind of the Action in the first argument of each caught emission, in emission order,
// so tests can compare whole sequences such as {clicked, clicked, clicked}.
QList<int> Raised(QSignalSpy &spy)
{
    QList<int> kinds;
    for (const QList<QVariant> &args : spy)
        kinds << args.at(0).value<Action>().kind;
    return kinds;
}

// style is taken by value, so setting its glyph leaves the caller's copy alone; the caller owns
// the returned item, and the tests hold it in a unique_ptr.
GGlyphItem *GlyphItem(GGraphicsView *view, qGlyph *glyph, GGlyphItemProp style = {})
{
    auto *item = new GGlyphItem(view, QPointF());
    style.glyph = glyph;
    StyleBag bag;
    item->ApplySettings(Bag(bag, StyleKey::gGlyphSettings, style));
    return item;
}

// A translation with one text, linking the given words in order.
Norvane::Language *Language()
{
    // Function-local static, so every text and link that Translation adds, and the current text it
    // selects, use one language pointer for the whole run.
    static StubLanguage language;
    return &language;
}

// Returns a heap translation that the caller owns. Link i covers characters 2i to 2i+1, one letter
// of a text like "a b a c": for links {w1, w2, w1} the spans are 0-1, 2-3 and 4-5.
qGlyphTranslation *Translation(const char *text, QList<qGlyphWord *> links, QPoint at)
{
    auto *translation = new qGlyphTranslation;
    TranslationText t{};
    t.language = Language();
    // The text field is a non-const char pointer, so the literal's constness is cast away.
    t.text = const_cast<char *>(text);
    t.length = int(strlen(text));
    translation->SetText(&t);
    translation->SetCurrentText(Language());
    int start = 0;
    for (qGlyphWord *word : links) {
        TranslationLink link{};
        link.target = word;
        link.start = start;
        link.end = start + 1;
        translation->AddLink(Language(), &link);
        start += 2;
    }
    translation->SetPosition(at.x(), at.y());
    return translation;
}

} // namespace

class TestPageItems : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test. The scene width of 400 is the page's right edge in the translation
    // drag rows.
    void init()
    {
        view.reset(new GGraphicsView);
        view->setSceneRect(0, 0, 400, 300);
    }
    // Stack items made in a test are already destroyed when this runs, because they end with the
    // test slot.
    void cleanup() { view.reset(); }

    void pictureFromPixmapOrFile()
    {
        GImageItem item(view.data(), QPointF());
        QPixmap picture(30, 20);
        picture.fill(Qt::red);
        GImageItemProp style;
        style.pixmap = &picture;
        style.zValue = 3;
        StyleBag bag;
        // A null bag is rejected with false.
        QVERIFY(!item.ApplySettings(nullptr));
        QVERIFY(item.ApplySettings(Bag(bag, StyleKey::gImageSettings, style)));
        QCOMPARE(item.pixmap().size(), QSize(30, 20));
        QCOMPARE(item.zValue(), 3.0);
        // A file that does not load leaves the picture that was there.
        style.pixmap = nullptr;
        // A path that cannot load makes ApplySettings return false, and the 30x20 picture set
        // before stays in place.
        style.path = QStringLiteral("/nonexistent/picture.png");
        QVERIFY(!item.ApplySettings(Bag(bag, StyleKey::gImageSettings, style)));
        QCOMPARE(item.pixmap().size(), QSize(30, 20));
    }

    void gradientPicture()
    {
        GColorImageItem item(view.data(), QPointF());
        GColorImageItemProp style;
        style.size = QSize(100, 20);
        style.start = QPointF(0, 0);
        style.finalStop = QPointF(100, 0);
        style.color1 = Qt::red;
        style.color2 = Qt::green;
        style.color3 = Qt::blue;
        StyleBag bag;
        QVERIFY(item.ApplySettings(Bag(bag, StyleKey::gColorImageSettings, style)));
        const QImage picture = item.pixmap().toImage();
        QCOMPARE(picture.size(), QSize(100, 20));
        // The pixel at x 43 on the middle row must be nearly pure green (green above 240, red and
        // blue below 15); the failure message prints the colour's name.
        const QColor at43 = picture.pixelColor(43, 10);
        QVERIFY2(at43.green() > 240 && at43.red() < 15 && at43.blue() < 15,
                 qPrintable(at43.name()));
        // An unset size gives an empty picture, not a crash.
        style.size = QSize(-1, -1);
        // A size of -1 by -1 is still accepted, but it leaves a null pixmap.
        QVERIFY(item.ApplySettings(Bag(bag, StyleKey::gColorImageSettings, style)));
        QVERIFY(item.pixmap().isNull());
    }

    void pictureClickCountsOnItsButton()
    {
        GImageItem owner(view.data(), QPointF());
        GImageButtonItem button(view.data(), QPointF());
        QPixmap picture(10, 10);
        GImageItemProp style;
        style.pixmap = &picture;
        style.parent = &owner;
        StyleBag bag;
        QVERIFY(!button.ApplySettings(nullptr));
        QVERIFY(button.ApplySettings(Bag(bag, StyleKey::gImageSettings, style)));
        // style.parent puts the button under the owner's graphics item rather than under the owner
        // object itself.
        QCOMPARE(button.parentItem(), owner.GetItem());
        // The spy is on the owner: a press and release on the child button must count as exactly
        // one click of the owner.
        QSignalSpy clicks(&owner, &GGraphicsItem::ItemClicked);
        Mouse(&button, QEvent::GraphicsSceneMousePress, QPointF(5, 5));
        Mouse(&button, QEvent::GraphicsSceneMouseRelease, QPointF(5, 5));
        QCOMPARE(clicks.count(), 1);
    }

    void areaClicksSelectEveryOtherTime()
    {
        QPixmap picture(10, 10);
        picture.fill(Qt::red);
        // The corner list describes a 20x20 square from (10,10) to (30,30); the item is expected
        // at its top-left corner.
        qImageArea area(QStringLiteral(" 10 10 30 10 30 30 10 30"), picture);
        GAreaImageItem item(view.data(), QPointF());
        GAreaImageItemProp style;
        style.area = &area;
        StyleBag bag;
        QVERIFY(item.ApplySettings(Bag(bag, StyleKey::gAreaImageSettings, style)));
        QCOMPARE(item.pos(), QPointF(10, 10));
        QSignalSpy raised(&item, &GObject::RaiseAction);
        QList<int> expected;
        // Each pass is one full click. Only odd clicks (1, 3, 5) raise ActionAreaImageClicked, so
        // after five passes the expected list holds three entries.
        for (int click = 1; click <= 5; ++click) {
            Mouse(&item, QEvent::GraphicsSceneMousePress, QPointF(5, 5));
            Mouse(&item, QEvent::GraphicsSceneMouseRelease, QPointF(5, 5));
            if (click % 2)
                expected << ActionAreaImageClicked;
            QCOMPARE(Raised(raised), expected);
        }
        // After an even number of clicks a release to state 0 changes nothing.
        Mouse(&item, QEvent::GraphicsSceneMouseRelease, QPointF(5, 5));
        // A lone release without a press leaves Clicked false.
        QVERIFY(!item.Clicked());
        // Passing through state 3 and back to 0 also leaves Clicked false and restores the style's
        // default pen style.
        item.SetState(3);
        item.SetState(0);
        QVERIFY(!item.Clicked());
        QCOMPARE(item.pen().style(), style.pen.style());
    }

    void glyphColourIndex_data()
    {
        QTest::addColumn<bool>("candidate");
        QTest::addColumn<int>("score");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        // Rows for ColorIndex(candidate, score, count). Without a candidate the index is 0
        // whatever the score; with three colours 32 gives 0, 33 gives 1 and 66 gives 2; scores of
        // 100 or more stay at 2 and negative ones at 0.
        QTest::newRow("no candidate") << false << 90 << 3 << 0;
        QTest::newRow("low") << true << 32 << 3 << 0;
        QTest::newRow("middle") << true << 33 << 3 << 1;
        QTest::newRow("high") << true << 66 << 3 << 2;
        QTest::newRow("100 capped") << true << 100 << 3 << 2;
        QTest::newRow("beyond 100") << true << 255 << 3 << 2;
        QTest::newRow("negative") << true << -40 << 3 << 0;
        QTest::newRow("two colours") << true << 50 << 2 << 1;
        // Zero colours gives index 0, and 1000 colours with score 99 is capped at 7, so the index
        // stays inside a fixed table.
        QTest::newRow("no colours") << true << 80 << 0 << 0;
        QTest::newRow("too many colours") << true << 99 << 1000 << 7;
    }

    void glyphColourIndex()
    {
        QFETCH(bool, candidate);
        QFETCH(int, score);
        QFETCH(int, count);
        QFETCH(int, index);
        // The static function is tested directly, with no item or scene involved.
        QCOMPARE(GGlyphItem::ColorIndex(candidate, score, count), index);
    }

    void glyphOutlineAndLook()
    {
        // The item's size is one less than the rect's in each direction: 41x21 gives 40x20, while
        // its position is the rect's top-left corner (20,30).
        std::unique_ptr<qGlyph> glyph(Glyph(QRect(20, 30, 41, 21), 100));
        glyph->SetBorderWidth(0);
        GGlyphItemProp style;
        style.colorCount = 0; // a broken style must not index outside the table
        std::unique_ptr<GGlyphItem> item(GlyphItem(view.data(), glyph.get(), style));
        QCOMPARE(item->pos(), QPointF(20, 30));
        QCOMPARE(item->Size(), QSizeF(40, 20));
        // A border width of 0 gives no pen, and the brush falls back to light gray even though
        // colorCount is 0.
        QCOMPARE(item->pen().style(), Qt::NoPen);
        QCOMPARE(item->brush().color(), QColor(Qt::lightGray));

        // A border of its own is drawn at its width.
        style = GGlyphItemProp();
        glyph->SetBorderWidth(2);
        std::unique_ptr<GGlyphItem> bordered(GlyphItem(view.data(), glyph.get(), style));
        QCOMPARE(bordered->pen().width(), 2);
        std::unique_ptr<qGlyph> best(Glyph(QRect(0, 0, 5, 5), 100));
        std::unique_ptr<GGlyphItem> third(GlyphItem(view.data(), best.get(), style));
        // A glyph made with 100 as its second argument gets a green brush under the default style.
        QCOMPARE(third->brush().color(), QColor(Qt::green));

        // Its own colours replace the style's: the high one for a sure glyph, and the border.
        glyph->SetColors(QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3));
        // After SetColors the brush takes the glyph's second colour and the pen its third, instead
        // of the style's colours.
        std::unique_ptr<GGlyphItem> own(GlyphItem(view.data(), glyph.get(), style));
        QCOMPARE(own->brush().color(), QColor(2, 2, 2));
        QCOMPARE(own->pen().color(), QColor(3, 3, 3));
    }

    void glyphLooks()
    {
        std::unique_ptr<qGlyph> glyph(Glyph(QRect(20, 30, 41, 21), 50));
        std::unique_ptr<GGlyphItem> item(GlyphItem(view.data(), glyph.get()));
        auto opacity = [&] { return item->opacity(); };
        QCOMPARE(opacity(), GGlyphItemProp().normalOpacity);
        item->HandleAction(Action(ActionItemHover, static_cast<GObject *>(nullptr), true));
        // QTRY_COMPARE keeps running the event loop until the value matches or times out, so the
        // opacity may reach its target after the call returns.
        QTRY_COMPARE(opacity(), GGlyphItemProp().hoverOpacity);
        Q_EMIT item->ItemClicked();
        // A click changes the look to clickOpacity after hover.
        QTRY_COMPARE(opacity(), GGlyphItemProp().clickOpacity);
        // A refresh starts over in the normal look, and hover still works afterwards.
        GGlyphItemProp style;
        style.glyph = glyph.get();
        StyleBag bag;
        item->ApplySettings(Bag(bag, StyleKey::gGlyphSettings, style));
        // Reapplying settings goes straight back to normalOpacity, with no waiting.
        QCOMPARE(opacity(), GGlyphItemProp().normalOpacity);
        Q_EMIT item->ItemHover(true);
        QTRY_COMPARE(opacity(), GGlyphItemProp().hoverOpacity);
        Q_EMIT item->ItemHover(false);
        QTRY_COMPARE(opacity(), GGlyphItemProp().normalOpacity);
    }

    void glyphReleaseDistance_data()
    {
        QTest::addColumn<QPointF>("release");
        QTest::addColumn<bool>("selects");
        // The press is at (10,10). A release less than 5 px away on both axes selects; exactly 5
        // px on either axis does not. (5.1,5.1) is 4.9 px back on each axis.
        QTest::newRow("4.9 px") << QPointF(14.9, 10) << true;
        QTest::newRow("5 px right") << QPointF(15, 10) << false;
        QTest::newRow("5 px down") << QPointF(10, 15) << false;
        QTest::newRow("-4.9 px both") << QPointF(5.1, 5.1) << true;
    }

    void glyphReleaseDistance()
    {
        QFETCH(QPointF, release);
        QFETCH(bool, selects);
        std::unique_ptr<qGlyph> glyph(Glyph(QRect(100, 100, 51, 51), 50));
        std::unique_ptr<GGlyphItem> item(GlyphItem(view.data(), glyph.get()));
        QSignalSpy raised(item.get(), &GObject::RaiseAction);
        QSignalSpy clicks(item.get(), &GGraphicsItem::ItemClicked);
        Mouse(item.get(), QEvent::GraphicsSceneMousePress, QPointF(10, 10));
        Mouse(item.get(), QEvent::GraphicsSceneMouseRelease, release);
        // Only a release close to the press raises ActionGlyphSelected.
        QCOMPARE(Raised(raised).contains(ActionGlyphSelected), selects);
        // The base counts the release as a click; a drag adds a second one.
        QCOMPARE(clicks.count(), selects ? 1 : 2);
    }

    void glyphDragMovesOutlineInsidePage()
    {
        std::unique_ptr<qGlyph> glyph(Glyph(QRect(100, 100, 21, 21), 50));
        std::unique_ptr<GGlyphItem> item(GlyphItem(view.data(), glyph.get()));
        QSignalSpy raised(item.get(), &GObject::RaiseAction);
        // A press exactly at the origin counts as none: no drag follows.
        Mouse(item.get(), QEvent::GraphicsSceneMousePress, QPointF(0, 0));
        Mouse(item.get(), QEvent::GraphicsSceneMouseMove, QPointF(30, 30));
        QCOMPARE(item->pos(), QPointF(100, 100));
        Mouse(item.get(), QEvent::GraphicsSceneMouseRelease, QPointF(0, 0));

        // A press at (5,5) and a move to (-500,15) is a shift of (-505,10): x would be -405 and is
        // held at the page's left edge, 0, while y becomes 100 + 10 = 110.
        Mouse(item.get(), QEvent::GraphicsSceneMousePress, QPointF(5, 5));
        Mouse(item.get(), QEvent::GraphicsSceneMouseMove, QPointF(-500, 15));
        QCOMPARE(item->pos(), QPointF(0, 110));
        // The glyph's stored points follow the item, as unsigned values, and ActionGlyphMoved is
        // raised.
        QCOMPARE(glyph->GetPoints()->x, 0u);
        QCOMPARE(glyph->GetPoints()->y, 110u);
        QVERIFY(Raised(raised).contains(ActionGlyphMoved));
    }

    // A move without the button held drags nothing, also between a press and its release:
    // the view replays one when it re-centres while a click is being handled. A move after
    // the release drags nothing either.
    void onlyAHeldButtonDrags_data()
    {
        QTest::addColumn<bool>("word");
        QTest::newRow("glyph") << false;
        QTest::newRow("word") << true;
    }
    void onlyAHeldButtonDrags()
    {
        QFETCH(bool, word);
        // Both models are built for both rows; only the row's item is created, and only that
        // item's spy results matter.
        std::unique_ptr<qGlyph> glyph(Glyph(QRect(100, 100, 21, 21), 50));
        qGlyphWord model(nullptr);
        model.SetPosition(100, 100);
        std::unique_ptr<GGlyphItem> glyphItem;
        std::unique_ptr<GWordItem> wordItem;
        QGraphicsItem *shown = nullptr;
        // The same item is used as a QGraphicsItem for mouse events and as a GObject for the
        // RaiseAction spy.
        GObject *raiser = nullptr;
        if (word) {
            wordItem.reset(new GWordItem(view.data(), QPointF()));
            GWordItemProp style;
            style.word = &model;
            StyleBag bag;
            QVERIFY(wordItem->ApplySettings(Bag(bag, StyleKey::gWordSettings, style)));
            shown = wordItem.get();
            raiser = wordItem.get();
        } else {
            glyphItem.reset(GlyphItem(view.data(), glyph.get()));
            shown = glyphItem.get();
            raiser = glyphItem.get();
        }
        QSignalSpy raised(raiser, &GObject::RaiseAction);
        const QPointF at = shown->pos();
        Mouse(shown, QEvent::GraphicsSceneMousePress, QPointF(5, 5));
        // The move between press and release carries no buttons, so it must not drag even while a
        // press is pending.
        Mouse(shown, QEvent::GraphicsSceneMouseMove, QPointF(9, 6), Qt::NoButton);
        Mouse(shown, QEvent::GraphicsSceneMouseRelease, QPointF(5, 5));
        // This move carries LeftButton but follows a release, so it must not drag either.
        Mouse(shown, QEvent::GraphicsSceneMouseMove, QPointF(30, 30));
        QCOMPARE(shown->pos(), at);
        QCOMPARE(model.X(), 100);
        QCOMPARE(glyph->GetPoints()->x, 100u);
        const QList<int> kinds = Raised(raised);
        // Neither item type may report a move in these cases.
        QVERIFY(!kinds.contains(ActionGlyphMoved) && !kinds.contains(ActionWordMoved));
    }

    void wordPlacement()
    {
        std::unique_ptr<qGlyph> glyph(Glyph(QRect(40, 50, 11, 11), 50));
        qGlyphWord word(nullptr);
        // The word takes its place from its one glyph at (40,50,11,11).
        word.AddGlyph(glyph.get(), nullptr);
        GWordItem item(view.data(), QPointF());
        GWordItemProp style;
        style.word = &word;
        StyleBag bag;
        QVERIFY(item.ApplySettings(Bag(bag, StyleKey::gWordSettings, style)));
        const QFontMetricsF metrics(style.font);
        // The word sits below the glyph: 50 + 20 + the font's ascent + descent, truncated to int.
        // For example, with ascent 12 and descent 3, y is 85.
        const int y = int(50 + 20 + metrics.ascent() + metrics.descent());
        // The computed place is written back into the word model as well as into the item's
        // position.
        QCOMPARE(word.X(), 40);
        QCOMPARE(word.Y(), y);
        QCOMPARE(item.pos(), QPointF(40, y));

        // No glyph and no position: the visible page's top-left, never a missing glyph.
        view->resize(200, 150);
        view->centerOn(300, 250);
        qGlyphWord lonely(nullptr);
        GWordItem lonelyItem(view.data(), QPointF());
        style.word = &lonely;
        QVERIFY(lonelyItem.ApplySettings(Bag(bag, StyleKey::gWordSettings, style)));
        const QRectF visible = view->mapToScene(view->viewport()->rect())
                                   .boundingRect()
                                   .intersected(view->sceneRect());
        QCOMPARE(lonelyItem.pos(), QPointF(int(visible.left()), int(visible.top())));
    }

    void wordDragStoresWholePixels()
    {
        qGlyphWord word(nullptr);
        word.SetPosition(10, 10);
        GWordItem item(view.data(), QPointF());
        GWordItemProp style;
        style.word = &word;
        StyleBag bag;
        item.ApplySettings(Bag(bag, StyleKey::gWordSettings, style));
        Mouse(&item, QEvent::GraphicsSceneMousePress, QPointF(1, 1));
        // A 0.9 px move leaves the item at a fractional x of 10.9, but the model stores 10, the
        // whole pixel truncated.
        Mouse(&item, QEvent::GraphicsSceneMouseMove, QPointF(1.9, 1));
        QCOMPARE(item.pos().x(), 10.9);
        QCOMPARE(word.X(), 10);
    }

    void wordHoverReachesOnlyCurrentGlyphs()
    {
        std::unique_ptr<qGlyph> a(Glyph(QRect(0, 0, 5, 5), 50));
        std::unique_ptr<qGlyph> b(Glyph(QRect(10, 0, 5, 5), 50));
        std::unique_ptr<GGlyphItem> itemA(GlyphItem(view.data(), a.get()));
        std::unique_ptr<GGlyphItem> itemB(GlyphItem(view.data(), b.get()));
        // The map lets the word item find the graphics item of each of its glyphs; both glyphs are
        // found, giving two linked items.
        QMap<qGlyph *, GGlyphItem *> map{{a.get(), itemA.get()}, {b.get(), itemB.get()}};
        qGlyphWord word(nullptr);
        word.AddGlyph(a.get(), nullptr);
        word.AddGlyph(b.get(), nullptr);
        GWordItem item(view.data(), QPointF());
        GWordItemProp style;
        style.word = &word;
        style.glyphItems = &map;
        StyleBag bag;
        item.ApplySettings(Bag(bag, StyleKey::gWordSettings, style));
        QCOMPARE(item.LinkedGlyphItems().size(), 2);

        // The glyph leaves the word; a refresh without a map still drops the old link.
        item.HandleAction(Action(ActionGlyphDeleted, static_cast<GObject *>(nullptr),
                                 QVariant::fromValue(b.get())));
        style.glyphItems = nullptr;
        item.ApplySettings(Bag(bag, StyleKey::gWordSettings, style));
        QVERIFY(item.LinkedGlyphItems().isEmpty());
        QSignalSpy hoverB(itemB.get(), &GGraphicsItem::ItemHover);
        Q_EMIT item.ItemHover(true);
        QCOMPARE(hoverB.count(), 0);
    }

    void drops_data()
    {
        QTest::addColumn<int>("payload"); // 0 registered id, 1 forged id, 2 raw pointer
        QTest::addColumn<bool>("fromThisProcess");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("registered word") << 0 << true << true;
        QTest::newRow("forged id") << 1 << true << false;
        QTest::newRow("raw pointer") << 2 << true << false;
        QTest::newRow("another process") << 0 << false << false;
    }

    void drops()
    {
        QFETCH(int, payload);
        QFETCH(bool, fromThisProcess);
        QFETCH(bool, dropped);
        qGlyphWord word(nullptr);
        GImageEventItem page(view.data(), QPointF(), nullptr);
        page.AcceptDrops(GWordId::MimeType);
        QSignalSpy raised(&page, &GObject::RaiseAction);
        QMimeData data;
        qGlyphWord *pointer = &word;
        const QByteArray id = GWordId::Register(&word);
        // Payload 0 is the registered id, 1 the id with its last byte replaced by '9', and 2 the
        // raw bytes of the word's address.
        const QByteArray bytes
            = payload == 0   ? id
              : payload == 1 ? QByteArray(id).replace(id.size() - 1, 1, "9")
                             : QByteArray(reinterpret_cast<const char *>(&pointer), sizeof pointer);
        data.setData(QLatin1String(GWordId::MimeType), bytes);
        QWidget source;
        QGraphicsSceneDragDropEvent drop(QEvent::GraphicsSceneDrop);
        drop.setMimeData(&data);
        // The drop at (10.6,20.4) must store (11,20), each coordinate rounded to the nearest
        // pixel.
        drop.setScenePos(QPointF(10.6, 20.4));
        // A null source stands for a drag that came from another process, and such a drop is
        // refused even with a valid id.
        drop.setSource(fromThisProcess ? &source : nullptr);
        view->scene()->sendEvent(&page, &drop);
        // Only an accepted drop raises exactly one ActionWordDropped; every other row raises
        // nothing.
        QCOMPARE(Raised(raised), dropped ? QList<int>{ActionWordDropped} : QList<int>());
        if (dropped) {
            QCOMPARE(word.X(), 11);
            QCOMPARE(word.Y(), 20);
        }
        // After Unregister the id no longer resolves, so an id does not outlive its word.
        GWordId::Unregister(&word);
        QVERIFY(!GWordId::Resolve(id));
    }

    void translationLinksEachWordOnce()
    {
        qGlyphWord w1(nullptr), w2(nullptr), w3(nullptr);
        GWordItem i1(view.data(), QPointF()), i2(view.data(), QPointF()),
            i3(view.data(), QPointF());
        QMap<qGlyphWord *, GWordItem *> map{{&w1, &i1}, {&w2, &i2}, {&w3, &i3}};
        std::unique_ptr<qGlyphTranslation> translation(
            Translation("a b a c", {&w1, &w2, &w1}, QPoint(50, 60)));
        auto *item = new GTranslationItem(view.data(), QPointF());
        GTranslationItemProp style;
        style.translation = translation.get();
        style.wordItems = &map;
        StyleBag bag;
        QVERIFY(item->ApplySettings(Bag(bag, StyleKey::gTranslationSettings, style)));
        // Each linked word is listed once even though w1 has two links; the expected order is w2,
        // then w1.
        QCOMPARE(item->LinkedWords(), (QList<qGlyphWord *>{&w2, &w1}));
        QVERIFY(item->View());
        // The text area's top-left stands at the stored position.
        QCOMPARE(item->Proxy()->pos(),
                 QPointF(50, 60 - (item->View()->height() - item->View()->TextSize().height())));

        QSignalSpy hover1(&i1, &GGraphicsItem::ItemHover);
        QSignalSpy hover2(&i2, &GGraphicsItem::ItemHover);
        // A hover from the hosted view reaches each linked word item exactly once, even though w1
        // is linked twice.
        item->HandleAction(Action(ActionTranslationHover, item->View(), true));
        QCOMPARE(hover1.count(), 1);
        QCOMPARE(hover2.count(), 1);

        // Relinked to another word: the old word items hear nothing any more.
        translation->RemoveLinks(nullptr, &w1);
        translation->RemoveLinks(nullptr, &w2);
        TranslationLink link{};
        link.target = &w3;
        link.end = 1;
        translation->AddLink(Language(), &link);
        item->ApplySettings(Bag(bag, StyleKey::gTranslationSettings, style));
        QCOMPARE(item->LinkedWords(), QList<qGlyphWord *>{&w3});
        item->HandleAction(Action(ActionTranslationHover, item->View(), false));
        // The hover that ends is sent after relinking, so the counts for w1 and w2 stay at 1.
        QCOMPARE(hover1.count(), 1);
        QCOMPARE(hover2.count(), 1);

        // The item takes its proxy and hosted view with it.
        QPointer<GTranslationViewBase> hosted(item->View());
        delete item;
        QVERIFY(hosted.isNull());
    }

    // The viewer reports 55 after a drag (the stored position changed first) and after showing
    // a text of another size (nothing changed): only the drag moves, and keeps it on the page.
    void translationResizeAndDrag_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QPoint>("expected"); // x -1: against the page's right edge

        // Repeated eight times, the text is wider than the 400-wide page.
        const QByteArray wide = QByteArray("a text wider than the page ").repeated(8);
        QTest::newRow("shown again, overhanging")
            << QByteArray("text") << QPoint(390, 10) << false << QPoint() << QPoint(390, 10);
        // Rows that are not dragged keep their stored place, even when the text overhangs the
        // right edge (x 390) or is wider than the page.
        QTest::newRow("shown again, wider than page")
            << wide << QPoint(58, 75) << false << QPoint() << QPoint(58, 75);
        QTest::newRow("dragged inside")
            << QByteArray("text") << QPoint(10, 10) << true << QPoint(20, 30) << QPoint(20, 30);
        // A drag towards x 395 is held so the text ends at the page's right edge, 400 minus its
        // width; text wider than the page is held at x 0.
        QTest::newRow("dragged against right edge")
            << QByteArray("text") << QPoint(10, 10) << true << QPoint(395, 10) << QPoint(-1, 10);
        QTest::newRow("dragged, wider than page")
            << wide << QPoint(58, 75) << true << QPoint(60, 80) << QPoint(0, 80);
    }
    void translationResizeAndDrag()
    {
        QFETCH(QByteArray, text);
        QFETCH(QPoint, at);
        QFETCH(bool, dragged);
        QFETCH(QPoint, to);
        QFETCH(QPoint, expected);
        std::unique_ptr<qGlyphTranslation> translation(Translation(text.constData(), {}, at));
        GTranslationItem item(view.data(), QPointF());
        GTranslationItemProp style;
        style.translation = translation.get();
        StyleBag bag;
        item.ApplySettings(Bag(bag, StyleKey::gTranslationSettings, style));
        const QSize size = item.View()->TextSize();
        // The -1 marker in the data becomes 400 minus the text width measured after settings were
        // applied.
        if (expected.x() == -1)
            expected.setX(400 - size.width());
        QSignalSpy raised(&item, &GObject::RaiseAction);
        // A drag changes the stored position before the resize report arrives, as the viewer does.
        if (dragged)
            translation->SetPosition(to.x(), to.y());
        // The resize report from the hosted view is handled inside the item: it may move the
        // translation but raises no action.
        item.HandleAction(
            Action(ActionTranslationResized, item.View(), QVariant::fromValue(translation.get())));
        QCOMPARE(QPoint(translation->X(), translation->Y()), expected);
        // The proxy follows the final place with the same upward shift as in
        // translationLinksEachWordOnce.
        QCOMPARE(item.Proxy()->pos(),
                 QPointF(expected.x(), expected.y() - (item.View()->height() - size.height())));
        QVERIFY(raised.isEmpty());
        // Anything else the view raises goes on; from other senders nothing.
        item.HandleAction(
            Action(ActionTranslationSelected, item.View(), QVariant::fromValue(translation.get())));
        // Only the action from the hosted view is passed on; the one with a null sender is
        // dropped.
        item.HandleAction(Action(ActionTranslationSelected, static_cast<GObject *>(nullptr)));
        QCOMPARE(Raised(raised), QList<int>{ActionTranslationSelected});
    }

    void translationStateAndActivation()
    {
        ActionRecorder bus({ActionTranslationEdited, ActionRemoveTranslation});
        std::unique_ptr<qGlyphTranslation> translation(Translation("text", {}, QPoint(10, 10)));
        GTranslationItem item(view.data(), QPointF());
        GTranslationItemProp style;
        StyleBag bag;
        // Without a translation, ApplySettings returns false.
        QVERIFY(!item.ApplySettings(Bag(bag, StyleKey::gTranslationSettings, style)));
        style.translation = translation.get();
        item.ApplySettings(Bag(bag, StyleKey::gTranslationSettings, style));
        // The expected sequence for state 3, state 0 twice, and Activate is two edit actions
        // followed by one removal.
        item.SetState(3);
        item.SetState(0);
        item.SetState(0);
        item.Activate();
        // Delivers events posted during these calls before the recorded kinds are read.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(bus.Kinds(), (QList<int>{ActionTranslationEdited, ActionTranslationEdited,
                                          ActionRemoveTranslation}));
    }

private:
    // Recreated in init and reset in cleanup; every item in a test is built on this view.
    QScopedPointer<GGraphicsView> view;
};

// Creates the application object and runs each private slot as a test, with init and cleanup
// around it; the moc include is needed because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestPageItems)
#include "tst_pageitems.moc"
