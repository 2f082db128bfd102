#pragma once

#include "messagetable.h"
#include "property.h"
#include "stylekeys.h"
#include "stylerecords.h"

#include <QString>
#include <QVariant>

class QCoreApplication;
class ProxyStyle;

// The item style registry: the default look of every kind of scene item, the default font
// and the document view's background and scale, each stored as a QVariant under one of the
// static StyleKey strings (compared by address). It also owns the program's proxy style and
// offers the look-ups of the message and resource tables.
//
// Created on the GUI thread by the first Instance() call once a QApplication exists; the
// main window deletes it. Without a widget application there is no registry (Instance gives
// null), and the text look-ups still work from the tables, untranslated by the registry.
class StyleRegistry : public Property<const char *, QVariant>
{
public:
    using Base = Property<const char *, QVariant>;

    static StyleRegistry *Instance();
    ~StyleRegistry() override;

    // A copy of the value stored under the key; invalid when absent or without registry.
    static QVariant Get(const char *key);
    using Base::Get;

    // UI text `id` of the message table, translated in `context` with its comment as the
    // disambiguation. Unassigned or out-of-range ids give an empty string.
    static QString Text(int id, const char *context = MessageContext);
    // Error text `id` (entry ErrorTextBase + id), always from the built-in table.
    static QString ErrorText(int id, const char *context = MessageContext);
    // Entry `index` of the resource table; empty for unassigned or out-of-range entries.
    static QString ResourcePath(int index);

    ProxyStyle *Style() const { return m_style; }
    QCoreApplication *Application() const { return m_app; }

private:
    explicit StyleRegistry(QCoreApplication *app);
    void CreateDefaults();

    const MessagePair *m_messages;
    const char *const *m_resources;
    QCoreApplication *m_app;
    ProxyStyle *m_style;
};
