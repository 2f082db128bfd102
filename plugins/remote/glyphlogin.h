#pragma once

#include "norvane/norvaneaccount.h"

#include <QByteArray>

#include <memory>
#include <mutex>

class LoginToken;
class RestService;

// The account service of the remote-services plug-in: logs a user in at the account server,
// keeps the login token (shared with the remote translator), logs out and fetches named
// data of the logged-in user. Every exchange is a REST command whose answer is XML.
class GlyphLogin : public Norvane::NorvaneAccount
{
public:
    // url: the account endpoint's whole address; token: where the login token is kept.
    GlyphLogin(const QByteArray &url, int port, LoginToken *token);
    virtual ~GlyphLogin();

    const char *GetName() override;
    // The password is sent as given: callers pass its MD5 digest. 0, 0x10000 for a missing
    // argument, 0xc000000 when the request failed or the answer holds no token.
    int Login(const char *user, const char *password) override;
    // 0x50000 when nobody is logged in; otherwise the request's result. The token is gone
    // afterwards either way.
    int Logout() override;
    // data: a new zero-terminated copy the caller deletes; length excludes the zero.
    // NoAnswerKey is answered from the last login, without a request; 0x30000 when that
    // login was answered.
    int GetData(const char *key, void **data, int *length) override;

private:
    std::unique_ptr<RestService> m_service;
    LoginToken *m_token;
    std::mutex m_loginMutex;
    QByteArray m_noAnswer; // guarded by m_loginMutex
};
