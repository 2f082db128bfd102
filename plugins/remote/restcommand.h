#pragma once

#include <QString>

// One REST request and its answer: the parameters (sent as a URL query or a form body),
// raw headers, how to send it, and the answer entries the adapter decoded.
//
// The three lists are singly linked and grow at their head, so each runs in the reverse of
// the order of addition; the wire order of the parameters is that list order.
class RestCommand
{
public:
    enum Method { Get = 1, Post = 2, PostDelete = 3 };
    enum Format { Xml = 0, Json = 1, Raw = 2 };

    struct Pair
    {
        char *name; // the answer key; null for a raw answer
        char *value;
        Pair *next;
    };

    // protocol: a QSsl::SslProtocol value; 0 asks for the secure protocols of the TLS library.
    RestCommand(int method, int format, int protocol);
    ~RestCommand();

    RestCommand(const RestCommand &) = delete;
    RestCommand &operator=(const RestCommand &) = delete;

    // Both texts are copied; 0x10000 when either is null.
    int AddParameter(const char *name, const char *value);
    int AddHeader(const char *name, const char *value);
    // Used by the adapter: key may be null; the value is copied with its length.
    int AddAnswer(const char *key, const char *value, int length);
    void ClearAnswers();

    const Pair *Parameters() const { return m_parameters; }
    const Pair *Headers() const { return m_headers; }
    const Pair *Answers() const { return m_answers; }
    int GetMethod() const { return m_method; }
    int GetFormat() const { return m_format; }
    int GetProtocol() const { return m_protocol; }
    // The HTTP status of the answer (0 while none came): callers tell refused credentials
    // (401, 403) from other failures.
    int HttpStatus() const { return m_httpStatus; }
    void SetHttpStatus(int status) { m_httpStatus = status; }
    // Why no whole answer came (no such host, connection refused, TLS failure, timeout, a
    // connection cut short), in the system's words; empty when the server answered, whatever
    // it said.
    QString NoAnswer() const { return m_noAnswer; }
    void SetNoAnswer(const QString &reason) { m_noAnswer = reason; }

private:
    static void FreeList(Pair *&list);

    Pair *m_parameters = nullptr;
    Pair *m_headers = nullptr;
    Pair *m_answers = nullptr;
    int m_method;
    int m_format;
    int m_protocol;
    int m_httpStatus = 0;
    QString m_noAnswer;
};
