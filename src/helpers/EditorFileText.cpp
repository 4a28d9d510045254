/*
 * Converts between the raw bytes of a file and the UTF-8 text an editor shows. Decoding strips a
 * byte order mark and remembers it in a flag, which encoding takes back to restore the mark. Text
 * that is not valid UTF-8, or that holds a NUL, is still returned for display but marked as not
 * writable, with the reason.
 */
#include "helpers/EditorFileText.h"

#include <cstring>

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Length of the well-formed sequence starting at p (1 to 4), 0 when none.
size_t SequenceLength(const unsigned char* p, size_t left)
{
    // The first byte is read before `left` is looked at, so callers must pass at least one byte.
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to 0 like stray
    // continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0; // overlong
        else if (c == 0xED)
            high = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90; // overlong
        else if (c == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    // Testing `left` first keeps a sequence cut off by the end of the data from being read past
    // it.
    if (left < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return length;
}

// Meant for bytes from 0x80 up, which take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
void AppendLatin1(std::string& out, unsigned char c)
{
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

} // namespace

// The result is where the bad sequence starts, not the byte that breaks it: 41 C3 28 gives 1.
size_t FindInvalidUtf8(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t length = SequenceLength(p + i, size - i);
        if (length == 0)
            return i;
        i += length;
    }
    return std::string::npos;
}

EditorFileText DecodeEditorFile(const std::string& bytes)
{
    EditorFileText result;
    size_t start = 0;
    if (bytes.compare(0, 3, kByteOrderMark) == 0) {
        result.byteOrderMark = true;
        start = 3;
    }
    const char* data = bytes.data() + start;
    const size_t size = bytes.size() - start;
    const size_t bad = FindInvalidUtf8(data, size);
    // NUL is valid UTF-8, so it needs a search of its own.
    const void* nul = std::memchr(data, '\0', size);

    if (bad == std::string::npos) {
        result.text.assign(data, size);
    } else {
        // Shown, never saved: each stray byte as its Latin-1 character.
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        result.text.reserve(size + size / 8);
        // Everything before `bad` has been checked already, so the repair starts there.
        result.text.append(data, bad);
        for (size_t i = bad; i < size;) {
            const size_t length = p[i] < 0x80 ? 1 : SequenceLength(p + i, size - i);
            if (length == 0) {
                AppendLatin1(result.text, p[i]);
                ++i;
            } else {
                result.text.append(data + i, length);
                i += length;
            }
        }
    }

    if (bad != std::string::npos) {
        result.writable = false;
        // Adding `start` makes the offset count from the start of the file, mark included: text
        // offset 4 after a mark is reported as byte 7.
        result.problem = wxString::Format("it is not UTF-8 text (byte %zu is not part of a UTF-8 character)",
                                          bad + start);
    } else if (nul) {
        result.writable = false;
        result.problem = wxString::Format("it holds a NUL byte at byte %zu and looks like a binary file",
                                          static_cast<size_t>(static_cast<const char*>(nul) - data) + start);
    }
    return result;
}

// The text is copied unchecked; only the mark is added.
std::string EncodeEditorFile(const char* text, size_t size, bool byteOrderMark)
{
    std::string bytes;
    bytes.reserve(size + 3);
    if (byteOrderMark)
        bytes.append(kByteOrderMark, 3);
    bytes.append(text, size);
    return bytes;
}
