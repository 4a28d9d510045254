#pragma once
// The trace connection's wire format: a running test opens one connection
// per message, writes "TYPE|payload" and ends its sending. The bytes are
// UTF-8 (any other byte is taken as its Latin-1 character). DEBUG and
// CHECK_BREAKPOINT are answered on the same connection with the payload in
// the toolkit's framed message format; every other type gets no reply.
//
// Plain functions over bytes, so the server's socket code stays thin.
#include <wx/string.h>

#include <cstddef>
#include <string>

// Limits of one trace connection: what a hostile or broken peer can cost.
constexpr size_t kTraceMessageByteCap = 1024 * 1024;
constexpr int kTraceConnectionSeconds = 10;
// A connection that has sent nothing by then is closed: idle connections
// must not hold the places real messages need.
constexpr int kTraceIdleSeconds = 2;
constexpr size_t kMaxTraceConnections = 64;

// Ports the server tries, first to last.
constexpr int kFirstTracePort = 7535;
constexpr int kLastTracePort = 7545;

struct TraceWireMessage {
    wxString type;    // leading white space removed, trailing kept
    wxString payload; // everything after the first "|", unchanged
};

// Splits the received bytes. False, leaving `out` alone, when they hold
// nothing but white space (an empty connection).
bool ParseTraceMessage(const std::string& bytes, TraceWireMessage& out);

// True for the types the server answers itself (white space around the type
// ignored, case-sensitive).
bool IsEchoedTraceType(const wxString& type);

// The framed reply: AD DE ED FE, the body length (little-endian), each payload
// character up to the first zero character as a 32-bit little-endian unit,
// a zero unit, then ED FE AD DE and four zero bytes.
std::string FrameTraceReply(const wxString& payload);

// The bytes of one message as they arrive, kept up to kTraceMessageByteCap.
class TraceMessageBuffer {
public:
    // Keeps what fits; false once the cap is reached, when the rest of the
    // stream is to be dropped.
    bool Append(const char* data, size_t size);
    bool Full() const { return m_bytes.size() >= kTraceMessageByteCap; }
    const std::string& Bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};
