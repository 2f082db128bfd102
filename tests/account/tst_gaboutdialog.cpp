/*
 * Checks the about dialog's plug-in list, its fixed texts, and that Close deletes it. init
 * releases the glyph manager, so each test starts with no plug-ins, and pluginRows registers as
 * many as its row asks for.
 */
#include "gaboutdialog.h"
#include "glistmodel.h"
#include "qglyphmanager.h"
#include "styleregistry.h"
#include "ui_gaboutdialog.h"

#include "norvane/records.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

class tst_GAboutDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { qGlyphManager::Release(); }
    void cleanupTestCase() { qGlyphManager::Release(); }
    void pluginRows_data();
    void pluginRows();
    void texts();
    void closeDeletes();
};

void tst_GAboutDialog::pluginRows_data()
{
    QTest::addColumn<int>("plugins");
    QTest::addColumn<int>("clickedRow");
    QTest::addColumn<QString>("description");
    QTest::newRow("none") << 0 << 0 << QString();
    QTest::newRow("name row") << 3 << 0 << "first plug-in";
    // Row 5 is the third plug-in's version row (2 * 2 + 1); the tag must appear as text.
    QTest::newRow("version row of the third") << 3 << 5 << "<img src=x> third";
    // Row 2 is the second plug-in's name row, and its description is null.
    QTest::newRow("no description") << 3 << 2 << QString();
    // Two plug-ins give four rows, so row 7 has no index and the label keeps "before".
    QTest::newRow("past the end") << 2 << 7 << QString();
}

// Each plug-in is a name row and a version row; either shows its description, as plain text.
void tst_GAboutDialog::pluginRows()
{
    QFETCH(int, plugins);
    QFETCH(int, clickedRow);
    QFETCH(QString, description);
    const PluginInfo infos[] = {{"<b>First</b>", "1.0", "me", "first plug-in"},
                                {"Second", "2.0", "me", nullptr},
                                {"Third", "3.1", "me", "<img src=x> third"}};
    for (int i = 0; i < plugins; ++i)
        QCOMPARE(qGlyphManager::Instance()->RegisterPluginInfo(&infos[i]), 0);

    QPointer<GAboutDialog> dialog = new GAboutDialog(nullptr);
    Ui::GAboutDialog *form = dialog->Form();
    QAbstractItemModel *model = form->lstPlugins->model();
    QCOMPARE(model->rowCount(), 2 * plugins);
    for (int i = 0; i < plugins; ++i) {
        QCOMPARE(model->index(2 * i, 0).data().toString(), QString::fromUtf8(infos[i].name));
        QCOMPARE(model->index(2 * i + 1, 0).data().toString(), QString::fromUtf8(infos[i].version));
    }
    form->lbPluginDescr->setText(QStringLiteral("before"));
    dialog->on_lstPlugins_clicked(
        model->index(clickedRow, 0).isValid() ? model->index(clickedRow, 0) : QModelIndex());
    if (clickedRow >= 2 * plugins)
        QCOMPARE(form->lbPluginDescr->text(), QStringLiteral("before"));
    else
        QCOMPARE(form->lbPluginDescr->text(), description);
    // Plain text in every case, so tags in names and descriptions are never rendered.
    QCOMPARE(form->lbPluginDescr->textFormat(), Qt::PlainText);
    delete dialog;
}

void tst_GAboutDialog::texts()
{
    GAboutDialog dialog(nullptr);
    QCOMPARE(dialog.Form()->lbAppDescription->text(), StyleRegistry::Text(12));
    QCOMPARE(dialog.Form()->lbAuthor->text(), StyleRegistry::Text(13));
    QCOMPARE(dialog.Form()->lbAuthor->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.Form()->lbVersion->text(), QStringLiteral("2.0.0"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Quillora"));
}

void tst_GAboutDialog::closeDeletes()
{
    QPointer<GAboutDialog> dialog = new GAboutDialog(nullptr);
    dialog->show();
    dialog->Form()->buttonBox->button(QDialogButtonBox::Close)->click();
    // The dialog deletes itself later; the QPointer turns null once it is gone.
    QTRY_VERIFY(!dialog);
}

QTEST_MAIN(tst_GAboutDialog)
#include "tst_gaboutdialog.moc"
