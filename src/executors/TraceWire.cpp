/*
 * Reads "type|payload" trace messages and builds the binary replies. TraceMessageBuffer collects
 * incoming bytes up to a cap, ParseTraceMessage splits a message, and FrameTraceReply packs a
 * payload.
 */
#include "executors/TraceWire.h"

#include "helpers/text/Utf8.h"

#include <algorithm>
#include <cstdint>

namespace {

void AppendUnit(std::string& out, uint32_t unit)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((unit >> (8 * i)) & 0xFF));
}

} // namespace

bool ParseTraceMessage(const std::string& bytes, TraceWireMessage& out)
{
    const wxString text = DecodeUtf8(bytes);
    wxString trimmed = text;
    if (trimmed.Trim(true).empty())
        return false;
    // Only the first bar splits: "TRACE|a|b" gives the payload "a|b".
    const int bar = text.Find('|');
    if (bar == wxNOT_FOUND) {
        out.type = text;
        out.payload.clear();
    } else {
        out.type = text.Left(static_cast<size_t>(bar));
        out.payload = text.Mid(static_cast<size_t>(bar) + 1);
    }
    out.type.Trim(false);
    return true;
}

bool IsEchoedTraceType(const wxString& type)
{
    wxString name = type;
    name.Trim(true).Trim(false);
    return name == "DEBUG" || name == "CHECK_BREAKPOINT";
}

std::string FrameTraceReply(const wxString& payload)
{
    size_t count = 0;
    while (count < payload.length() && payload[count].GetValue() != 0)
        ++count;
    std::string frame("\xAD\xDE\xED\xFE", 4);
    frame.reserve(24 + 4 * count);
    // The length counts bytes, including the closing zero unit: "ab" gives 4 * 3 = 12, and the
    // whole frame takes 4 + 4 + 12 + 8 = 28 bytes.
    AppendUnit(frame, static_cast<uint32_t>(4 * (count + 1)));
    for (size_t i = 0; i < count; ++i)
        AppendUnit(frame, static_cast<uint32_t>(payload[i].GetValue()));
    AppendUnit(frame, 0);
    frame.append("\xED\xFE\xAD\xDE\0\0\0\0", 8);
    return frame;
}

bool TraceMessageBuffer::Append(const char* data, size_t size)
{
    // std::min keeps the unsigned subtraction from wrapping; bytes beyond the cap are dropped.
    const size_t room = kTraceMessageByteCap - std::min(m_bytes.size(), kTraceMessageByteCap);
    m_bytes.append(data, std::min(size, room));
    return !Full();
}
