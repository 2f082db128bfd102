#pragma once

// Pages and listeners shared by the tab bar and main window tests.

#include "document.h"
#include "documentfield.h"
#include "geventmanager.h"
#include "gimageviewer.h"
#include "gtab.h"
#include "gtabbar.h"
#include "gtabwidget.h"
#include "quillora.h"
#include "webdocument.h"

#include <QApplication>
#include <QColor>
#include <QStringList>

// A page that writes down what the tab bar does to it.
class RecordingPage : public GTab
{
    Q_OBJECT

public:
    explicit RecordingPage(int kind = TabImageDocument, Document *document = nullptr)
        : GTab(kind, document)
    {
        ownsDocument = false;
    }

    void HandleAction(const Action &action) override { events << QString::number(action.kind); }
    void SetLayerVisible(int layer, bool visible) override
    {
        events << QStringLiteral("layer%1=%2").arg(layer).arg(visible);
    }
    void SetLanguage(Norvane::Language *) override {}
    QString GetTitle() override { return QStringLiteral("page"); }
    QColor GetTitleColor() override { return titleColor; }
    void SetActive(bool active) override
    {
        events << (active ? QStringLiteral("on") : QStringLiteral("off"));
        GTab::SetActive(active);
    }
    void Close() override { events << QStringLiteral("close"); }

    QStringList events;
    QColor titleColor = Qt::red;
};

// A web document that tells when it goes.
class CountedWebDocument : public WebDocument
{
public:
    explicit CountedWebDocument(const char *type, int *deleted)
        : WebDocument(type)
        , deleted(deleted)
    {
    }
    ~CountedWebDocument() override { ++*deleted; }

    int *deleted;
};

// Everything posted of some kinds, in order.
class Listener : public GObject
{
    Q_OBJECT

public:
    explicit Listener(QList<int> kinds)
        : kinds(std::move(kinds))
    {
        for (int kind : this->kinds)
            GEventManager::Instance()->Subscribe(kind, this);
    }
    ~Listener() override
    {
        for (int kind : kinds)
            GEventManager::Instance()->Unsubscribe(kind, this);
    }
    void HandleAction(const Action &action) override { received << action; }
    QList<int> Kinds() const
    {
        QList<int> out;
        for (const Action &a : received)
            out << a.kind;
        return out;
    }

    QList<int> kinds;
    QList<Action> received;
};

// The lines of the saved project that differ, "-" before those gone and "+" before those new.
inline QStringList Differences(const QByteArray &before, const QByteArray &after)
{
    const QList<QByteArray> was = before.split('\n');
    const QList<QByteArray> is = after.split('\n');
    QStringList changed;
    for (const QByteArray &line : was) {
        if (!is.contains(line))
            changed << QStringLiteral("- ") + QString::fromUtf8(line);
    }
    for (const QByteArray &line : is) {
        if (!was.contains(line))
            changed << QStringLiteral("+ ") + QString::fromUtf8(line);
    }
    return changed;
}

// A shown window of the class named; null when none is shown.
inline QWidget *ShownWindow(const char *className)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->inherits(className))
            return top;
    }
    return nullptr;
}

// The main window's page showing the picture file at path; null when none does.
inline GImageViewer *PageOf(const QString &path)
{
    GTabBar *tabs = Quillora::TabBar();
    for (int i = 0; tabs && i < tabs->TabWidget()->count(); ++i) {
        auto *page = qobject_cast<GImageViewer *>(tabs->TabWidget()->widget(i));
        if (page && Field(page->GetDocument(), "FILE_PATH") == path)
            return page;
    }
    return nullptr;
}
