#pragma once

#include <QChar>

namespace rtf {

// The characters of the bytes 0x80..0x9F of code page 1252; the bytes it leaves unused map to the
// control character of the same value. The other bytes are Latin-1.
inline constexpr char16_t kCp1252High[32] = {
    0x20AC,
    0x0081,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0x008D,
    0x017D,
    0x008F,
    0x0090,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0x009D,
    0x017E,
    0x0178,
};

inline QChar cp1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(byte);
}

// The byte of code page 1252 for a character, or -1 when the code page has none.
inline int cp1252Byte(char16_t c)
{
    if (c >= 0xA0 && c <= 0xFF)
        return c;
    for (int i = 0; i < 32; ++i) {
        if (kCp1252High[i] == c && (c < 0x80 || c >= 0xA0))
            return 0x80 + i;
    }
    return -1;
}

} // namespace rtf
