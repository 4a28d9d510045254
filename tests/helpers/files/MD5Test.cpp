/*
 * Checks MD5 digests against the published test suite and the md5sum tool, which must be
 * installed, with messages passed whole and in pieces. The lengths sit around the 64-byte block
 * edge, where buffering and padding change course. The class expects updates first, then finalize,
 * then HexDigest.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "helpers/files/MD5.h"
#include "support/TestSupport.h"

using testsupport::TempDir;

namespace {

// Digest of the file as md5sum computes it: an independent reference.
std::string Md5sum(const std::string& path)
{
    int rc = -1;
    const std::string out = testsupport::RunCommand("md5sum '" + path + "'", &rc);
    EXPECT_EQ(rc, 0) << out;
    // md5sum prints 32 hex digits before the file name. Empty output gives an empty string, which
    // fails the caller's comparison.
    return out.substr(0, 32);
}

// The last piece may be shorter: 80 bytes in pieces of 63 are fed as 63 and 17. An empty message
// gets no update at all, and a piece of zero would loop for ever.
std::string DigestInPieces(const std::string& message, size_t piece)
{
    MD5 md5;
    for (size_t at = 0; at < message.size(); at += piece)
        md5.update(message.data() + at, std::min(piece, message.size() - at));
    return md5.finalize().HexDigest();
}

// Bytes that cover every value, so sign and byte order mistakes show.
std::string PatternBytes(size_t length, unsigned seed)
{
    std::string bytes(length, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < length; ++i) {
        // Unsigned arithmetic wraps, so a seed always gives the same bytes. The top byte is taken
        // because the low bits of such a generator repeat quickly.
        x = x * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(x >> 24);
    }
    return bytes;
}

} // namespace

TEST(MD5, Rfc1321TestSuite)
{
    const std::vector<std::pair<std::string, std::string>> suite = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [message, digest] : suite) {
        EXPECT_EQ(MD5(message).HexDigest(), digest) << '"' << message << '"';
        for (size_t piece : {1, 3, 7, 63, 64, 65})
            EXPECT_EQ(DigestInPieces(message, piece), digest) << '"' << message << "\" in pieces of " << piece;
    }
}

// Padding adds one byte and an 8-byte length, so 55 bytes just fill a block (55 + 1 + 8 = 64) and
// 56 need a second. The same edge returns at 119 and 120.
TEST(MD5, PaddingBoundariesMatchMd5sum)
{
    TempDir tmp;
    for (size_t length : {55, 56, 57, 63, 64, 65, 119, 120, 127, 128}) {
        const std::string message = PatternBytes(length, static_cast<unsigned>(length));
        const std::string path = tmp.file("m" + std::to_string(length));
        testsupport::WriteBytes(path, message);
        const std::string expected = Md5sum(path);
        EXPECT_EQ(MD5(message).HexDigest(), expected) << length << " bytes";
        EXPECT_EQ(DigestInPieces(message, 17), expected) << length << " bytes in pieces";
    }
}

TEST(MD5, HexDigestOnlyAfterFinalize)
{
    MD5 md5;
    EXPECT_EQ(md5.HexDigest(), "");
    md5.update("abc", 3);
    EXPECT_EQ(md5.HexDigest(), "");
    md5.finalize();
    EXPECT_EQ(md5.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    // Neither a second finalize nor a late update changes the digest.
    md5.finalize();
    md5.update("def", 3);
    EXPECT_EQ(md5.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
}

// Just over 512 MiB: the message length in bits no longer fits in 32 bits,
// which is where a 32-bit length count would give a wrong digest.
TEST(MD5, LargeFileStreamedInChunksMatchesMd5sum)
{
    TempDir tmp;
    const std::string path = tmp.file("large.bin");
    const size_t chunk = (1u << 20) + 13; // odd size: chunks straddle blocks
    // 537,919,495 bytes are 4,303,355,960 bits, just above 2^32.
    const size_t total = (size_t(513) << 20) + 7;
    {
        // The inner scope closes the file, so all of it is written before it is read back.
        std::ofstream out(path, std::ios::binary);
        std::string block = PatternBytes(chunk, 7);
        for (size_t written = 0; written < total; written += chunk) {
            block[0] = static_cast<char>(written >> 20); // no two chunks alike
            out.write(block.data(), static_cast<std::streamsize>(std::min(chunk, total - written)));
        }
        ASSERT_TRUE(out.good());
    }

    MD5 md5;
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(chunk);
    size_t read = 0;
    // The last, short read sets the fail state although it delivered bytes; gcount keeps them from
    // being skipped.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
        md5.update(buffer.data(), static_cast<size_t>(in.gcount()));
        read += static_cast<size_t>(in.gcount());
    }
    ASSERT_EQ(read, total);
    EXPECT_EQ(md5.finalize().HexDigest(), Md5sum(path));
    std::remove(path.c_str());
}
