#pragma once

class QComboBox;
class QString;

namespace Norvane {
class Language;
}

// The language selector the side panels share: a group list ("ALL Languages" and the
// manager's groups), a source list and, where there is one, a target list.
namespace GLanguageLists {

// Fills the lists with their signals blocked and presets source and target from the
// settings values "source" and "target" ("English" when missing; exact match, else the
// first entry). target may be null.
void Fill(QComboBox *group, QComboBox *source, QComboBox *target);

// Refills source with the languages of a group, signals blocked; a group text that
// begins with "ALL" asks for every language.
void FillGroup(QComboBox *source, const QString &group);

// Follows a language chosen elsewhere: its group when listed after "ALL Languages"
// (unblocked, so the source list is refilled), then its name in source (blocked).
void Follow(QComboBox *group, QComboBox *source, Norvane::Language *language);

// Centres the source and target line edits, right-aligns the group's.
void Align(QComboBox *group, QComboBox *source, QComboBox *target);

} // namespace GLanguageLists
