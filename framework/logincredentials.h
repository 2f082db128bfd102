#pragma once

#include <QMetaType>
#include <QString>

// The saved login as the account settings dialog posts it with action 4: the settings turn
// it into their credential keys. The password is only ever its lower-case hex MD5 digest.
struct LoginCredentials
{
    QString user;
    QString password;
    bool autoLogin = false;
};

Q_DECLARE_METATYPE(LoginCredentials)
