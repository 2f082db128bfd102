#pragma once

#include <QByteArray>

class qGlyphWord;
class QMimeData;

// The drag of a dictionary word onto a page. What travels in the drag is an opaque id that
// this process hands out, never a pointer: a drop resolves it here, so a forged id, one
// from another process or one whose word is gone finds nothing.
//
// The side that starts the drag registers the word and puts the id under MimeType; it
// unregisters the word before deleting it (search results that are replaced, say).
class GWordId
{
public:
    static const char MimeType[];

    // The id of the word, the same for the same word until it is unregistered.
    static QByteArray Register(qGlyphWord *word);
    static void Unregister(qGlyphWord *word);
    // The live word of an id given out by this process, or null.
    static qGlyphWord *Resolve(const QByteArray &id);
};
