// The program's allocator gives a big block back to the system when it is
// freed, whatever was freed before it: a run's report of many megabytes must
// not stay held because an earlier one of the same size was freed first.
#include "support/ResidentMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr long long kMiB = 1024 * 1024;

// Allocates `bytes`, touches every page, frees them; what stays held.
long long HeldAfterFreeing(size_t bytes)
{
    const long long before = testsupport::HeldBytes();
    char* block = static_cast<char*>(std::malloc(bytes));
    EXPECT_NE(block, nullptr);
    if (block == nullptr)
        return 0;
    std::memset(block, 1, bytes);
    // The compiler must not drop the block as unused.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
    return testsupport::HeldBytes() - before;
}

} // namespace

TEST(FreedMemory, BigBlocksGoBackAtOnceWhateverWasFreedBefore)
{
    // The same size twice (the default allocator keeps the second), a
    // small one, a bigger and a smaller one after them.
    const size_t sizes[] = {30 * kMiB, 30 * kMiB, 2 * kMiB, 40 * kMiB, 25 * kMiB, 30 * kMiB};
    for (size_t bytes : sizes)
        EXPECT_LT(HeldAfterFreeing(bytes), 1 * kMiB) << bytes / kMiB << " MiB freed stayed held";
}
