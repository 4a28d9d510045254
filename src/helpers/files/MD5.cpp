/*
 * Computes an MD5 digest over input given whole or in pieces. Bytes pass from update() into a
 * 64-byte buffer, and full blocks go through Transform(), which folds them into four state words.
 * finalize() pads the message through the same update() path and stores the digest, which
 * HexDigest() then prints. How full the buffer is gets derived from the running bit count, so the
 * count and the buffer must change together.
 */
#include "helpers/files/MD5.h"

#include <cstdio>
#include <cstring>

namespace {

// n must stay within 1 to 31, since shifting a 32-bit value by 32 is undefined; the table below
// holds 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

inline uint32_t LoadLE(const unsigned char* p)
{
    // Built by shifts, so neither the host's byte order nor the alignment of p matters: bytes 01
    // 02 03 04 give 0x04030201.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLE(uint32_t v, unsigned char* p)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Per-step shift amounts and the sine-derived constants of RFC 1321.
const int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

} // namespace

MD5::MD5() { Init(); }

MD5::MD5(const std::string& text)
{
    Init();
    update(text.data(), text.size());
    finalize();
}

void MD5::Init()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_bitCount = 0;
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_digest, 0, sizeof m_digest);
    m_finalized = false;
}

void MD5::Transform(const unsigned char block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = LoadLE(block + 4 * i);

    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int k;
        // Four rounds of 16 steps, each with its own mixing function and order of message words:
        // step 16 reads word (5 * 16 + 1) % 16 = 1, step 17 word 6.
        switch (i / 16) {
        case 0: f = F(b, c, d); k = i; break;
        case 1: f = G(b, c, d); k = (5 * i + 1) % 16; break;
        case 2: f = H(b, c, d); k = (3 * i + 5) % 16; break;
        default: f = I(b, c, d); k = (7 * i) % 16; break;
        }
        const uint32_t rotated = b + RotateLeft(a + f + x[k] + kSine[i], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = rotated;
    }
    // Added to the old state, not stored over it, so the result depends on every earlier block.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const unsigned char* input, size_t length)
{
    if (m_finalized || length == 0)
        return;
    // Bytes already waiting in the buffer, taken before the count grows: after 70 bytes the count
    // is 560 bits, and 70 & 63 gives 6.
    size_t index = static_cast<size_t>((m_bitCount >> 3) & 0x3F);
    // The length field is the message length in bits modulo 2^64 (RFC 1321).
    m_bitCount += static_cast<uint64_t>(length) << 3;

    size_t i = 0;
    const size_t room = 64 - index;
    // With 60 bytes waiting and 100 arriving, 4 complete the buffer, 64 are hashed in place and
    // the last 32 are kept below.
    if (length >= room) {
        std::memcpy(m_buffer + index, input, room);
        Transform(m_buffer);
        // Whole blocks go straight from the input, without a copy.
        for (i = room; i + 63 < length; i += 64)
            Transform(input + i);
        index = 0;
    }
    std::memcpy(m_buffer + index, input + i, length - i);
}

void MD5::update(const char* input, size_t length)
{
    update(reinterpret_cast<const unsigned char*>(input), length);
}

MD5& MD5::finalize()
{
    if (m_finalized)
        return *this;

    // The length must be saved before padding, because update() counts the padding bytes too.
    unsigned char lengthBytes[8];
    StoreLE(static_cast<uint32_t>(m_bitCount), lengthBytes);
    StoreLE(static_cast<uint32_t>(m_bitCount >> 32), lengthBytes + 4);

    static const unsigned char padding[64] = {0x80};
    const size_t index = static_cast<size_t>((m_bitCount >> 3) & 0x3F);
    // Pads to 56 bytes modulo 64, leaving 8 for the length: index 3 takes 53 bytes, while index 60
    // takes 60 and spills into another block. At least one byte is added, and at most 64, the size
    // of the array.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    update(padding, padLength);
    update(lengthBytes, 8);

    for (int i = 0; i < 4; ++i)
        StoreLE(m_state[i], m_digest + 4 * i);
    // Nothing of the message stays behind in the context.
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_bitCount = 0;
    // Set only after both updates, which a finalized context would ignore.
    m_finalized = true;
    return *this;
}

std::string MD5::HexDigest() const
{
    if (!m_finalized)
        return std::string();
    // 32 digits and a terminator; each snprintf overwrites the terminator of the one before.
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", m_digest[i]);
    return std::string(hex, 32);
}
