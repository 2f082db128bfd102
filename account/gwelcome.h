#pragma once

#include "gtab.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>

class GListItemDelegate;
class GWebViewer;
class GWizardDialog;
class QListView;
class QModelIndex;
class StringProperty;

namespace Ui {
class GWelcome;
}

// The first page of the tab bar (kind 3, never closed): the greeting, the open project's
// name, the help and news pages, the start-up wizard and the recent projects, recent
// documents and the open project's documents.
class GWelcome : public GTab
{
    Q_OBJECT

public:
    explicit GWelcome(QWidget *parent = nullptr);
    ~GWelcome() override;

    void SetLayerVisible(int layer, bool visible) override;
    void SetLanguage(Norvane::Language *language) override;
    QString GetTitle() override;
    QColor GetTitleColor() override;

    // The addresses of the maker's pages (QUILLORA_HELP_URL, QUILLORA_NEWS_URL and
    // QUILLORA_FEEDBACK_URL replace them).
    static QString HelpUrl();
    static QString NewsUrl();
    static QString FeedbackUrl();

    Ui::GWelcome *Form() const { return ui; }
    GWizardDialog *Wizard() const { return wizard; }
    GWebViewer *HelpView() const { return webHelp; }
    GWebViewer *NewsView() const { return webNews; }
    QString Greeting() const { return greeting; }

public Q_SLOTS:
    void HandleAction(const Action &action) override;
    void RefreshRecentTab();
    void on_lstImages_clicked(const QModelIndex &index);
    void on_lstProject_clicked(const QModelIndex &index);
    void on_lstProjectImages_clicked(const QModelIndex &index);
    void on_tbWelcome_currentChanged(int index);
    void on_btnFeedback_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowList(QListView *list, GListItemDelegate *delegate,
                  const std::list<StringProperty *> &entries, int width);
    void AddToProject(const QString &path);
    void SetGreeting(const QString &text);
    // The wizard as wide as its tab, the lists half of it.
    void FitToTab();
    void SetProjectLabel(const QString &text, bool bold);

    Ui::GWelcome *ui;
    std::list<StringProperty *> projectDocuments;
    QHash<QString, QByteArray> entryTypes;            // "type" of each listed path
    QHash<const QListView *, int> formMinimumHeights; // each list's least height in the form
    QString greeting;
    GWizardDialog *wizard = nullptr;
    GWebViewer *webHelp = nullptr;
    GWebViewer *webNews = nullptr;
    GListItemDelegate *projectDelegate = nullptr;
    GListItemDelegate *imagesDelegate = nullptr;
    GListItemDelegate *projectImagesDelegate = nullptr;
    // The last press on the recent projects was the second of a double click.
    bool doubleClicking = false;
};
