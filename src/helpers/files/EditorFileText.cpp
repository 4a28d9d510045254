/*
 * Turns the bytes of a file into UTF-8 text for the editor and back. Decoding first sets aside
 * files with a wide byte-order mark, then strips a UTF-8 mark, then looks for malformed sequences
 * and NUL bytes, either of which makes the result read-only with a reason. For a writable result
 * the text is the file's bytes behind the mark, so encoding it unchanged with the same flag gives
 * back the same bytes.
 */
#include "helpers/files/EditorFileText.h"

#include "helpers/files/IOUtils.h"
#include "helpers/text/Utf8.h"

#include <cstring>

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Two-byte UTF-8 form, right only for bytes from 0x80 up: 0xE9 becomes C3 A9. The caller copies
// ASCII bytes unchanged.
void AppendLatin1(std::string& out, unsigned char c)
{
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

} // namespace

size_t FindInvalidUtf8(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t length = Utf8SequenceLength(p + i, size - i);
        if (length == 0)
            return i;
        i += length;
    }
    return std::string::npos;
}

EditorFileText DecodeEditorFile(const std::string& bytes)
{
    EditorFileText result;
    // Tested before the UTF-8 scan: a UTF-16 mark such as FF FE is itself malformed UTF-8, and the
    // file would be shown as stray Latin-1 bytes.
    if (HasWideByteOrderMark(bytes)) {
        // Shown as text, never saved: a save writes UTF-8 only.
        bool whole = true;
        result.text = ToUtf8(DecodeFileBytes(bytes, &whole));
        result.writable = false;
        result.problem = whole ? wxString("it is UTF-16 or UTF-32 text; only UTF-8 is saved")
                               : wxString("it is UTF-16 or UTF-32 text with bytes that are not whole characters "
                                          "(shown as U+FFFD); only UTF-8 is saved");
        return result;
    }
    size_t start = 0;
    if (bytes.compare(0, 3, kByteOrderMark) == 0) {
        result.byteOrderMark = true;
        start = 3;
    }
    const char* data = bytes.data() + start;
    const size_t size = bytes.size() - start;
    const size_t bad = FindInvalidUtf8(data, size);
    // NUL is valid UTF-8, so the scan above passes over it and it needs its own search.
    const void* nul = std::memchr(data, '\0', size);

    if (bad == std::string::npos) {
        result.text.assign(data, size);
    } else {
        // Shown, never saved: each stray byte as its Latin-1 character.
        const auto* p = reinterpret_cast<const unsigned char*>(data);
        result.text.reserve(size + size / 8);
        result.text.append(data, bad);
        // Sound sequences after the first bad byte are kept whole: 61 E9 62 becomes 61 C3 A9 62.
        for (size_t i = bad; i < size;) {
            const size_t length = p[i] < 0x80 ? 1 : Utf8SequenceLength(p + i, size - i);
            if (length == 0) {
                AppendLatin1(result.text, p[i]);
                ++i;
            } else {
                result.text.append(data + i, length);
                i += length;
            }
        }
    }

    // Malformed UTF-8 is reported ahead of a NUL. Both offsets add the stripped mark, so they
    // count from the start of the file: 4 in the text is byte 7.
    if (bad != std::string::npos) {
        result.writable = false;
        result.problem = wxString::Format("it is not UTF-8 text (byte %zu is not part of a UTF-8 character)",
                                          bad + start);
    } else if (nul) {
        result.writable = false;
        result.problem = wxString::Format("it holds a NUL byte at byte %zu and looks like a binary file",
                                          static_cast<size_t>(static_cast<const char*>(nul) - data) + start);
    }
    return result;
}

std::string EncodeEditorFile(const char* text, size_t size, bool byteOrderMark)
{
    std::string bytes;
    bytes.reserve(size + 3);
    if (byteOrderMark)
        bytes.append(kByteOrderMark, 3);
    // The explicit size keeps a NUL in the text from ending the copy early.
    bytes.append(text, size);
    return bytes;
}
