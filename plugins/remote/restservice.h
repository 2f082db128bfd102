#pragma once

#include "restcommand.h"
#include "service.h"

#include <QByteArray>

// A REST endpoint (a URL and a port) on which commands run one at a time, each on a fresh
// stream and network access manager that live for that command only.
class RestService : public Service<RestCommand>
{
public:
    // url: the whole address (scheme, host, path), copied.
    RestService(const QByteArray &url, int port);

    // Sends the command and reads its answer into it; 0 or the first error (see RestStream).
    int Execute(RestCommand *command, int mode = 0) override;
    const Endpoint *GetEndpoint() const override { return &m_endpoint; }

private:
    QByteArray m_url;
    Endpoint m_endpoint;
};
