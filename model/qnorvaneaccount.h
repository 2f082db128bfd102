#pragma once

#include "glyphuser.h"
#include "gobject.h"
#include "norvane/norvaneaccount.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// The application's side of a registered account service: it wraps the plug-in's service,
// keeps the user's state in a GlyphUser and serves the account actions of the bus (log in,
// log out, log in automatically at start, stop at closing). It also answers the online
// translators' credentials (pseudo keys 0xFF01 to 0xFF03) from the settings.
//
// Logins run on pool threads. They never read the settings: the values they need are copied
// on the GUI thread whenever the settings may have changed, and read from that copy.
class qNorvaneAccount : public GObject, public Norvane::NorvaneAccount
{
    Q_OBJECT

public:
    enum : int {
        PseudoGoogleKey = 0xFF01,
        PseudoBingClientId = 0xFF02,
        PseudoBingClientSecret = 0xFF03,
        CloseWaitMs = 5000,
        MaxPictureSide = 1024
    };

    explicit qNorvaneAccount(Norvane::NorvaneAccount *service);
    // Logs a logged-in user out through the service, which must still exist.
    ~qNorvaneAccount() override;

    // Makes the glyph manager wrap every account service in a qNorvaneAccount, and lets the
    // settings read a login's user name and digest from action 59.
    static void Install();

    const char *GetName() override;
    int Login(const char *user, const char *passwordDigest) override;
    int Logout() override;
    int GetData(const char *key, void **out, int *outLength) override;

    // GetData("token") as text; empty when that fails.
    QString GetToken();
    GlyphUser *User() { return &m_user; }

    void HandleAction(const Action &action) override;
    bool HandleActionAsync(const Action &action) override;

    // GUI thread: copies the credentials and translator keys the pool threads read.
    void RefreshSettings();

private:
    struct Snapshot
    {
        QByteArray googleKey;
        QByteArray bingClientId;
        QByteArray bingClientSecret;
        QByteArray user;
        QByteArray pass;
        QByteArray autoLogin;
        bool hasCredential = false;
    };

    Snapshot SettingsSnapshot() const;
    void FetchPicture();
    // The service's reason when its last login got no answer; empty when it answered.
    QString NoAnswerReason();
    void PostUser(int kind);

    Norvane::NorvaneAccount *m_service;
    std::mutex m_mutex; // login, logout and the stop request
    GlyphUser m_user;
    std::atomic<bool> m_stopping{false};

    mutable std::mutex m_snapshotMutex;
    Snapshot m_snapshot;

    // Asynchronous handlers still running; the destructor waits for them.
    std::mutex m_busyMutex;
    std::condition_variable m_idle;
    int m_busy = 0;
};
