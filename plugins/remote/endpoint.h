#pragma once

// Where a stream connects: a host name (or, for the REST streams, a URL) and a TCP port.
struct Endpoint
{
    const char *host;
    int port;
};
