#pragma once
// RFC 1321 message digest, given as 32 lower-case hexadecimal digits.
// Lengths are size_t and the bit count is 64-bit, so inputs of 4 GiB and
// more, whole or in pieces, get the right digest.
#include <cstddef>
#include <cstdint>
#include <string>

class MD5 {
public:
    // A fresh context for incremental use: update(...) then finalize().
    MD5();
    // Digests the whole string; the result is ready on return.
    explicit MD5(const std::string& text);

    void update(const unsigned char* input, size_t length);
    void update(const char* input, size_t length);
    // Appends padding and length and stores the digest; later calls do nothing.
    MD5& finalize();

    // Empty until finalize() has run.
    std::string HexDigest() const;

private:
    void Init();
    void Transform(const unsigned char block[64]);

    uint32_t m_state[4];
    uint64_t m_bitCount;
    unsigned char m_buffer[64];
    unsigned char m_digest[16];
    bool m_finalized;
};
