#pragma once

#include <QMetaType>

class QVariant;
class qGlyphWord;

// Answer of a word look-up (48). The word array and its words pass to the receiver.
struct WordLookupResult
{
    int result = 0;
    qGlyphWord **words = nullptr; // null-terminated, or null
    unsigned serial = 0;          // the request's
};

Q_DECLARE_METATYPE(WordLookupResult *)

// Frees the record only: the receiver owns the words.
void DeleteWordLookupResult(QVariant *data);
