#pragma once

#include <QMetaType>
#include <QString>

class QVariant;
namespace Norvane {
class Language;
}

// Request of word look-up (47): words of wordLanguage whose meaning in meaningLanguage
// matches the text.
struct WordLookup
{
    Norvane::Language *meaningLanguage = nullptr;
    Norvane::Language *wordLanguage = nullptr;
    QString text;
    unsigned serial = 0; // handed back in the answer, so a poster can tell answers apart
};

Q_DECLARE_METATYPE(WordLookup *)

void DeleteWordLookup(QVariant *data);
