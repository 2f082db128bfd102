#pragma once

#include <QMetaType>
#include <QString>

// The request of the login (62) and logout (64) actions, posted by the account panel with
// DeleteLoginInfo as completion callback. The password is only its HashPassword digest.
struct LoginInfo
{
    QString user;
    QString digest;
};

Q_DECLARE_METATYPE(LoginInfo *)

class QVariant;

// Completion callback of actions 62 and 64: deletes the LoginInfo of the payload.
void DeleteLoginInfo(QVariant *data);

// The lower-case hexadecimal MD5 digest of the password's UTF-8 bytes (32 characters).
QString HashPassword(const QString &password);
