#pragma once

// What the translation builder and viewer tests share: languages in the manager (with
// groups and flags), a white page shown by a page view that the form takes as the current
// page, choosers that answer at once, and texts written straight into a translation.

#include "gglyphimageviewer.h"
#include "gmainwindowaccess.h"
#include "gpresenter.h"
#include "image.h"
#include "qglyphmanager.h"
#include "qglyphtranslation.h"
#include "qglyphword.h"
#include "qlanguage.h"
#include "settings.h"

#include <QImage>
#include <QObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

// The forms' widgets by their fixed object names.
template<class T> T *Child(QObject *form, const char *name)
{
    T *child = form->findChild<T *>(QString::fromLatin1(name));
    if (!child)
        qFatal("no widget %s", name);
    return child;
}

// English, French and Arabic are translation and text languages, German a text language
// only; Arabic is in another group than the rest.
inline void MakeLanguages()
{
    struct Entry
    {
        const char *name;
        const char *group;
        int flags;
    };
    static const Entry entries[] = {{"English", "European", 3},
                                    {"French", "European", 3},
                                    {"German", "European", 2},
                                    {"Arabic", "Semitic", 3}};
    qGlyphManager *manager = qGlyphManager::Instance();
    for (const Entry &entry : entries) {
        auto *language = static_cast<qLanguage *>(manager->GetLanguage(entry.name));
        language->SetGroup(entry.group);
        language->SetFlags(entry.flags);
    }
    // Locked from here on: a name that is no language gives null.
    qGlyphManager::Finalize();
}

inline Norvane::Language *Lang(const char *name)
{
    return qGlyphManager::Instance()->GetLanguage(name);
}

inline void SetText(qGlyphTranslation &translation, const char *language, const QByteArray &text)
{
    TranslationText record{};
    record.language = Lang(language);
    record.text = const_cast<char *>(text.constData());
    record.length = int(text.size());
    translation.SetText(&record);
}

inline QByteArray Stored(qGlyphTranslation *translation, const char *language)
{
    const TranslationText *text = translation ? translation->GetText(Lang(language)) : nullptr;
    return text ? QByteArray(text->text, text->length) : QByteArray("<none>");
}

inline int LinkCount(qGlyphTranslation *translation, const char *language)
{
    const TranslationText *text = translation ? translation->GetText(Lang(language)) : nullptr;
    int count = 0;
    for (const TranslationLink *link = text ? text->links : nullptr; link; link = link->next)
        ++count;
    return count;
}

// The page view of a white page, taken by the forms as the current page.
class PageAccess : public GMainWindowAccess
{
public:
    explicit PageAccess(QSize size = QSize(400, 300))
    {
        QImage page(size, QImage::Format_RGB32);
        page.fill(Qt::white);
        const QString path = dir.filePath(QStringLiteral("page.png"));
        page.save(path);
        document.reset(Image::Create(nullptr));
        document->Set("FILE_PATH", path.toUtf8().constData());
        document->Set("NAME", "page.png");
        viewer = std::make_unique<GGlyphImageViewer>(nullptr, document.get());
        viewer->SetActive(true);
        previous = GMainWindowAccess::Install(this);
    }
    ~PageAccess() override
    {
        GMainWindowAccess::Install(previous);
        viewer.reset();
    }
    QWidget *MainWidget() override { return nullptr; }
    GWidget *TabBar() override { return nullptr; }
    GTab *CurrentTab() override { return viewer.get(); }
    QSize CurrentViewSize() override { return QSize(500, 500); }
    QString &CurrentFolder() override { return folder; }

    QTemporaryDir dir;
    std::unique_ptr<Image> document;
    std::unique_ptr<GGlyphImageViewer> viewer;
    GMainWindowAccess *previous = nullptr;
    QString folder;
};

// Choosers answer at once with what the test put here.
class ChoosingPresenter : public GPresenter
{
public:
    ChoosingPresenter() { GPresenter::Install(this); }
    ~ChoosingPresenter() override { GPresenter::Install(nullptr); }
    QColor Color(const QColor &, QWidget *, const QString &) override { return colour; }
    QFont Font(bool *ok, const QFont &initial, QWidget *, const QString &) override
    {
        if (ok)
            *ok = fontChosen;
        return fontChosen ? font : initial;
    }

    QColor colour;
    QFont font;
    bool fontChosen = false;
};
