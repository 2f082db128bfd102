#pragma once

#include "endpoint.h"

// A remote service that runs requests of one kind.
template<class Request> class Service
{
public:
    virtual int Execute(Request *request, int mode) = 0;
    virtual const Endpoint *GetEndpoint() const = 0;
    virtual ~Service() = default;
};
