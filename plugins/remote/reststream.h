#pragma once

#include "endpoint.h"
#include "networkstream.h"
#include "restcommand.h"

#include <QByteArray>
#include <QList>

class QNetworkAccessManager;
class QNetworkReply;
class QSslCertificate;

// One REST request over Qt's network access manager, waited for in a local event loop on the
// caller's thread (a pool thread or the account's). Certificates are always verified; the
// answer is read whole, up to MaxBodyBytes; a silent peer ends in an error after the
// transfer timeout.
class RestStream : public NetworkStream<RestCommand>
{
public:
    enum { MaxBodyBytes = 4 * 1024 * 1024, DefaultTimeoutMs = 30000 };

    RestStream();
    ~RestStream() override;

    int Write(const char *data, unsigned length) override;
    // Takes up to *length bytes of the finished answer's body.
    int Read(char *buffer, int *length) override;
    int WaitForData() override;
    int Send(const RestCommand *command) override;
    // Reads the whole answer and decodes it into the command.
    int Receive(RestCommand *command) override;
    // Stores the endpoint (not owned): its host field holds the whole URL (scheme, host,
    // path); the port is carried but the URL decides. The command chooses the method.
    int Open(const Endpoint *endpoint) override;
    int Close() override { return 0; }

    // Asked while a request waits for its answer: once it says yes, the request is aborted
    // and fails at once (a network error). A request started after it said yes (logging out
    // at close, say) is left to run. Null: requests are never aborted.
    using CancelCheck = bool (*)();
    static void SetCancelCheck(CancelCheck check);

    // The transfer timeout of every later request (tests shorten it).
    static void SetTimeout(int milliseconds);
    static int Timeout();
    // The largest answer body of every later request: MaxBodyBytes unless a test lowers it.
    static void SetBodyLimit(int bytes);
    static int BodyLimit();
    // Adds authorities trusted beside the system's, for private servers and tests; they are
    // added to the verification, nothing is ever ignored.
    static void AddTrustedCertificates(const QList<QSslCertificate> &certificates);
    // Reads PEM certificates from QUILLORA_CA_FILE once; true when it named a usable file.
    static bool LoadTrustedCertificatesFromEnvironment();

private:
    // The status of the finished reply: 0, 0x30000 (HTTP status outside 200 to 202),
    // 0x300000 (network or TLS error, timeout) or 0x100000 (body too large).
    int Outcome() const;
    // Why a reply whose outcome is a network error got no answer, in the system's words.
    QString NoAnswerReason() const;
    void DropReply();

    QNetworkAccessManager *m_manager;
    const Endpoint *m_endpoint = nullptr;
    const RestCommand *m_command = nullptr;
    QNetworkReply *m_reply = nullptr;
    QByteArray m_body;
    int m_bodyRead = 0;
    bool m_tooLarge = false;
    bool m_timedOut = false;
    bool m_cancellable = false; // started before the cancel check said yes
    bool m_cancelled = false;
};
