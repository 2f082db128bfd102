// The whole program on a real display, started as main starts it, with the real OCR data:
// a page is added to a new project, an area drawn on it with the mouse and sent through the
// recognition panel of the side bar; what comes back is checked on the page and, for text,
// after saving, closing and opening the project again.

#include "apptestsupport.h"
#include "documentfield.h"
#include "gexportimage.h"
#include "gglyphimageviewer.h"
#include "ggraphicsview.h"
#include "gimageviewer.h"
#include "glanguagedialog.h"
#include "glyphdocument.h"
#include "gpresenter.h"
#include "gselectitem.h"
#include "gtabbar.h"
#include "gtabwidget.h"
#include "gtextinput.h"
#include "gtranslationdialog.h"
#include "gtranslationedit.h"
#include "gtranslationselection.h"
#include "image.h"
#include "norvane/records.h"
#include "norvane/symbol.h"
#include "pagedriver.h"
#include "programrun.h"
#include "project.h"
#include "property.h"
#include "qglyph.h"
#include "qglyphengine.h"
#include "qglyphtranslation.h"
#include "qimagearea.h"
#include "quillora.h"
#include "startup.h"
#include "ui_glanguagedialog.h"
#include "ui_gtranslationdialog.h"
#include "ui_quillora.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontDatabase>
#include <QGraphicsProxyWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

class Rows
{
public:
    explicit Rows(const QStringList &texts)
        : texts(texts)
    {
        for (QString &text : this->texts)
            pointers.push_back(&text);
    }
    QString *const *data() const { return pointers.data(); }
    uint32_t size() const { return uint32_t(pointers.size()); }

private:
    QStringList texts;
    std::vector<QString *> pointers;
};

QString Words(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
}

struct Sign
{
    const char *code;
    char32_t cp;
};

// Ten signs of as many categories.
const Sign Signs[]
    = {{"A1", 0x13000},  {"D3", 0x13078},  {"G4", 0x13142},  {"M2", 0x131B0},  {"N17", 0x131FF},
       {"O27", 0x13279}, {"R17", 0x132C4}, {"S29", 0x132F4}, {"V22", 0x13394}, {"Aa2", 0x1340E}};

// Signs in the same order in both sequences: a missed or split sign costs only itself.
int Matching(const QList<QByteArray> &want, const QList<QByteArray> &got)
{
    QVector<QVector<int>> n(want.size() + 1, QVector<int>(got.size() + 1));
    for (int i = 1; i <= want.size(); ++i)
        for (int j = 1; j <= got.size(); ++j)
            n[i][j]
                = want[i - 1] == got[j - 1] ? n[i - 1][j - 1] + 1 : qMax(n[i - 1][j], n[i][j - 1]);
    return n[want.size()][got.size()];
}

