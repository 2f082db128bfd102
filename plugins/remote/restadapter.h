#pragma once

#include "protocoladapter.h"
#include "restcommand.h"

#include <QByteArray>

// Writes a command's parameters as a percent-encoded query (GET) or form body (POST) and
// reads an answer body as XML, JSON or raw text into the command's answer entries.
class RestAdapter : public ProtocolAdapter<RestCommand>
{
public:
    // The decoded entries of one answer may hold at most this many bytes in all: the texts
    // of nested XML elements repeat their children's, which a hostile answer could inflate.
    enum { MaxAnswerBytes = 16 * 1024 * 1024 };

    int Encode(char *buffer, unsigned *length, const RestCommand *command) override;
    // 0 when the answer was read (or the command already had answers); 0x100000 when the
    // data is empty or not a document of the command's format.
    int Decode(const char *data, int *length, RestCommand *command) override;
    int Reset() override { return 0; }

    // The encoded parameters alone, as Encode writes them.
    static QByteArray EncodeParameters(const RestCommand *command);
};
