// SPDX-License-Identifier: GPL-3.0-or-later
#include "util/hand_off.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tolmir {
namespace {

// How a hand-off ends, by whom, and what each side then sees. Two items were put first.
struct EndCase {
    const char* what;
    bool fails;
    bool failsAgain;   // a second failure after the first: the first is kept
    bool closedFirst;  // closed, and then the failure: it is still seen
};

class HandOffEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(HandOffEndTest, ItemsBeforeTheEndAreTakenThenTheEndAndItsFailure) {
    const EndCase& c = GetParam();
    HandOff<int> q;
    for (int item : {1, 2}) ASSERT_TRUE(q.put(&item));
    if (c.closedFirst) q.close();
    if (c.fails) q.fail(Status::ioError("cannot read /d/INDIV2.DAT: Input/output error"));
    if (c.failsAgain) q.fail(Status::ioError("a later failure"));
    if (!c.fails) q.close();

    int refused = 7;
    EXPECT_FALSE(q.put(&refused));
    EXPECT_EQ(refused, 7);  // untouched
    std::vector<int> taken;
    for (int item = 0; q.take(&item);) taken.push_back(item);
    EXPECT_EQ(taken, (std::vector<int>{1, 2}));
    int item = 0;
    EXPECT_FALSE(q.take(&item));
    const Status s = q.status();
    EXPECT_EQ(static_cast<bool>(s), !c.fails);
    if (c.fails) {
        EXPECT_EQ(s.message(), "cannot read /d/INDIV2.DAT: Input/output error");
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, HandOffEndTest,
                         ::testing::Values(EndCase{"closed", false, false, false},
                                           EndCase{"failed", true, false, false},
                                           EndCase{"failed twice", true, true, false},
                                           EndCase{"closed, then failed", true, false, true}),
                         [](const auto& end) {
                             std::string name;
                             for (const char* p = end.param.what; *p != '\0'; ++p)
                                 if (std::isalpha(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// Buffers go round: after the first few, every buffer put is one that was taken before,
// so that a long pass allocates nothing; and the items arrive in order, none lost, with
// the producer held to one waiting item.
TEST(HandOffTest, BoundedBetweenTwoThreadsInOrderWithItsBuffersGoingRound) {
    constexpr std::uint32_t items = 20000;
    HandOff<std::vector<std::uint32_t>> q(1);
    std::set<const std::uint32_t*> producerBuffers;
    std::thread producer([&] {
        std::vector<std::uint32_t> block;
        for (std::uint32_t k = 1; k <= items; ++k) {
            if (block.capacity() < 64) block.reserve(64);
            producerBuffers.insert(block.data());
            block.assign(1, k);
            if (!q.put(&block)) return;
        }
        q.close();
    });
    std::vector<std::uint32_t> block;
    std::uint32_t expected = 1;
    bool inOrder = true;
    while (q.take(&block)) inOrder = inOrder && block.size() == 1 && block[0] == expected++;
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(expected, items + 1);
    EXPECT_TRUE(q.status());
    // One in the queue's place, one with each thread.
    EXPECT_LE(producerBuffers.size(), 3u);
}

// The consumer that wants no more lets go a producer that waits for room, and one that
// fails does the same, its failure seen by the producer.
TEST(HandOffTest, TheConsumerEndingLetsAWaitingProducerGo) {
    for (bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "closed");
        HandOff<int> q(1);
        bool refused = false;
        std::thread producer([&] {
            for (int item = 1;; ++item)
                if (!q.put(&item)) break;
            refused = true;
        });
        int item = 0;
        ASSERT_TRUE(q.take(&item));
        EXPECT_EQ(item, 1);
        if (fails)
            q.fail(Status::ioError("cannot write /d/INDIV2.NEW: No space left on device"));
        else
            q.close();
        producer.join();
        EXPECT_TRUE(refused);
        EXPECT_EQ(static_cast<bool>(q.status()), !fails);
    }
}

// Without a limit a producer never waits, however far ahead of its consumer it gets; the
// queue grows while its first item stands anywhere in its places.
TEST(HandOffTest, UnboundedKeepsEveryItemInOrderWithoutWaiting) {
    HandOff<int> q;
    int expected = 1;
    for (int item = 1; item <= 1000; ++item) {
        int put = item;
        ASSERT_TRUE(q.put(&put));
        int taken = 0;
        if (item % 3 == 0) {
            ASSERT_TRUE(q.take(&taken));
            ASSERT_EQ(taken, expected++);
        }
    }
    q.close();
    for (int item = 0; q.take(&item); ++expected) ASSERT_EQ(item, expected);
    EXPECT_EQ(expected, 1001);
}

}  // namespace
}  // namespace tolmir
