#include "coretestbed.h"
#include "tracklist.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

TEST(TrackListTest, FindOutsideTheRangeYieldsNoEntry) {
    TrackList list;
    EXPECT_EQ(list.Find(0), nullptr);
    list.AppendFile("/m/", "a.mp3");
    list.AppendFile("/m/", "b.mp3");
    EXPECT_EQ(list.Find(-1), nullptr);
    EXPECT_EQ(list.Find(2), nullptr);
    ASSERT_NE(list.Find(1), nullptr);
    EXPECT_EQ(list.Find(1)->Path(), QByteArray("/m/b.mp3"));
    EXPECT_EQ(list.Count(), 2);
}

// Many entries and one long path: each reads back as given, zero-terminated as Qt's own texts
// are, and an entry stays where it was while the list grows.
TEST(TrackListTest, EntriesKeepTheirTextsAndPlacesAsTheListGrows) {
    TrackList list;
    const CTrackEntry& first = list.AppendNamed("曲 0", "/m/\x93\xfa 0.mp3");
    const QByteArray longPath = "/m/" + QByteArray(40000, 'x') + ".mp3";
    for (int i = 1; i < 5000; ++i) {
        if (i == 2500)
            list.AppendNamed("long", longPath);
        else
            list.AppendNamed(QString::fromUtf8("曲 %1").arg(i).toUtf8(),
                             "/m/\x93\xfa " + QByteArray::number(i) + ".mp3");
    }
    ASSERT_EQ(list.Count(), 5000);
    EXPECT_EQ(list.Find(0), &first);
    for (int i : {0, 1, 2499, 2501, 4999}) {
        const CTrackEntry* entry = list.Find(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->DisplayName(), QString::fromUtf8("曲 %1").arg(i));
        EXPECT_EQ(entry->Path(), "/m/\x93\xfa " + QByteArray::number(i) + ".mp3");
        EXPECT_EQ(entry->Path().data()[entry->Path().size()], '\0');
        EXPECT_EQ(entry->DisplayName().data()[entry->DisplayName().size()], QChar(u'\0'));
    }
    EXPECT_EQ(list.Find(2500)->Path(), longPath);
    EXPECT_EQ(list.Find(2500)->Path().data()[longPath.size()], '\0');
}

// The current name and the opened path are the core's own copies: kept past the core and its
// list, they still read as the track's (under AddressSanitizer a shared view would be a read
// after free here, in this loop).
TEST(TrackListTest, TheCurrentNameAndPathOutliveTheList) {
    auto bed = std::make_unique<CoreTestbed>();
    bed->AddTracks({"曲名.mp3"});
    bed->PlayShown({0});
    const QString name = bed->core.CurrentName();
    const QByteArray path = bed->core.OpenedPath();
    bed.reset();
    std::u16string nameRead;
    for (const QChar c : name)
        nameRead.push_back(c.unicode());
    std::string pathRead;
    for (const char c : path)
        pathRead.push_back(c);
    EXPECT_EQ(nameRead, u"曲名");
    EXPECT_EQ(pathRead, "/music/曲名.mp3");
}

// Names kept where the loader's storage holds them: the list keeps that storage, so the
// caller's copy may change or go; the folder of each run of entries is the list's own.
TEST(TrackListTest, KeepsTheStorageOfTheNamesItSharesAndTheFolderOfEachRun) {
    TrackList list;
    {
        QByteArray storage("a.mp3\0b.c.mp3\0\x93\xfa.mp3\0", 21);
        QByteArray folder("/m/");
        list.AppendFile(folder, QByteArrayView(storage.constData()), storage);
        list.AppendFile(folder, QByteArrayView(storage.constData() + 6), storage);
        list.AppendFile("/n/", QByteArrayView(storage.constData() + 14), storage);
        list.AppendFile(folder, QByteArrayView(storage.constData()), storage);
        storage.fill('x');
        folder.fill('y');
    }
    list.AppendFile("/n/", "copied.mp3");
    list.AppendNamed("shown.mp3", "/p/stored-as");
    const struct {
        const char16_t* shown;
        const char* path;
    } expected[] = {
        {u"a", "/m/a.mp3"}, {u"b.c", "/m/b.c.mp3"},       {u"\uFFFD\uFFFD", "/n/\x93\xfa.mp3"},
        {u"a", "/m/a.mp3"}, {u"copied", "/n/copied.mp3"}, {u"shown", "/p/stored-as"}};
    ASSERT_EQ(list.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        const CTrackEntry* entry = list.Find(i);
        EXPECT_EQ(entry->DisplayName(), QString::fromUtf16(expected[i].shown)) << i;
        EXPECT_EQ(entry->Path(), QByteArray(expected[i].path)) << i;
        EXPECT_TRUE(entry->HasPath(expected[i].path)) << i;
    }
    EXPECT_FALSE(list.Find(0)->HasPath("/m/a.mp"));
    EXPECT_FALSE(list.Find(0)->HasPath("/n/a.mp3"));
    EXPECT_FALSE(list.Find(5)->HasPath("/p/shown.mp3"));
}
