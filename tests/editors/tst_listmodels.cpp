/*
 * Tests the list models and their delegates. GListModel turns a list of property bags and a list
 * of keys into one row per bag and key, each row holding its text and its bag. GListItemDelegate
 * sizes and paints a row as a plain-text label with one of three style sheets, and caches what it
 * draws until ClearCache. GWordListModel makes one row per glyph of a word, giving the symbol's
 * pixmap pointer or a placeholder's pixmap. GListSymbolDelegate paints such a pointer into a cell,
 * enlarged when selected and optionally marked with a corner icon. The helpers build bags, style
 * options and transparent canvases to check pixels on.
 */
#include "glistitemdelegate.h"
#include "glistmodel.h"
#include "glistsymboldelegate.h"
#include "gsymbollist.h"
#include "gwordlistmodel.h"
#include "qglyph.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "qsymbol.h"

#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

std::unique_ptr<StringProperty> Bag(const char *name, const char *version)
{
    auto bag = std::make_unique<StringProperty>();
    // A null name or version leaves that key unset, which is how rowMap tests a missing value.
    if (name)
        bag->Set("NAME", name);
    if (version)
        bag->Set("VERSION", version);
    return bag;
}

QStyleOptionViewItem Option(const QRect &rect, bool selected)
{
    QStyleOptionViewItem option;
    option.rect = rect;
    option.state
        = selected ? QStyle::State_Selected | QStyle::State_Enabled : QStyle::State_Enabled;
    return option;
}

// The cell drawn by a delegate on a transparent canvas of the cell's size.
template<class Delegate>
QImage Draw(const Delegate &delegate, const QModelIndex &index, const QSize &cell, bool selected)
{
    QImage canvas(cell, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // The painter draws straight onto the transparent canvas, so any pixel the delegate leaves
    // alone keeps an alpha of 0.
    delegate.paint(&painter, Option(QRect(QPoint(0, 0), cell), selected), index);
    return canvas;
}

} // namespace

class tst_ListModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(InitPlaceholderSymbol() == 0); }
    void rowMap_data();
    void rowMap();
    void emptyLists();
    void valuesOutliveTheirBag();
    void rowsShowPlainText();
    void rowPicturesAreCached();
    void wordRows_data();
    void wordRows();
    void symbolCells_data();
    void symbolCells();
};

void tst_ListModels::rowMap_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QVariant>("display");
    QTest::addColumn<int>("bag");

    // With three bags and two keys, row r maps to bag r / 2 and key r % 2; for example, row 3 is
    // bag 1's VERSION.
    QTest::newRow("0: NAME of bag 0") << 0 << QVariant(QStringLiteral("ocr")) << 0;
    QTest::newRow("1: VERSION of bag 0") << 1 << QVariant(QStringLiteral("1.0")) << 0;
    QTest::newRow("2: NAME of bag 1") << 2 << QVariant(QStringLiteral("packs")) << 1;
    // A missing value gives an invalid display value, but the row still points at its bag.
    QTest::newRow("3: missing VERSION") << 3 << QVariant() << 1;
    QTest::newRow("4: NAME of bag 2") << 4 << QVariant(QStringLiteral("remote")) << 2;
    QTest::newRow("5: VERSION of bag 2") << 5 << QVariant(QStringLiteral("3.2")) << 2;
    // A row past the end has no display value and a null bag.
    QTest::newRow("6: past the end") << 6 << QVariant() << -1;
}

void tst_ListModels::rowMap()
{
    QFETCH(int, row);
    QFETCH(QVariant, display);
    QFETCH(int, bag);

    std::unique_ptr<StringProperty> bags[]
        = {Bag("ocr", "1.0"), Bag("packs", nullptr), Bag("remote", "3.2")};
    GListModel model({bags[0].get(), bags[1].get(), bags[2].get()}, {"NAME", "VERSION"});
    // Three bags times two keys give six rows.
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(static_cast<QAbstractItemModel &>(model).columnCount(), 1);
    QCOMPARE(model.metaObject()->className(), "GListModel");

    const QModelIndex index = model.index(row, 0);
    QCOMPARE(index.data(Qt::DisplayRole), display);
    QCOMPARE(index.data(Qt::UserRole + 1).value<StringProperty *>(),
             bag < 0 ? nullptr : bags[bag].get());
    QVERIFY(!index.data(Qt::DecorationRole).isValid());
}

void tst_ListModels::emptyLists()
{
    auto bag = Bag("a", "b");
    QCOMPARE(GListModel({bag.get()}, {}).rowCount(), 0);
    QCOMPARE(GListModel({}, {"NAME"}).rowCount(), 0);
}

