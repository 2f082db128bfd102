#pragma once

// Turns commands into request bytes and reply bytes back into the command. One adapter
// serves one stream; decoding may be resumed across calls as bytes arrive.
template<class Command> class ProtocolAdapter
{
public:
    // Writes the request into buffer; when *length is too small, stores the needed size
    // in *length and returns 0x100000.
    virtual int Encode(char *buffer, unsigned *length, const Command *command) = 0;
    // Consumes up to *length bytes of data (*length becomes the count consumed). 0 when a
    // whole reply was handed to the command, 0x100000 when more data is needed.
    virtual int Decode(const char *data, int *length, Command *command) = 0;
    // Drops a partly decoded reply.
    virtual int Reset() = 0;
    virtual ~ProtocolAdapter() = default;
};
