/*
 * Checks the ring that hands document copies from an editing thread to a playing one, here with
 * both roles on a single thread. The producer publishes copies and later frees them. The consumer
 * adopts the newest and must not destroy one while swapping, because freeing memory can stall
 * audio.
 */
#include "generators/KVSnapshotRing.h"

#include <gtest/gtest.h>

namespace
{
int destroyed = 0;

struct Doc
{
    int value = 0;
    Doc (int v = 0) : value (v) {}
    Doc (const Doc& o) : value (o.value) {}
    ~Doc() { ++destroyed; }
};
} // namespace

TEST (SnapshotRing, TheConsumerNeverFreesASnapshot)
{
    destroyed = 0;
    {
        KVSnapshotRing<Doc, 4> ring;
        std::shared_ptr<Doc> playing;
        Doc edited (1);
        ASSERT_TRUE (ring.publish (edited));
        ASSERT_TRUE (ring.adoptNewest (playing));
        EXPECT_EQ (playing->value, 1);

        for (int v = 2; v <= 6; ++v)
        {
            edited.value = v;
            ASSERT_TRUE (ring.publish (edited));
            // Counted after publish(), which may itself free old copies; only the swap has to
            // leave the count unchanged.
            const int before = destroyed;
            ASSERT_TRUE (ring.adoptNewest (playing));   // what the audio thread does
            EXPECT_EQ (destroyed, before) << v;          // the old snapshot outlives the swap
            EXPECT_EQ (playing->value, v);
        }
        // The producer frees what nobody holds any more.
        const int before = destroyed;
        ring.collectGarbage();
        EXPECT_GT (destroyed, before);
        EXPECT_EQ (playing->value, 6);
        EXPECT_FALSE (ring.adoptNewest (playing));
    }
}

TEST (SnapshotRing, FullRingDropsTheNewCopy)
{
    KVSnapshotRing<Doc, 4> ring;
    std::shared_ptr<Doc> playing;
    for (int v = 1; v <= 3; ++v)
        EXPECT_TRUE (ring.publish (Doc (v)));
    // With a size of 4, three copies can wait; the fourth is refused and the caller gets false.
    // Adopting then jumps straight to 3, skipping 1 and 2.
    EXPECT_FALSE (ring.publish (Doc (4)));
    EXPECT_EQ (ring.waiting(), 3);
    ASSERT_TRUE (ring.adoptNewest (playing));
    EXPECT_EQ (playing->value, 3);
    EXPECT_EQ (ring.waiting(), 0);
}