void tst_ListModels::valuesOutliveTheirBag()
{
    // The settings free a recent-document entry while a list still shows it.
    auto bag = Bag("report.png", nullptr);
    GListModel model({bag.get()}, {"NAME"});
    // The model still shows the text after the bag is freed, so it must hold its own copy of each
    // value.
    bag.reset();
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("report.png"));
}

void tst_ListModels::rowsShowPlainText()
{
    const QString markup = QStringLiteral("<b>x</b>");
    auto bag = Bag(markup.toUtf8().constData(), nullptr);
    GListModel model({bag.get()}, {"NAME"});
    const QString style = QStringLiteral("QLabel { padding: 2px; }");
    GListItemDelegate delegate(style, style, QString());

    QLabel plain;
    plain.setStyleSheet(style);
    plain.setTextFormat(Qt::PlainText);
    plain.setText(markup);
    QLabel rich;
    rich.setStyleSheet(style);
    rich.setTextFormat(Qt::RichText);
    rich.setText(markup);
    // This check proves that the two text formats really measure differently for this markup, so
    // the comparison below is meaningful.
    QVERIFY(plain.sizeHint() != rich.sizeHint());

    const QModelIndex index = model.index(0, 0);
    // The delegate's size matches the plain-text label, so the markup is shown as text rather than
    // interpreted.
    QCOMPARE(delegate.sizeHint(Option(QRect(0, 0, 200, 30), false), index), plain.sizeHint());
}

void tst_ListModels::rowPicturesAreCached()
{
    auto first = Bag("one", nullptr);
    auto second = Bag("two", nullptr);
    GListModel model({first.get(), second.get()}, {"NAME"});
    GListItemDelegate delegate(QStringLiteral("QLabel { background: #ff0000; padding: 4px; }"),
                               QStringLiteral("QLabel { background: #00ff00; padding: 4px; }"),
                               QStringLiteral("QLabel { background: #0000ff; padding: 6px; }"));
    const QSize cell(120, 40);
    auto colourAt = [&](int row, bool selected) {
        const QImage image = Draw(delegate, model.index(row, 0), cell, selected);
        // Pixel x = 1 at mid-height falls inside the padding, so it shows the background colour of
        // the style that was used.
        return image.pixelColor(1, cell.height() / 2).name();
    };
    // Here row 0 is drawn with the first style, unselected row 1 with the second and selected row
    // 1 with the third.
    QCOMPARE(colourAt(0, false), QStringLiteral("#ff0000"));
    QCOMPARE(colourAt(1, false), QStringLiteral("#00ff00"));
    QCOMPARE(colourAt(1, true), QStringLiteral("#0000ff"));
    const QSize selectedSize = delegate.sizeHint(Option(QRect(), true), model.index(1, 0));
    // The selected style's 6px padding makes that row taller than with the 4px padding.
    QVERIFY(selectedSize.height()
            > delegate.sizeHint(Option(QRect(), false), model.index(1, 0)).height());

    // A new value shows only once the owner clears the cache.
    first->Set("NAME", "a much longer name than before");
    // A new model is built over the changed bag, so any stale size can come only from the
    // delegate's cache.
    GListModel longer({first.get(), second.get()}, {"NAME"});
    const QSize before = delegate.sizeHint(Option(QRect(), false), longer.index(0, 0));
    delegate.ClearCache();
    QVERIFY(delegate.sizeHint(Option(QRect(), false), longer.index(0, 0)).width() > before.width());
    // An invalid index gives QSize(-1, -1) instead of a measured size.
    QCOMPARE(delegate.sizeHint(Option(QRect(), false), QModelIndex()), QSize(-1, -1));
}

void tst_ListModels::wordRows_data()
{
    QTest::addColumn<bool>("withLanguage");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("picture"); // "own", "placeholder"

    QTest::newRow("known symbol") << true << "A1"
                                  << "own";
    QTest::newRow("unknown id") << true << "Z99"
                                << "placeholder";
    QTest::newRow("word without language") << false << "A1"
                                           << "placeholder";
}

