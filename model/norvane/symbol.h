#pragma once

// Plug-in interface of a sign (symbol) of a language. Symbols are created and owned by
// their language; plug-ins only fill them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace Norvane {

class Language;

class Symbol
{
public:
    // Up to eight bytes of UTF-8 (a sign code such as "A1"), zero padded. The bytes are the
    // little-endian image of an unsigned 64-bit number, and ids order by that number, not
    // by text: "A1" < "B1" < "A10". Eight bytes leave no terminator, so the text is always
    // read with a bound.
    struct alignas(8) SymbolId
    {
        unsigned char bytes[8];

        static SymbolId FromText(const char *text, std::size_t length)
        {
            SymbolId id{};
            if (text) {
                if (length > sizeof id.bytes)
                    length = sizeof id.bytes;
                std::memcpy(id.bytes, text, length);
            }
            return id;
        }
        static SymbolId FromText(const char *text)
        {
            return FromText(text, text ? strnlen(text, sizeof(SymbolId::bytes)) : 0);
        }
        static SymbolId FromText(const std::string &text)
        {
            return FromText(text.data(), text.size());
        }
        static SymbolId FromValue(std::uint64_t value)
        {
            SymbolId id{};
            for (std::size_t i = 0; i < sizeof id.bytes; ++i)
                id.bytes[i] = static_cast<unsigned char>(value >> (8 * i));
            return id;
        }

        std::uint64_t Value() const
        {
            std::uint64_t value = 0;
            for (std::size_t i = sizeof bytes; i-- > 0;)
                value = (value << 8) | bytes[i];
            return value;
        }
        // Bytes before the first zero byte, at most eight.
        std::size_t Length() const
        {
            std::size_t n = 0;
            while (n < sizeof bytes && bytes[n])
                ++n;
            return n;
        }
        std::string Text() const
        {
            return std::string(reinterpret_cast<const char *>(bytes), Length());
        }
        bool IsNull() const { return Value() == 0; }

        friend bool operator==(const SymbolId &a, const SymbolId &b)
        {
            return a.Value() == b.Value();
        }
        friend bool operator!=(const SymbolId &a, const SymbolId &b)
        {
            return a.Value() != b.Value();
        }
        friend bool operator<(const SymbolId &a, const SymbolId &b)
        {
            return a.Value() < b.Value();
        }
        friend bool operator>(const SymbolId &a, const SymbolId &b)
        {
            return a.Value() > b.Value();
        }
        friend bool operator<=(const SymbolId &a, const SymbolId &b)
        {
            return a.Value() <= b.Value();
        }
        friend bool operator>=(const SymbolId &a, const SymbolId &b)
        {
            return a.Value() >= b.Value();
        }
    };

    virtual const SymbolId *GetId() = 0;
    virtual const int *GetCategory() = 0;
    virtual Language *GetLanguage() = 0;
    // Returns the symbol itself.
    virtual Symbol *SetCategory(const int *index) = 0;
    // 0 new, 0x20000 replaced, 0x400 data that is no picture (nothing stored).
    virtual int AddPixmapData(unsigned short key, const char *data, int size) = 0;
    virtual int AddPixmapFile(unsigned short key, const char *path) = 0;
    // The symbol with the next greater id in the same language, or null.
    virtual Symbol *Next() = 0;

protected:
    // Symbols belong to their language and are never deleted through this interface.
    ~Symbol() = default;
};

static_assert(sizeof(Symbol::SymbolId) == 8, "a symbol id is one 64-bit value");

} // namespace Norvane
