#pragma once

#include "adapterstream.h"

// A stream whose bytes travel over the network.
template<class Command> class NetworkStream : public AdapterStream<Command>
{
public:
    using AdapterStream<Command>::AdapterStream;
};
