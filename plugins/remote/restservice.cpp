/*
 * Runs each command on a fresh RestStream opened on the stored endpoint. Receive runs only after
 * Send returns 0, and the first nonzero result is returned.
 */
#include "restservice.h"
#include "reststream.h"

RestService::RestService(const QByteArray &url, int port)
    : m_url(url)
    , m_endpoint{m_url.constData(), port}
{
}

int RestService::Execute(RestCommand *command, int)
{
    if (!command)
        return 0x10000;
    RestStream stream;
    stream.Open(&m_endpoint);
    int result = stream.Send(command);
    if (result == 0)
        result = stream.Receive(command);
    return result;
}
