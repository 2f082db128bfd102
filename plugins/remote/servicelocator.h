#pragma once

#include "service.h"

// Finds a service at an endpoint; null when there is none.
template<class Request> class ServiceLocator
{
public:
    virtual Service<Request> *Locate(const Endpoint *endpoint) = 0;
    virtual ~ServiceLocator() = default;
};
