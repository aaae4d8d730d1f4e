/*
 * Checks the throttle that makes a key wait after repeated failed logins. The tests pass time
 * points in themselves, so waits and expiry are checked without sleeping. A caller asks Wait()
 * first, reports Began() when a check starts, and then reports its outcome. Most tests use plain
 * string keys; the last uses a Guess, which joins an address with an account so that the two are
 * weighed together.
 */
#include "LoginThrottle.h"

#include <gtest/gtest.h>

namespace {

using Clock = LoginThrottle::Clock;
using namespace std::chrono_literals;

TEST(LoginThrottleTest, EachFailurePastTheFreeOnesDoublesTheWaitUpToItsBound)
{
    LoginThrottle throttle;
    const Clock::time_point t = Clock::now();
    // Using up exactly kFreeFailures must still leave no wait; the next failure is the first that
    // may cost time.
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        throttle.Failed("address:10.0.0.1", t);
    EXPECT_EQ(throttle.Wait("address:10.0.0.1", t), Clock::duration::zero()) << "a few slips are free";
    Clock::duration last{};
    // The time stays at t, so no wait runs down between rounds. Twelve more failures are enough to
    // reach kMaxWait, and going on after that must not exceed it.
    for (int i = 0; i < 12; ++i) {
        throttle.Failed("address:10.0.0.1", t);
        const Clock::duration wait = throttle.Wait("address:10.0.0.1", t);
        EXPECT_GE(wait, last) << i;
        EXPECT_LE(wait, Clock::duration(LoginThrottle::kMaxWait)) << i;
        last = wait;
    }
    EXPECT_EQ(last, Clock::duration(LoginThrottle::kMaxWait));
    // The wait is over at exactly kMaxWait after the last failure, not a moment later.
    EXPECT_EQ(throttle.Wait("address:10.0.0.1", t + LoginThrottle::kMaxWait), Clock::duration::zero());
    EXPECT_EQ(throttle.Wait("address:10.0.0.2", t), Clock::duration::zero()) << "other keys are not slowed";
}

TEST(LoginThrottleTest, ASuccessOrAQuietSpellForgetsTheFailures)
{
    LoginThrottle throttle;
    const Clock::time_point t = Clock::now();
    for (int i = 0; i < 6; ++i) {
        throttle.Failed("account:ann", t);
        throttle.Failed("account:bob", t);
    }
    throttle.Succeeded("account:ann");
    EXPECT_EQ(throttle.Wait("account:ann", t), Clock::duration::zero());
    // Nobody reports a success for this key: time alone clears it, one second past kForget. The
    // size check below shows that the entry itself is gone as well.
    EXPECT_EQ(throttle.Wait("account:bob", t + LoginThrottle::kForget + 1s), Clock::duration::zero());
    EXPECT_EQ(throttle.Size(), 0);
}

TEST(LoginThrottleTest, ChecksUnderWayCountAsFailuresUntilTheyEnd)
{
    LoginThrottle throttle;
    const Clock::time_point t = Clock::now();
    const QString key = QStringLiteral("address:10.0.0.1");
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i) {
        EXPECT_EQ(throttle.Wait(key, t), Clock::duration::zero()) << i;
        // A check holds a place from the moment it starts. Otherwise many parallel guesses could
        // all pass Wait() before the first one failed.
        throttle.Began(key);
    }
    EXPECT_GT(throttle.Wait(key, t), Clock::duration::zero()) << "a parallel burst gets no more checks than the free failures";
    throttle.Ended(key);
    EXPECT_EQ(throttle.Wait(key, t), Clock::duration::zero()) << "a check that passed frees its place";
    // Each failure turns a check under way into a counted failure. Traced with kFreeFailures at 3:
    // two checks remain after Ended(), these calls make it two failures and none under way, and
    // the next Began() brings the sum back to three.
    throttle.Failed(key, t);
    throttle.Failed(key, t);
    throttle.Began(key);
    EXPECT_GT(throttle.Wait(key, t), Clock::duration::zero()) << "two failed and one under way: the free ones are used up";
    throttle.Failed(key, t);
    EXPECT_EQ(throttle.Wait(key, t), Clock::duration::zero()) << "past the free failures, one check at a time";
    throttle.Began(key);
    EXPECT_GT(throttle.Wait(key, t), Clock::duration::zero());
    // A success both ends the check and wipes the failures, which is why the table is empty
    // afterwards.
    throttle.Succeeded(key);
    EXPECT_EQ(throttle.Wait(key, t), Clock::duration::zero());
    EXPECT_EQ(throttle.Size(), 0) << "nothing is kept of a key with no failure and no check";
}

