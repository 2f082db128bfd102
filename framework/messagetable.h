#pragma once

// The numbered table of translatable texts that the code builds: a source text and its
// translator comment per entry. Entries 0-95 are user-interface texts, entries 96-125 the
// error texts 0-29 of the result codes. Unassigned entries hold two null pointers.
// Both texts are translation keys: keep them exactly as they are, typos included.
struct MessagePair
{
    const char *text;
    const char *comment;
};

extern const MessagePair MessageTable[];
constexpr int MessageTableSize = 126;
constexpr int ErrorTextBase = 96;
constexpr int ErrorTextCount = 30;

// The translation context of every text of the table: the product name.
extern const char MessageContext[];
