/*
 * Helpers that fill and keep in step the group, source and target combo boxes the side panels
 * share, reading their names from the glyph manager's language lists. Fill runs first, FillGroup
 * refills the source when a group is chosen, and Follow moves both boxes to a language chosen
 * elsewhere. Signals are blocked wherever a box changes contents, so listeners only hear real user
 * choices, except for the group change made in Follow.
 */
#include "glanguagelists.h"

#include "norvane/language.h"
#include "qglyphmanager.h"
#include "settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Null-safe in both arguments, so a missing target box or a missing list adds nothing.
void AddNames(QComboBox *box, QStringList *names)
{
    if (box && names)
        box->addItems(*names);
}

void Preset(QComboBox *box, const char *key)
{
    if (!box)
        return;
    char *value = nullptr;
    QString wanted = QStringLiteral("English");
    // Get answering 0 with a non-null value means the setting exists; any other answer keeps
    // "English".
    if (Settings::Instance()->Get(key, value) == 0 && value)
        wanted = QString::fromUtf8(value);
    const int index = box->findText(wanted, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When the wanted name is not listed, the box keeps whichever entry was current before.
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace

void GLanguageLists::Fill(QComboBox *group, QComboBox *source, QComboBox *target)
{
    qGlyphManager *manager = qGlyphManager::Instance();
    {
        const QSignalBlocker block(group);
        // "ALL Languages" takes index 0, ahead of the manager's groups; Follow relies on that
        // position.
        group->addItem(QStringLiteral("ALL Languages"));
        QStringList *groups = manager->GetLanguageGroups();
        AddNames(group, groups);
        // The lists the manager returns are deleted here once their names are copied into the
        // boxes.
        delete groups;
    }
    // The blockers last to the end of the function, so the presets below also change the boxes
    // without signals.
    const QSignalBlocker blockSource(source);
    const QSignalBlocker blockTarget(target);
    QStringList *names = manager->GetLanguageNames(nullptr);
    AddNames(source, names);
    AddNames(target, names);
    delete names;
    Preset(source, "source");
    Preset(target, "target");
}

void GLanguageLists::FillGroup(QComboBox *source, const QString &group)
{
    const QSignalBlocker block(source);
    source->clear();
    // The byte array is kept in a named variable so the pointer from constData stays valid during
    // the call.
    const QByteArray name = group.toUtf8();
    QStringList *names = qGlyphManager::Instance()->GetLanguageNames(
        group.startsWith(QLatin1String("ALL")) ? nullptr : name.constData());
    AddNames(source, names);
    delete names;
    // After a refill the first language is selected, silently, because the block is still on.
    if (source->count() > 0)
        source->setCurrentIndex(0);
}

void GLanguageLists::Follow(QComboBox *group, QComboBox *source, Norvane::Language *language)
{
    if (!language)
        return;
    if (const char *groupName = language->GetGroup()) {
        const int index = group->findText(QString::fromUtf8(groupName),
                                          Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Index 0 is "ALL Languages" and is never chosen here; a group found at 1 or later is set
        // with signals on, so listeners refill source before the name is looked up below.
        if (index > 0)
            group->setCurrentIndex(index);
    }
    const QSignalBlocker block(source);
    const int index = source->findText(QString::fromUtf8(language->GetName()),
                                       Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        source->setCurrentIndex(index);
}

void GLanguageLists::Align(QComboBox *group, QComboBox *source, QComboBox *target)
{
    if (group && group->lineEdit())
        group->lineEdit()->setAlignment(Qt::AlignRight);
    for (QComboBox *box : {source, target}) {
        // Only editable combo boxes have a line edit; the others are skipped.
        if (box && box->lineEdit())
            box->lineEdit()->setAlignment(Qt::AlignCenter);
    }
}
