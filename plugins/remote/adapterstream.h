/*
 * Turns commands into bytes and back through a protocol adapter the stream owns, leaving the byte
 * transport to the concrete stream. Send encodes into a stack buffer, switches to a heap buffer
 * when the adapter asks for more room, and writes each encoded piece. Receive appends reads to a
 * fixed buffer until the adapter has decoded one reply, then discards the rest and resets the
 * adapter.
 */
#pragma once

#include "basestream.h"
#include "protocoladapter.h"

#include <cstring>
#include <memory>
#include <vector>

// Send and receive written once over any protocol adapter: the concrete stream supplies only
// the byte transport (Write, Read, WaitForData, Open, Close).
template<class Command> class AdapterStream : public BaseStream<Command>
{
public:
    enum { BufferSize = 16384, StackBufferSize = 256 };

    // Takes ownership: the adapter is deleted with the stream.
    explicit AdapterStream(ProtocolAdapter<Command> *adapter)
        : m_adapter(adapter)
    {
    }

    void SetMode(int mode) override { m_mode = mode; }

    int Send(const Command *command) override
    {
        int result;
        do {
            char stackBuffer[StackBufferSize];
            std::vector<char> grown;
            char *buffer = stackBuffer;
            unsigned length = sizeof(stackBuffer);
            result = m_adapter->Encode(buffer, &length, command);
            // On 0x100000 the adapter has set length to the size it needs; the buffer is regrown
            // to that and encoding retried until it fits.
            while (result == 0x100000) {
                grown.assign(length, 0);
                buffer = grown.data();
                result = m_adapter->Encode(buffer, &length, command);
            }
            if (result != 0 && result != 0x200000)
                return result;
            int written = this->Write(buffer, length);
            if (written != 0)
                return written;
        } while (result == 0x200000);
        return result;
    }

    int Receive(Command *command) override
    {
        int result = 0;
        for (;;) {
            if (this->WaitForData() != 0) {
                result = 0x400000;
                break;
            }
            int got = BufferSize - m_fill;
            result = this->Read(m_buffer + m_fill, &got);
            if (result != 0)
                break;
            if (got <= 0) {
                result = 0;
                break;
            }
            m_fill += got;
            int consumed = m_fill;
            // consumed enters as the bytes held and leaves as the bytes the adapter used; 0x100000
            // keeps the loop reading for more.
            result = m_adapter->Decode(m_buffer, &consumed, command);
            if (result != 0 && result != 0x100000)
                break;
            // A count outside 0..m_fill is taken as the whole buffer; the unused tail is then
            // moved to the front.
            if (consumed < 0 || consumed > m_fill)
                consumed = m_fill;
            std::memmove(m_buffer, m_buffer + consumed, size_t(m_fill - consumed));
            m_fill -= consumed;
            if (result != 0x100000)
                break;
        }
        // One receive reads exactly one reply: whatever followed it is dropped.
        m_fill = 0;
        // Clears the adapter's decoding state so the next reply starts fresh.
        m_adapter->Reset();
        return result;
    }

protected:
    ProtocolAdapter<Command> *adapter() const { return m_adapter.get(); }

private:
    std::unique_ptr<ProtocolAdapter<Command>> m_adapter;
    char m_buffer[BufferSize];
    int m_fill = 0;
    int m_mode = 0;
};
