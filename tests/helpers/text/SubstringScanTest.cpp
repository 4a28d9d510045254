/*
 * Checks the fast scans FindBytes and FindWideChars against a plain nested-loop search on
 * thousands of random texts, then pins a few edge cases. For a caseless search the needle is
 * lowered before the call, while the text is passed as it is. The seeds are fixed, so a failing
 * round comes back on the next run.
 */
#include "helpers/text/SubstringScan.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The plain definition the fast scans must agree with.
template <typename Str, typename Lower>
size_t Reference(const Str& text, const Str& needle, size_t from, Lower lower)
{
    // Written as a sum because text.size() - needle.size() would wrap around when the needle is
    // the longer one.
    for (size_t i = from; i + needle.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < needle.size() && lower(text[i + k]) == needle[k])
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string::npos;
}

} // namespace

// Random texts over a small alphabet give many near misses at every offset
// of the 16-byte steps.
TEST(SubstringScan, BytesAgreeWithThePlainSearch)
{
    std::mt19937 random(7);
    const std::string alphabet = "aAbB-\n\xC3\xA9";
    const auto same = [](char c) { return c; };
    // Folds A to Z only; the two bytes of the accented letter pass through unchanged.
    const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 80, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        std::string needle(1 + random() % 5, ' ');
        for (char& c : needle)
            c = alphabet[random() % alphabet.size()];
        // The start may equal the text's length, where no needle of one or more bytes can fit.
        const size_t from = text.empty() ? 0 : random() % (text.size() + 1);
        ASSERT_EQ(FindBytes(text.data(), text.size(), needle, false, from), Reference(text, needle, from, same))
            << text << " / " << needle;
        std::string lower = needle;
        for (char& c : lower)
            c = fold(c);
        ASSERT_EQ(FindBytes(text.data(), text.size(), lower, true, from), Reference(text, lower, from, fold))
            << text << " / " << lower;
    }
    // An empty needle is found right at the start position, while a start beyond the end finds
    // nothing.
    EXPECT_EQ(FindBytes("abc", 3, "", false, 2), 2u);
    EXPECT_EQ(FindBytes("abc", 3, "abcd", false), std::string::npos);
    EXPECT_EQ(FindBytes("abc", 3, "c", false, 4), std::string::npos);
}

TEST(SubstringScan, WideCharactersFoldLikeLower)
{
    std::mt19937 random(11);
    // Letters, the two that fold into ASCII from outside it, and other text.
    const std::wstring alphabet = L"iIkKaA\u0130\u212A\u00E9\u00C9 ";
    for (int round = 0; round < 3000; ++round) {
        std::wstring text(random() % 40, L' ');
        for (wchar_t& c : text)
            c = alphabet[random() % alphabet.size()];
        wxString word;
        for (size_t k = 0, n = 1 + random() % 4; k < n; ++k)
            word += alphabet[random() % alphabet.size()];
        const std::wstring lower = LowerForSearch(word);
        const std::wstring exact = word.ToStdWstring();
        // The reference searches a lowered copy and FindWideChars the raw text. Their positions
        // can agree only while LowerForSearch keeps the length unchanged.
        const size_t expectedCaseless =
            Reference(LowerForSearch(text), lower, 0, [](wchar_t c) { return c; });
        ASSERT_EQ(FindWideChars(text.data(), text.size(), lower, true), expectedCaseless);
        ASSERT_EQ(FindWideChars(text.data(), text.size(), exact, false),
                  Reference(text, exact, 0, [](wchar_t c) { return c; }));
    }
}
