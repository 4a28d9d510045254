#include "helpers/Utf8.h"

namespace {

bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Length of the well-formed sequence at p (1 to 4) and its code point, or 0
// when the bytes there are not one (overlong forms, surrogates and values
// above U+10FFFF included).
size_t DecodeOne(const unsigned char* p, size_t left, wxUint32* code)
{
    const unsigned char b0 = p[0];
    if (b0 < 0x80) {
        *code = b0;
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0)
            low = 0xA0;
        else if (b0 == 0xED)
            high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            low = 0x90;
        else if (b0 == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    wxUint32 value = b0 & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(p[i]))
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    *code = value;
    return length;
}

} // namespace

wxString DecodeUtf8(const char* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    wxString out;
    out.reserve(size);
    size_t i = 0;
    while (i < size) {
        wxUint32 code = 0;
        const size_t used = DecodeOne(bytes + i, size - i, &code);
        if (used == 0) {
            out += wxUniChar(static_cast<wxUint32>(bytes[i]));
            ++i;
        } else {
            out += wxUniChar(code);
            i += used;
        }
    }
    return out;
}
