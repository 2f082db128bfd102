/*
 * Builds an about box whose labels come from StyleRegistry texts and whose list shows each loaded
 * plug-in's NAME and VERSION through a GListModel drawn by a GListItemDelegate. A click on a list
 * row looks the plug-in up again in qGlyphManager by that row and shows its DESCRIPTION.
 */
#include "gaboutdialog.h"
#include "ui_gaboutdialog.h"

#include "glistitemdelegate.h"
#include "glistmodel.h"
#include "qglyphmanager.h"
#include "styleregistry.h"

namespace {
// The first two styles handed to the list's delegate: bold dark text, then smaller grey text
// indented further.
const char EvenStyle[] = "background:white;color:rgb(50, 50, 50); font:bold 12px; margin: 4px "
                         "0px 0px 4px; border:0px; padding:0px;";
const char OddStyle[]
    = "background:white;color:gray; font:10px; margin: 0px 0px 0px 10px; border:0px; padding:0px;";
} // namespace

GAboutDialog::GAboutDialog(QWidget *parent)
    : GDialog(parent)
    , ui(new Ui::GAboutDialog)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui->lbAppDescription->setText(StyleRegistry::Text(12));
    ui->lbAuthor->setText(StyleRegistry::Text(13));
    ui->lbVersion->setText(StyleRegistry::Text(14));

    ui->lstPlugins->setViewMode(QListView::ListMode);
    const QList<StringProperty *> &infos = qGlyphManager::Instance()->PluginInfos();
    // The model copies the texts: a plug-in unloaded later is never read through it.
    ui->lstPlugins->setModel(new GListModel(std::list<StringProperty *>(infos.begin(), infos.end()),
                                            {"NAME", "VERSION"}, this));
    ui->lstPlugins->setItemDelegate(
        new GListItemDelegate(QLatin1String(EvenStyle), QLatin1String(OddStyle),
                              QStringLiteral("color:rgb(0, 0, 0);"), this));
}

GAboutDialog::~GAboutDialog()
{
    delete ui;
}

void GAboutDialog::on_lstPlugins_clicked(const QModelIndex &index)
{
    // Rows are read in pairs: rows 4 and 5 both give plug-in 2.
    const int n = index.row() / 2;
    const QList<StringProperty *> &infos = qGlyphManager::Instance()->PluginInfos();
    // An invalid index, or a row past the last plug-in the manager now lists, leaves the
    // description label as it was.
    if (!index.isValid() || n >= infos.size())
        return;
    const char *description = infos[n]->Value("DESCRIPTION");
    // A plug-in with no DESCRIPTION empties the label instead of keeping the previous plug-in's
    // text.
    ui->lbPluginDescr->setText(description ? QString::fromUtf8(description) : QString());
}
