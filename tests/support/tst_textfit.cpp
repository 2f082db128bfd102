// The text checker on small windows, each with one way of cutting a text off (and one with
// none): what it names is what the screenshot tests of the real windows rely on.

#include "textfit.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The view has no scroll bars or frame, is aligned top left, and its scene has the same 120×100
// size, so scene coordinates equal viewport pixels. A proxy at x 90 therefore has 30 px left. The
// scene is parented to the view and is deleted with it.
QGraphicsView *SmallView(QWidget *window)
{
    auto *view = new QGraphicsView(window);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFrameShape(QFrame::NoFrame);
    view->setGeometry(0, 0, 120, 100);
    view->setScene(new QGraphicsScene(0, 0, 120, 100, view));
    view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return view;
}

// A label shown through a proxy at the given place of a small view's scene.
void ProxiedLabel(QWidget *window, QPointF at, const QString &text, bool wrap = false)
{
    // Created without a parent; addWidget below gives it to the proxy.
    auto *label = new QLabel(text);
    // Set explicitly so the proxied label is measured in the same font the test window uses.
    label->setFont(window->font());
    label->setWordWrap(wrap);
    label->adjustSize();
    if (wrap)
        label->setFixedSize(60, label->fontMetrics().height());
    QGraphicsProxyWidget *proxy = SmallView(window)->scene()->addWidget(label);
    proxy->setPos(at);
}

using Build = std::function<void(QWidget *)>;

} // namespace

// Lets a std::function be stored as a test data column.
Q_DECLARE_METATYPE(Build)

class tst_TextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<Build>("build");
        // The other rows give a piece of text; names passes if any problem line contains it.
        QTest::addColumn<QString>("named"); // empty: nothing is cut

        QTest::newRow("all whole") << Build([](QWidget *w) {
            auto *layout = new QVBoxLayout(w);
            layout->addWidget(new QLabel(QStringLiteral("Source language")));
            auto *combo = new QComboBox;
            combo->setEditable(true);
            combo->addItems({QStringLiteral("ALL"), QStringLiteral("Asian")});
            layout->addWidget(combo);
            auto *password = new QLineEdit(QStringLiteral("secret"));
            password->setEchoMode(QLineEdit::Password);
            layout->addWidget(password);
            auto *tabs = new QTabBar; // its close buttons hide no tab
            tabs->setTabsClosable(true);
            tabs->addTab(QStringLiteral("  Start  "));
            tabs->addTab(QStringLiteral("page"));
            layout->addWidget(tabs);
            // At 5,5 the short label fits well inside the 120×100 view.
            ProxiedLabel(w, QPointF(5, 5), QStringLiteral("Inside"));
        }) << QString();

        // The right-aligned edit text of a closed box drops the start of a long entry.
        QTest::newRow("closed box entry") << Build([](QWidget *w) {
            auto *combo = new QComboBox(w);
            combo->setEditable(true);
            combo->addItems({QStringLiteral("ALL"), QStringLiteral("European Languages")});
            combo->lineEdit()->setAlignment(Qt::AlignRight);
            // 90 px with right alignment is too narrow for "European Languages", while "ALL" fits.
            combo->setGeometry(0, 0, 90, 26);
        }) << QStringLiteral("closed shows \"European Languages\" once chosen");

        QTest::newRow("password dots") << Build([](QWidget *w) {
            auto *password = new QLineEdit(QStringLiteral("secret"), w);
            password->setEchoMode(QLineEdit::Password);
            // 40 px is too narrow for the six echo dots of "secret" with the edit's margins.
            password->setGeometry(0, 0, 40, 24);
        }) << QStringLiteral("for 6 characters");

        QTest::newRow("label past the window") << Build([](QWidget *w) {
            auto *label = new QLabel(QStringLiteral("Account"), w);
            label->adjustSize();
            // The window is 220 px wide here, so half the label lies past its right edge.
            label->move(w->width() - label->width() / 2, 0);
        }) << QStringLiteral("\"Account\": reaches");

        QTest::newRow("proxy past the viewport")
            << Build([](QWidget *w) { ProxiedLabel(w, QPointF(90, 5), QStringLiteral("Account")); })
            << QStringLiteral("\"Account\", shown through a proxy: reaches");

        QTest::newRow("label in a proxy") << Build([](QWidget *w) {
            ProxiedLabel(w, QPointF(0, 0), QStringLiteral("two words and more"), true);
        }) << QStringLiteral("\"two words and more\": wraps to");

        QTest::newRow("scene text past the viewport") << Build([](QWidget *w) {
            QGraphicsSimpleTextItem *text
                = SmallView(w)->scene()->addSimpleText(QStringLiteral("Account"), w->font());
            // The view has no object name, so the problem line calls it "(unnamed)
            // (QGraphicsView)".
            text->setPos(90, 20);
        }) << QStringLiteral("scene text in (unnamed) (QGraphicsView) \"Account\": reaches");

        QTest::newRow("tab behind the scroll buttons") << Build([](QWidget *w) {
            auto *bar = new QTabBar(w);
            bar->setUsesScrollButtons(true);
            bar->setTabsClosable(true);
            for (const char *title : {"Export Settings", "Online Translators", "Account"})
                bar->addTab(QLatin1String(title));
            // 200 px cannot hold three closable tabs, so the last one sits behind the scroll
            // buttons.
            bar->setGeometry(0, 0, 200, bar->sizeHint().height());
        }) << QStringLiteral("tab \"Account\": lies at");

        QTest::newRow("table wider than its view") << Build([](QWidget *w) {
            auto *table = new QTableWidget(1, 5, w);
            table->horizontalHeader()->hide();
            table->verticalHeader()->hide();
            for (int column = 0; column < 5; ++column)
                table->setColumnWidth(column, 60);
            table->setGeometry(0, 0, 200, 60);
        }) << QStringLiteral("px wider than its");

        // A page whose text wraps asks for that height beside its other parts' hints, which
        // a window's minimum leaves out: the window's layout takes the height from the tall
        // frame above, which keeps its own, and lays the page over it.
        QTest::newRow("laid over each other") << Build([](QWidget *w) {
            auto *layout = new QVBoxLayout(w);
            auto *top = new QFrame;
            top->setObjectName(QStringLiteral("top"));
            top->setFixedHeight(150);
            layout->addWidget(top);
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("page"));
            auto *inner = new QVBoxLayout(page);
            auto *text = new QLabel(QStringLiteral("A description long enough to wrap to "
                                                   "several lines in a window this narrow"));
            text->setWordWrap(true);
            inner->addWidget(text);
            inner->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
            layout->addWidget(page);
            // Fixed at the layout's minimum height, which leaves out the height the wrapped text
            // asks for, so the page is laid over the 150 px frame.
            w->setFixedSize(220, layout->minimumSize().height());
        }) << QStringLiteral("top (QFrame) and page (QWidget) lie over each other");
    }

    void names()
    {
        QFETCH(Build, build);
        QFETCH(QString, named);
        auto window = std::make_unique<QWidget>();
        // A fixed font keeps the measured sizes independent of the system default.
        window->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        // Sized before build, since rows such as "label past the window" place widgets relative to
        // this width.
        window->resize(220, 140);
        build(window.get());
        window->show();
        // Waiting for exposure lets layouts and proxies settle before anything is measured.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList problems = TextFit::Problems(window.get());
        if (named.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
            return;
        }
        QVERIFY2(!problems.filter(named).isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

// The checked windows are widgets, so this needs QApplication rather than the GUI-less main.
QTEST_MAIN(tst_TextFit)
#include "tst_textfit.moc"
