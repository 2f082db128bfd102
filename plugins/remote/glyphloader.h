#pragma once

#include <QObject>

// Makes the remote translator once start-up is over, so start-up never waits for the server.
class GlyphLoader : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void LoadGlyphTranslator();

private:
    // Queued by the translator's search once the server answered (or failed), and again when
    // a retry found its languages: registers the translator, or later its languages, on this
    // thread. Invoked by name, so the hand-over stays inside Qt.
    Q_INVOKABLE void RegisterTranslator();
};
