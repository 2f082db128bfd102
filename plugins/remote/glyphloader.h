#pragma once

#include <QObject>

// Makes the remote translator once start-up is over, so start-up never waits for the server.
class GlyphLoader : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void LoadGlyphTranslator();
};