// The best sign of every glyph, left to right by the outlines' left edges.
QList<QByteArray> BestSigns(GlyphDocument *doc)
{
    QList<QPair<int, QByteArray>> found;
    for (qGlyph *glyph : doc->Glyphs()) {
        int left = INT_MAX;
        for (GlyphPoint *p = glyph->GetPoints(); p; p = p->next)
            left = qMin(left, int(p->x));
        GlyphCandidate *best = glyph->GetCandidates();
        found << qMakePair(left,
                           best ? QByteArray(best->symbol->GetId()->Text().c_str()) : QByteArray());
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QByteArray> signs;
    for (const auto &f : found)
        signs << f.second;
    return signs;
}

// Every glyph's candidates in the order the glyph holds them.
QStringList AllCandidates(GlyphDocument *doc)
{
    QStringList lines;
    for (qGlyph *glyph : doc->Glyphs()) {
        QString line;
        for (GlyphCandidate *c = glyph->GetCandidates(); c; c = c->next)
            line += QString::fromStdString(c->symbol->GetId()->Text()) + ':'
                    + QString::number(c->score) + ' ';
        lines << line;
    }
    return lines;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two English lines, 12 points at 300 dpi.
QStringList EnglishLines()
{
    return {QStringLiteral("Fifty words were spelled out in full."),
            QStringLiteral("It was fifty feet high.")};
}

// The lines in black on white, one line apart, from 150,60 on.
QImage LinesPicture(const QStringList &lines)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(50);
    const QFontMetrics metrics(font);
    QImage picture(1200, 360, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(150, 60 + metrics.ascent() + i * 2 * metrics.lineSpacing(), lines[i]);
    return picture;
}

} // namespace

class tst_FirstRoad : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;
    AnsweringPresenter presenter;
    std::unique_ptr<Quillora> window;

    // A picture of the window for people to look at; the checks never read it, so a fade
    // still under way spoils only the picture.
    void Grab(const char *name)
    {
        QTest::qWait(300);
        QDir().mkpath(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts"));
        QVERIFY(window->grab().save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/") + name));
    }

    // A new project with the picture as its page, shown in the current tab.
    GImageViewer *OpenPage(const QString &project, const QImage &picture, const QString &file)
    {
        const QString path = dir.filePath(file);
        if (!picture.save(path))
            return nullptr;
        window->NewProject(Rows({dir.path(), project}).data(), 2);
        if (!QTest::qWaitFor([] { return Project::Current() != nullptr; }, 5000))
            return nullptr;
        window->OpenImage(Rows({path}).data(), 1);
        if (!QTest::qWaitFor(
                [&] { return PageOf(path) && Quillora::TabBar()->CurrentTab() == PageOf(path); },
                10000))
            return nullptr;
        return PageOf(path);
    }

    // Save Project, Close Project and Open Project through the window; the page's document as
    // read back, or null.
    GlyphDocument *SavedAndReopened(const QString &project, const QString &page)
    {
        const QString file = dir.filePath(project);
        const QString path = dir.filePath(page);
        window->Form()->actionSave_Project->trigger();
        if (!QTest::qWaitFor([&] { return QFile::exists(file); }, HangGuardMs))
            return nullptr;
        window->Form()->actionClose_Project->trigger();
        if (!QTest::qWaitFor([&] { return !Project::Current() && !PageOf(path); }, HangGuardMs))
            return nullptr;
        window->OpenProject(Rows({file}).data(), 1);
        if (!QTest::qWaitFor([&] { return Project::Current() && PageOf(path); }, HangGuardMs))
            return nullptr;
        return dynamic_cast<GlyphDocument *>(PageOf(path)->GetDocument());
    }

    bool ChooseLanguage(const QString &name)
    {
        // Every language is listed under the first group.
        RecognitionPanel()->Widgets()->cbLangType->setCurrentIndex(0);
        QComboBox *box = RecognitionPanel()->Widgets()->cbLanguage;
        const int index = box->findText(name);
        if (index < 0 || !box->isEnabled())
            return false;
        box->setCurrentIndex(index);
        return box->currentText() == name;
    }

    // Waits until the engine is done with the page: no area left on it.
    bool Processed(GImageViewer *page)
    {
        return QTest::qWaitFor([page] { return page->Areas().empty(); }, 120000);
    }

    // Exports the page as HTML through the Export menu's dialog into file; the page becomes
    // the current tab again afterwards. Returns the page's text, empty on failure.
    QString ExportHtml(GImageViewer *page, const QString &file)
    {
        Quillora::TabBar()->TabWidget()->setCurrentWidget(page);
        window->Form()->actionExportAsHTML->trigger();
        QPointer<GExportImage> dialog = AnyWidget<GExportImage>();
        if (!dialog)
            return QString();
        auto *translations = dialog->findChild<QCheckBox *>(QStringLiteral("chkTranslations"));
        auto *destination = dialog->findChild<GtextInput *>(QStringLiteral("gtxtDestination"));
        if (!translations || !destination)
            return QString();
        if (!translations->isChecked())
            translations->click();
        destination->setText(dir.filePath(file));
        dialog->on_btnExport_clicked();
        if (!QTest::qWaitFor([&] { return dialog.isNull(); }, 10000))
            return QString();
        Quillora::TabBar()->TabWidget()->setCurrentWidget(page);
        QFile html(dir.filePath(file));
        return html.open(QIODevice::ReadOnly) ? QString::fromUtf8(html.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        GPresenter::Install(&presenter);
        StartProgram(dir.filePath(QStringLiteral("settings.xml")));
        window.reset(Startup::CreateMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanupTestCase()
    {
        StopProgram(window);
        GPresenter::Install(nullptr);
    }

    void cleanup()
    {
        if (Project::Current())
            Project::Close(false);
        QCoreApplication::sendPostedEvents();
    }

    void englishLinesBecomeTranslationsThatSurviveReopening()
    {
        const QStringList lines{QStringLiteral("The quick brown fox jumps"),
                                QStringLiteral("over the lazy sleeping dog")};
        QImage picture(900, 400, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setPen(Qt::black);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(36);
            painter.setFont(font);
            painter.drawText(60, 140, lines[0]);
            painter.drawText(60, 210, lines[1]);
        }
        GImageViewer *page
            = OpenPage(QStringLiteral("Letters"), picture, QStringLiteral("letters.png"));
        QVERIFY(page);
        QVERIFY(DrawArea(window.get(), page, QRect(40, 80, 800, 160)));
        QVERIFY(ChooseLanguage(QStringLiteral("English")));
        GLanguageDialog *panel = RecognitionPanel();
        QVERIFY(panel->Widgets()->btnRecognize->isEnabled());
        panel->Widgets()->btnRecognize->click();
        QVERIFY(Processed(page));
        auto *doc = dynamic_cast<GlyphDocument *>(page->GetDocument());
        QVERIFY(doc);
        QTRY_VERIFY_WITH_TIMEOUT(!doc->Translations().isEmpty(), 10000);
        // English is a text language: text blocks, no glyphs.
        QVERIFY(doc->Glyphs().isEmpty());

        struct Seen
        {
            QString text;
            QPoint at;
        };
        auto seen = [](GlyphDocument *d) {
            QList<Seen> out;
            for (qGlyphTranslation *t : d->Translations()) {
                const TranslationText *text = t->GetText(nullptr);
                int at[2] = {0, 0};
                t->GetPosition(at);
                out << Seen{text ? QString::fromUtf8(text->text, text->length) : QString(),
                            QPoint(at[0], at[1])};
            }
            return out;
        };
        const QList<Seen> before = seen(doc);
        QStringList texts;
        for (const Seen &s : before)
            texts << s.text;
        QCOMPARE(Words(texts.join(QLatin1Char(' '))), Words(lines.join(QLatin1Char(' '))));
        QVERIFY2(presenter.texts.isEmpty(), qPrintable(presenter.texts.join('\n')));
        Grab("first_road_english.png");

        GlyphDocument *reopened
            = SavedAndReopened(QStringLiteral("Letters.qxp"), QStringLiteral("letters.png"));
        QVERIFY(reopened);
        const QList<Seen> after = seen(reopened);
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            QCOMPARE(after[i].text, before[i].text);
            QCOMPARE(after[i].at, before[i].at);
        }
    }

    // A recognised line edited into a longer text through the translation panel's Edit stays
    // where it was, on the page and in the exported image map.
    void editedTranslationKeepsItsPlace()
    {
        QImage picture(600, 200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setPen(Qt::black);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(36);
            painter.setFont(font);
            painter.drawText(60, 110, QStringLiteral("The quick brown fox"));
        }
        GImageViewer *page
            = OpenPage(QStringLiteral("Label"), picture, QStringLiteral("label.png"));
        QVERIFY(page);
        QVERIFY(DrawArea(window.get(), page, QRect(30, 50, 520, 90)));
        QVERIFY(ChooseLanguage(QStringLiteral("English")));
        RecognitionPanel()->Widgets()->btnRecognize->click();
        QVERIFY(Processed(page));
        auto *doc = dynamic_cast<GlyphDocument *>(page->GetDocument());
        QVERIFY(doc);
        QTRY_COMPARE_WITH_TIMEOUT(doc->Translations().size(), 1, 10000);
        qGlyphTranslation *translation = doc->Translations().first();
        int before[2] = {0, 0};
        translation->GetPosition(before);

        const QRegularExpression area(
            QStringLiteral("<AREA [^>]*id=\"t0\"[^>]*coords=\"(-?\\d+),(-?\\d+),"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch first
            = area.match(ExportHtml(page, QStringLiteral("before/label.html")));
        QVERIFY2(first.hasMatch(), qPrintable(presenter.texts.join('\n')));

        // The translation panel edits the translation picked on the page.
        window->Form()->actionCreateTranslations->trigger();
        GTranslationDialog *panel = AnyWidget<GTranslationDialog>();
        QVERIFY(panel);
        QGraphicsProxyWidget *label = nullptr;
        for (QGraphicsItem *item : page->GetGraphicsView()->scene()->items()) {
            if (item->type() == QGraphicsItem::UserType + 5)
                label = static_cast<QGraphicsProxyWidget *>(item);
        }
        QVERIFY(label && label->widget());
        GGraphicsView *view = page->GetGraphicsView();
        view->ensureVisible(label);
        const QRectF box = label->sceneBoundingRect();
        const QPoint at = view->mapFromScene(box.left() + 10, box.bottom() - 6);
        QWidget *port = view->viewport();
        Click(port, at);
        QTRY_VERIFY(panel->Widgets()->btnEdit->isEnabled());
        panel->Widgets()->btnEdit->click();
        QTRY_VERIFY(AnyWidget<GTranslationSelection>());
        QPointer<GTranslationSelection> builder = AnyWidget<GTranslationSelection>();
        QTRY_VERIFY(builder->isVisible());
        auto *edit = builder->findChild<GTranslationEdit *>(QStringLiteral("txtTranslation"));
        QVERIFY(edit);
        const QString longer = QStringLiteral("The quick brown fox jumps over the lazy dog and "
                                              "runs on far into the woods");
        edit->selectAll();
        QTest::keyClicks(edit, longer);
        builder->findChild<QPushButton *>(QStringLiteral("btnClose"))->click();
        QTRY_VERIFY(builder.isNull());
        QCoreApplication::sendPostedEvents();
        Grab("first_road_edited_translation.png");

        const TranslationText *text = translation->GetText(nullptr);
        QVERIFY(text);
        QCOMPARE(QString::fromUtf8(text->text, text->length), longer);
        int after[2] = {0, 0};
        translation->GetPosition(after);
        QCOMPARE(QPoint(after[0], after[1]), QPoint(before[0], before[1]));

        const QRegularExpressionMatch second
            = area.match(ExportHtml(page, QStringLiteral("after/label.html")));
        QVERIFY(second.hasMatch());
        QVERIFY2(second.captured(1).toInt() >= 0 && second.captured(2).toInt() >= 0,
                 qPrintable(second.captured(0)));
        QCOMPARE(second.captured(1), first.captured(1));
        QCOMPARE(second.captured(2), first.captured(2));
        // Exporting shows the page again; that must not move the translation either.
        translation->GetPosition(after);
        QCOMPARE(QPoint(after[0], after[1]), QPoint(before[0], before[1]));
        QCOMPARE(label->pos().x(), qreal(before[0]));
    }

    // Locate Text boxes each line around the letters that pair up; the final period and the
    // edges of the outer letters lie on or past the box, and recognising the located line
    // still reads the whole line.
    void locatedLinesAreRecognisedWhole()
    {
        const QStringList lines = EnglishLines();
        presenter.texts.clear();
        GImageViewer *page = OpenPage(QStringLiteral("Located"), LinesPicture(lines),
                                      QStringLiteral("located.png"));
        QVERIFY(page);
        window->Form()->actionRecognizeWords->trigger();
        GLanguageDialog *panel = RecognitionPanel();
        QVERIFY(panel);
        QTRY_VERIFY(panel->Widgets()->btnAutoSelect->isEnabled());
        QCOMPARE(panel->Widgets()->cbLanguage->currentText(), QStringLiteral("English"));
        panel->Widgets()->btnAutoSelect->click();
        QTRY_VERIFY_WITH_TIMEOUT(panel->Widgets()->btnAutoSelect->isEnabled(), 60000);
        QTRY_COMPARE(int(page->Areas().size()), lines.size());
        Grab("first_road_located_lines.png");

        auto *doc = dynamic_cast<GlyphDocument *>(page->GetDocument());
        QVERIFY(doc);
        GGraphicsView *view = page->GetGraphicsView();
        QWidget *port = view->viewport();
        const std::list<GSelectItem *> located = page->Areas();
        for (GSelectItem *area : located) {
            // A click on the located box chooses it for the panel.
            const QPoint at = view->mapFromScene(page->GetSelectionRect(area).center());
            Click(port, at);
            QTRY_COMPARE(panel->SelectedItem(), area);
            QVERIFY(ChooseLanguage(QStringLiteral("English")));
            const int before = doc->Translations().size();
            panel->Widgets()->btnRecognize->click();
            QTRY_VERIFY_WITH_TIMEOUT(std::find(page->Areas().begin(), page->Areas().end(), area)
                                         == page->Areas().end(),
                                     120000);
            QTRY_COMPARE_WITH_TIMEOUT(doc->Translations().size(), before + 1, 10000);
        }
        QStringList texts;
        for (qGlyphTranslation *translation : doc->Translations()) {
            const TranslationText *text = translation->GetText(nullptr);
            QVERIFY(text);
            texts << QString::fromUtf8(text->text, text->length);
        }
        std::sort(texts.begin(), texts.end());
        QStringList want = lines;
        std::sort(want.begin(), want.end());
        QCOMPARE(texts, want);
        QVERIFY2(presenter.texts.isEmpty(), qPrintable(presenter.texts.join('\n')));
    }

    // An area drawn and left idle, Locate Text on the page, and a press on the area just as the
    // job ends: the press is queued behind the job's clearing of the idle areas, which deletes
    // the area. It chooses nothing, neither the gone area nor a located line that may have
    // taken its place in memory.
    void pressOnAnAreaAsLocateTextEnds()
    {
        const QStringList lines = EnglishLines();
        presenter.texts.clear();
        GImageViewer *page = OpenPage(QStringLiteral("Pressed"), LinesPicture(lines),
                                      QStringLiteral("pressed.png"));
        QVERIFY(page);
        QVERIFY(DrawArea(window.get(), page, QRect(100, 250, 200, 80)));
        GLanguageDialog *panel = RecognitionPanel();
        GGraphicsView *view = page->GetGraphicsView();
        const QPoint at = view->mapFromScene(page->GetSelectionRect(panel->SelectedItem()).center());
        QCOMPARE(panel->Widgets()->cbLanguage->currentText(), QStringLiteral("English"));
        panel->Widgets()->btnAutoSelect->click();
        // The job runs to its end while the GUI thread waits: all it posted is still queued
        // when the press comes.
        QVERIFY(GEventManager::WaitForAsync(qGlyphEngine::Instance(), 2 * HangGuardMs));
        Click(view->viewport(), at);
        QTRY_VERIFY_WITH_TIMEOUT(panel->Widgets()->btnAutoSelect->isEnabled(), HangGuardMs);
        QCOMPARE(int(page->Areas().size()), lines.size());
        QVERIFY(!page->CurrentArea());
        QVERIFY(!panel->SelectedItem());
        QVERIFY(!panel->Widgets()->btnRecognize->isEnabled());
        QVERIFY2(presenter.texts.isEmpty(), qPrintable(presenter.texts.join('\n')));
    }

    void hieroglyphLineGivesGardinerCodes()
    {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/ancient-scripts/Gardiner_hint.ttf"));
        QFont font(QFontDatabase::applicationFontFamilies(id).value(0));
        QVERIFY(!font.family().isEmpty());
        font.setPixelSize(64);
        QString line;
        QList<QByteArray> want;
        for (const Sign &sign : Signs) {
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += QString::fromUcs4(&sign.cp, 1);
            want << sign.code;
        }
        const QFontMetrics metrics(font);
        QImage picture(metrics.horizontalAdvance(line) + 160, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(80, 100 + metrics.ascent(), line);
        }
        GImageViewer *page
            = OpenPage(QStringLiteral("Signs"), picture, QStringLiteral("signs.png"));
        QVERIFY(page);
        QVERIFY(DrawArea(window.get(), page,
                         QRect(40, 60, picture.width() - 80, metrics.height() + 80)));
        QVERIFY(ChooseLanguage(QStringLiteral("HieroGlyph")));
        RecognitionPanel()->Widgets()->btnRecognize->click();
        QVERIFY(Processed(page));
        auto *doc = dynamic_cast<GlyphDocument *>(page->GetDocument());
        QTRY_VERIFY_WITH_TIMEOUT(!doc->Glyphs().isEmpty(), 10000);

        const QList<QByteArray> got = BestSigns(doc);
        const int right = Matching(want, got);
        qInfo("%d of %d signs right, %d glyphs: %s", right, int(want.size()), int(got.size()),
              got.join(' ').constData());
        QVERIFY2(right >= 9, got.join(' ').constData());
        QVERIFY(got.size() <= want.size() + 2); // one glyph per sign, give or take a split
        Grab("first_road_hieroglyphs.png");

        // Saved, opened again and saved with no edit: the same bytes, the same best signs,
        // and nothing to ask about.
        presenter.texts.clear(); // the project the page replaced was asked about
        const QStringList candidates = AllCandidates(doc);
        GlyphDocument *reopened
            = SavedAndReopened(QStringLiteral("Signs.qxp"), QStringLiteral("signs.png"));
        QVERIFY(reopened);
        const QString file = dir.filePath(QStringLiteral("Signs.qxp"));
        const QByteArray saved = FileBytes(file);
        QCOMPARE(AllCandidates(reopened), candidates);
        QCOMPARE(BestSigns(reopened), got);
        QVERIFY(!Project::Current()->IsModified());
        window->Form()->actionSave_Project->trigger();
        QTRY_VERIFY(!Project::Current()->IsModified());
        QCOMPARE(FileBytes(file), saved);
        QVERIFY2(presenter.texts.isEmpty(), qPrintable(presenter.texts.join('\n')));
    }

    void eraseRestoresTheGroundAndNothingElse()
    {
        const QColor ground(196, 172, 140);
        QImage picture(700, 360, QImage::Format_RGB32);
        picture.fill(ground);
        {
            QPainter painter(&picture);
            painter.fillRect(QRect(0, 300, 700, 60), QColor(90, 60, 40)); // below the area
            painter.setPen(QColor(20, 20, 20));
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(34);
            painter.setFont(font);
            painter.drawText(60, 130, QStringLiteral("Erase these words"));
            painter.drawText(60, 330, QStringLiteral("but keep these"));
        }
        GImageViewer *page
            = OpenPage(QStringLiteral("Ground"), picture, QStringLiteral("ground.png"));
        QVERIFY(page);
        const QRect area(40, 80, 520, 80);
        QVERIFY(DrawArea(window.get(), page, area));
        QVERIFY(ChooseLanguage(QStringLiteral("English")));
        RecognitionPanel()->Widgets()->btnErase->click();
        QVERIFY(Processed(page));
        auto *doc = dynamic_cast<GlyphDocument *>(page->GetDocument());
        QTRY_VERIFY_WITH_TIMEOUT(!doc->ImageAreas().isEmpty(), 10000);

        // The page as shown: the picture with the erased areas over it.
        QImage shown(picture.size(), QImage::Format_RGB32);
        shown.fill(Qt::black);
        {
            QPainter painter(&shown);
            Property<std::string, void *> layers; // the erased areas only
            layers.Set("gAreaImageSettings", reinterpret_cast<void *>(1));
            page->Render(&painter, QRectF(QPointF(0, 0), QSizeF(picture.size())), &layers);
        }
        shown.save(QStringLiteral(QUILLORA_BINARY_DIR "/artifacts/first_road_erased_page.png"));
        int worst = 0, changedOutside = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QColor now = shown.pixelColor(x, y);
                if (area.contains(x, y)) {
                    worst = qMax(worst, qMax(qAbs(now.red() - ground.red()),
                                             qMax(qAbs(now.green() - ground.green()),
                                                  qAbs(now.blue() - ground.blue()))));
                } else if (now != picture.pixelColor(x, y)) {
                    ++changedOutside;
                }
            }
        }
        qInfo("largest difference from the ground inside: %d; changed outside: %d", worst,
              changedOutside);
        QVERIFY(worst <= 3);
        QCOMPARE(changedOutside, 0);
        Grab("first_road_erase.png");
    }
};

QTEST_MAIN(tst_FirstRoad)
#include "tst_firstroad.moc"
