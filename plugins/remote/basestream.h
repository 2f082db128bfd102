#pragma once

#include "endpoint.h"

// A byte stream that sends commands and receives their replies.
template<class Command> class BaseStream
{
public:
    virtual int Write(const char *data, unsigned length) = 0;
    virtual int Read(char *buffer, int *length) = 0;
    virtual int WaitForData() = 0;
    virtual void SetMode(int mode) = 0;
    virtual int Send(const Command *command) = 0;
    virtual int Receive(Command *command) = 0;
    virtual int Open(const Endpoint *endpoint) = 0;
    virtual int Close() = 0;
    virtual ~BaseStream() = default;
};
