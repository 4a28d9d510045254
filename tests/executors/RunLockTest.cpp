/*
 * Pins down how a lock that belongs to one run at a time is taken, passed on and freed. TryTake,
 * Handover, Release and ReleaseAll change the holder, and IsBusy and GetHolder read the state back
 * after each step. The three ints stand for runs, and only their addresses are passed in, so their
 * values play no part.
 */
#include "executors/RunLock.h"

#include <gtest/gtest.h>

namespace {
int runA, runB, starter;
}

TEST(RunLock, SecondTakeFailsUntilTheHolderReleases)
{
    RunLock lock;
    EXPECT_FALSE(lock.IsBusy());
    ASSERT_TRUE(lock.TryTake(&runA));
    EXPECT_TRUE(lock.IsBusy());
    EXPECT_EQ(lock.GetHolder(), &runA);
    EXPECT_FALSE(lock.TryTake(&runB));
    EXPECT_FALSE(lock.TryTake(&runA)); // not re-entrant
    EXPECT_EQ(lock.GetHolder(), &runA);

    EXPECT_TRUE(lock.Release(&runA));
    EXPECT_FALSE(lock.IsBusy());
    EXPECT_TRUE(lock.TryTake(&runB));
}

TEST(RunLock, ReleaseByAnotherRunOrOfAFreeLockDoesNothing)
{
    RunLock lock;
    EXPECT_FALSE(lock.Release(&runA)); // free: no effect
    EXPECT_FALSE(lock.Release(nullptr));
    EXPECT_FALSE(lock.IsBusy());

    ASSERT_TRUE(lock.TryTake(&runA));
    EXPECT_FALSE(lock.Release(&runB)); // e.g. a folder run ending beside it
    EXPECT_FALSE(lock.Release(nullptr));
    EXPECT_EQ(lock.GetHolder(), &runA);
    EXPECT_FALSE(lock.TryTake(&runB));
}

TEST(RunLock, NoRunCannotTakeIt)
{
    RunLock lock;
    EXPECT_FALSE(lock.TryTake(nullptr));
    EXPECT_FALSE(lock.IsBusy());
}

TEST(RunLock, HandoverPassesItToTheStartedRunOnly)
{
    RunLock lock;
    ASSERT_TRUE(lock.TryTake(&starter));
    EXPECT_FALSE(lock.Handover(&runB, &runA)); // not the holder
    EXPECT_FALSE(lock.Handover(&starter, nullptr));
    EXPECT_EQ(lock.GetHolder(), &starter);
    EXPECT_TRUE(lock.Handover(&starter, &runA));
    // The starter gave up its hold in the handover, so its own late Release is refused and the
    // started run keeps the lock until it releases it itself.
    EXPECT_FALSE(lock.Release(&starter));
    EXPECT_TRUE(lock.Release(&runA));
    EXPECT_FALSE(lock.Handover(&runA, &runB)); // free lock stays free
    EXPECT_FALSE(lock.IsBusy());
}

TEST(RunLock, ReleaseAllFreesWhateverHoldsIt)
{
    RunLock lock;
    lock.ReleaseAll();
    EXPECT_FALSE(lock.IsBusy());
    ASSERT_TRUE(lock.TryTake(&runA));
    lock.ReleaseAll();
    EXPECT_FALSE(lock.IsBusy());
    EXPECT_TRUE(lock.TryTake(&runB));
}
