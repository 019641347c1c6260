#include "tracklist.h"

#include <gtest/gtest.h>

TEST(TrackListTest, FindOutsideTheRangeYieldsNoEntry) {
    TrackList list;
    EXPECT_EQ(list.Find(0), nullptr);
    list.Append(std::make_unique<CTrackEntry>(QStringLiteral("a"), QByteArray("/m/a.mp3")));
    list.Append(std::make_unique<CTrackEntry>(QStringLiteral("b"), QByteArray("/m/b.mp3")));
    EXPECT_EQ(list.Find(-1), nullptr);
    EXPECT_EQ(list.Find(2), nullptr);
    ASSERT_NE(list.Find(1), nullptr);
    EXPECT_EQ(list.Find(1)->m_path, QByteArray("/m/b.mp3"));
    EXPECT_EQ(list.Count(), 2);
}
