// The trace ports a test binary's start-ups take instead of the program's
// range: never a port an outgoing connection could be given meanwhile,
// never the program's range, all free when chosen, and different for test
// binaries started side by side.
#include "executors/TraceWire.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

using testsupport::ChooseTestPorts;
using testsupport::PortRange;

namespace {

bool Overlaps(const PortRange& range, int first, int last)
{
    return range.first <= last && range.last >= first;
}

} // namespace

TEST(TestTracePorts, AreFreeOutsideTheOutgoingRangeAndTheProgramsRange)
{
    const auto allFree = [](int) { return true; };
    // Ports other programs hold: a whole block near the start and single
    // ports here and there.
    const auto someHeld = [](int port) { return !(port >= 20000 && port < 20100) && port % 7 != 0; };
    const struct Row {
        const char* name;
        int outgoingFirst, outgoingLast;
        unsigned seed;
        std::function<bool(int)> isFree;
        int areaFirst, areaLast; // where the block must lie
    } rows[] = {
        {"the kernel's default range", 32768, 60999, 4242, allFree, 20000, 31999},
        {"seed zero", 32768, 60999, 0, allFree, 20000, 31999},
        {"a seed far beyond the blocks", 32768, 60999, 4000000000u, allFree, 20000, 31999},
        {"held ports are skipped", 32768, 60999, 3, someHeld, 20000, 31999},
        {"an outgoing range over half the area", 26000, 60999, 1999, allFree, 20000, 25999},
        {"an outgoing range over the whole area", 15000, 40000, 77, allFree, 10000, 65535},
        {"almost every port outgoing", 1024, 65000, 5, allFree, 65001, 65535},
        {"a range of one port", 30000, 30000, 1667, allFree, 20000, 31999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const PortRange range = ChooseTestPorts(row.outgoingFirst, row.outgoingLast, row.seed, 6, row.isFree);
        EXPECT_EQ(range.size(), 6);
        EXPECT_GE(range.first, row.areaFirst);
        EXPECT_LE(range.last, row.areaLast);
        EXPECT_FALSE(Overlaps(range, row.outgoingFirst, row.outgoingLast)) << range.first;
        EXPECT_FALSE(Overlaps(range, kFirstTracePort, kLastTracePort)) << range.first;
        for (int port = range.first; port <= range.last; ++port)
            EXPECT_TRUE(row.isFree(port)) << port;
    }
}

TEST(TestTracePorts, BinariesStartedSideBySideGetBlocksOfTheirOwn)
{
    // Process ids handed out one after another, as ctest -j starts them.
    std::set<int> firsts;
    for (unsigned pid = 31000; pid < 31064; ++pid) {
        const PortRange range = ChooseTestPorts(32768, 60999, pid, 6, [](int) { return true; });
        EXPECT_TRUE(firsts.insert(range.first).second) << pid;
        EXPECT_EQ((range.first - 20000) % 6, 0) << "blocks do not overlap";
    }
    // The same id gets the same block: a choice is not a draw.
    const auto free = [](int) { return true; };
    EXPECT_EQ(ChooseTestPorts(32768, 60999, 99, 6, free).first, ChooseTestPorts(32768, 60999, 99, 6, free).first);
}

TEST(TestTracePorts, WithNothingFreeOrNoRoomLeftABlockIsStillNamed)
{
    // The start-up then reports each port it cannot bind; a block of no
    // ports, or port 0, would listen wherever the system likes.
    const struct {
        const char* name;
        int outgoingFirst, outgoingLast;
        bool free;
    } rows[] = {
        {"every port held", 32768, 60999, false},
        {"every port outgoing", 1, 65535, true},
        {"every port outgoing and held", 1024, 65535, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const bool free = row.free;
        const PortRange range =
            ChooseTestPorts(row.outgoingFirst, row.outgoingLast, 12345, 6, [free](int) { return free; });
        EXPECT_EQ(range.size(), 6);
        EXPECT_GE(range.first, 10000);
        EXPECT_LE(range.last, 65535);
    }
}

// This binary's own choice, on this machine: the kernel's range read from
// /proc, and ports that really are free (nothing in this binary listens).
TEST(TestTracePorts, ThisBinarysPortsAreFreeAndOutsideThisMachinesOutgoingRange)
{
    int outgoingFirst = 0, outgoingLast = 0;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> outgoingFirst >> outgoingLast;
    ASSERT_GT(outgoingLast, 0);
    const PortRange range = testsupport::TestTracePorts();
    EXPECT_EQ(range.size(), testsupport::kTestTracePortCount);
    EXPECT_FALSE(Overlaps(range, outgoingFirst, outgoingLast)) << range.first;
    EXPECT_FALSE(Overlaps(range, kFirstTracePort, kLastTracePort)) << range.first;
    EXPECT_EQ(testsupport::TestTracePorts().first, range.first) << "chosen once per binary";
    int freeNow = 0;
    for (int port = range.first; port <= range.last; ++port)
        freeNow += testsupport::LoopbackPortIsFree(port) ? 1 : 0;
    // A test binary running beside this one may have taken one since.
    EXPECT_GE(freeNow, range.size() - 1);
    EXPECT_FALSE(testsupport::LoopbackPortIsFree(0));
    EXPECT_FALSE(testsupport::LoopbackPortIsFree(65536));
}