void tst_ListModels::wordRows()
{
    QFETCH(bool, withLanguage);
    QFETCH(QString, id);
    QFETCH(QString, picture);

    qLanguage language("Egyptian");
    const auto known = Norvane::Symbol::SymbolId::FromText("A1");
    auto *symbol = static_cast<qSymbol *>(language.GetSymbol(&known));
    QPixmap own(32, 32);
    own.fill(Qt::red);
    // Only symbol A1 of this language gets a pixmap, at index 0; any other id falls back to the
    // placeholder.
    symbol->AddPixmap(0, own);

    qGlyph glyph(QStringLiteral(" 1 1 5 5"));
    qGlyph other(QStringLiteral(" 9 9 12 12"));
    // Without a language, even a known id falls back to the placeholder picture.
    qGlyphWord word(withLanguage ? &language : nullptr);
    const auto chosen = Norvane::Symbol::SymbolId::FromText(id.toUtf8().constData());
    word.AddGlyph(&glyph, &chosen);
    word.AddGlyph(&other, &known);

    GWordListModel model(&word);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 1);
    QVERIFY(model.inherits("GTableModel"));
    const QModelIndex index = model.index(0, 0);
    QPixmap *expected
        = picture == QLatin1String("own") ? symbol->GetPixmap(0) : NoSymbol()->GetPixmap(0);
    QVERIFY(expected);
    // The display value is the pixmap's address as a void pointer, so the test checks that it is
    // the same object, not just an equal image.
    QCOMPARE(index.data().value<void *>(), static_cast<void *>(expected));
    QCOMPARE(index.data(GSymbolList::GlyphRole).value<qGlyph *>(), &glyph);
    QCOMPARE(model.GlyphAt(model.index(1, 0)), &other);
    QVERIFY(!index.data(Qt::DecorationRole).isValid());

    // The word lost a glyph after the model was built: that row answers nothing.
    word.RemoveGlyph(&other);
    QVERIFY(!model.index(1, 0).data().isValid());
    QVERIFY(!model.GlyphAt(model.index(1, 0)));
    QVERIFY(!model.SymbolAt(model.index(1, 0)));

    // A null word gives no rows but still one column.
    GWordListModel empty(nullptr);
    QCOMPARE(empty.rowCount(), 0);
    QCOMPARE(empty.columnCount(), 1);
}

void tst_ListModels::symbolCells_data()
{
    QTest::addColumn<int>("selectedSize");
    QTest::addColumn<bool>("cornerIcon");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QRect>("picture"); // where the red picture lands in the 48 x 48 cell
    QTest::addColumn<bool>("corner");

    // Unselected, the 32 x 32 picture sits centred in the 48 x 48 cell, from (8, 8) to (39, 39).
    QTest::newRow("unselected") << 48 << true << false << QRect(8, 8, 32, 32) << false;
    QTest::newRow("selected, enlarged, icon") << 48 << true << true << QRect(0, 0, 48, 48) << true;
    // With a selected size of 32, selecting a cell does not enlarge the picture.
    QTest::newRow("selected, same size") << 32 << true << true << QRect(8, 8, 32, 32) << false;
    QTest::newRow("selected, no icon") << 48 << false << true << QRect(0, 0, 48, 48) << false;
}

void tst_ListModels::symbolCells()
{
    QFETCH(int, selectedSize);
    QFETCH(bool, cornerIcon);
    QFETCH(bool, selected);
    QFETCH(QRect, picture);
    QFETCH(bool, corner);

    QPixmap red(32, 32);
    red.fill(Qt::red);
    QStandardItemModel model(3, 1);
    model.setData(model.index(0, 0), QVariant::fromValue<void *>(&red));
    model.setData(model.index(1, 0), QVariant::fromValue<void *>(nullptr));
    // Rows 1 and 2 carry a null pointer and a string; both must paint nothing.
    model.setData(model.index(2, 0), QStringLiteral("A1")); // no picture pointer at all

    GListSymbolDelegate delegate(32, 32, selectedSize, selectedSize, cornerIcon);
    // The size hint is the selected size in both dimensions, even for an unselected option.
    QCOMPARE(delegate.sizeHint(Option(QRect(), false), model.index(0, 0)),
             QSize(selectedSize, selectedSize));
    const QImage cell = Draw(delegate, model.index(0, 0), QSize(48, 48), selected);
    const QColor redColour(Qt::red);
    // Checking the bottom-left corner and the centre shows that the picture covers the expected
    // rectangle.
    QCOMPARE(cell.pixelColor(picture.left(), picture.bottom()), redColour);
    QCOMPARE(cell.pixelColor(picture.center()), redColour);
    if (picture.left() > 0)
        QCOMPARE(cell.pixelColor(picture.left() - 1, picture.top()).alpha(), 0);
    // The icon covers the 16 x 16 square at the cell's top right.
    const bool iconThere = cell.pixelColor(40, 6) != redColour;
    // The icon counts only in the enlarged case, because an unenlarged picture leaves (40, 6)
    // outside itself anyway.
    QCOMPARE(iconThere && picture.width() == 48, corner);

    for (int row : {1, 2}) {
        const QImage empty = Draw(delegate, model.index(row, 0), QSize(48, 48), true);
        // With no usable pointer, the centre of the cell stays transparent even when it is
        // selected.
        QCOMPARE(empty.pixelColor(24, 24).alpha(), 0);
    }
}

QTEST_MAIN(tst_ListModels)
#include "tst_listmodels.moc"