TEST(LoginThrottleTest, AKeyWithChecksUnderWayIsNeitherForgottenNorPushedOut)
{
    LoginThrottle throttle;
    const Clock::time_point t = Clock::now();
    const QString key = QStringLiteral("account:ann");
    for (int i = 0; i < LoginThrottle::kFreeFailures; ++i)
        throttle.Began(key);
    // Twice as many keys as the table may hold, each failing a millisecond after the one before,
    // press on the entry whose checks have not ended.
    for (int i = 0; i < 2 * LoginThrottle::kMaxKeys; ++i)
        throttle.Failed(QStringLiteral("address:%1").arg(i), t + std::chrono::milliseconds(i));
    EXPECT_GT(throttle.Wait(key, t + LoginThrottle::kForget + 1s), Clock::duration::zero());
    // The one extra place is for the key with checks under way, which may stay on top of the
    // limit.
    EXPECT_LE(throttle.Size(), LoginThrottle::kMaxKeys + 1);
}

TEST(LoginThrottleTest, TheTableIsBounded)
{
    LoginThrottle throttle;
    const Clock::time_point t = Clock::now();
    for (int i = 0; i < 3 * LoginThrottle::kMaxKeys; ++i)
        throttle.Failed(QStringLiteral("address:%1").arg(i), t + std::chrono::milliseconds(i));
    // No key has a check under way here, so the limit holds without the extra place.
    EXPECT_LE(throttle.Size(), LoginThrottle::kMaxKeys);
}

} // namespace

TEST(LoginThrottleTest, AnAccountsWaitHoldsBackOnlyAddressesThatHaveBeenFailing)
{
    LoginThrottle throttle;
    const Clock::time_point now = Clock::now();
    const auto guesser = LoginThrottle::Guess::Of(QStringLiteral("127.0.0.2"), QStringLiteral("account:alice"));
    // Each failed guess counts against both the address and the account, so the account has a wait
    // of its own when the other addresses arrive.
    for (int i = 0; i < LoginThrottle::kFreeFailures + 3; ++i)
        throttle.Ended(guesser, false, now);
    EXPECT_GT(throttle.Wait(guesser, now), Clock::duration::zero()) << "the guesser is slowed";

    // Another guesser's own address is fresh: it gets one check, then the account's wait holds it too.
    const auto second = LoginThrottle::Guess::Of(QStringLiteral("127.0.0.3"), QStringLiteral("account:alice"));
    EXPECT_EQ(throttle.Wait(second, now), Clock::duration::zero());
    throttle.Began(second);
    EXPECT_GT(throttle.Wait(second, now), Clock::duration::zero()) << "a second check while the first runs";
    throttle.Ended(second, false, now);
    EXPECT_GT(throttle.Wait(second, now), Clock::duration::zero()) << "after its first failure";

    // The owner's address has not been failing: the right password is still checked.
    const auto owner = LoginThrottle::Guess::Of(QStringLiteral("127.0.0.1"), QStringLiteral("account:alice"));
    EXPECT_EQ(throttle.Wait(owner, now), Clock::duration::zero());
    throttle.Began(owner);
    throttle.Ended(owner, true, now);
    // Its success clears the account, not the guesser's address.
    EXPECT_GT(throttle.Wait(guesser, now), Clock::duration::zero());
}
