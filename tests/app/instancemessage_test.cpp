// The message a later start sends: its bytes, and what the running player makes of bytes that
// are not such a message.
#include "instancemessage.h"

#include <gtest/gtest.h>

#include <vector>

using instancemessage::State;

namespace {

// The size is passed by hand because these messages hold NUL bytes. Built from the pointer alone,
// a QByteArray ends at the first NUL, and a header that begins with one would come out empty.
QByteArray Bytes(const char* data, qsizetype size) {
    return QByteArray(data, size);
}

} // namespace

TEST(InstanceMessageTest, PathsAreSentAsLengthThenNulEndedBytes) {
    const QList<QByteArray> messages = instancemessage::Encode({"/a.mp3", "/m\xff"});
    // The header is a four-byte count, highest byte first, of the paths with their NULs but
    // without itself. "/a.mp3" takes 7 and "/m\xff" takes 4, which gives 0x0b, and 15 with the
    // header. The byte 0xff is not valid UTF-8, so it would not survive a detour through text.
    ASSERT_EQ(messages, QList<QByteArray>{Bytes("\0\0\0\x0b/a.mp3\0/m\xff\0", 15)});
    const instancemessage::Decoded decoded = instancemessage::Decode(messages.at(0));
    EXPECT_EQ(decoded.state, State::Complete);
    EXPECT_EQ(decoded.paths, (QList<QByteArray>{"/a.mp3", "/m\xff"}));
    EXPECT_FALSE(decoded.more);
    EXPECT_EQ(decoded.size, 15);
}

TEST(InstanceMessageTest, AListLongerThanOneMessageGoesInSeveralThatSayMoreFollows) {
    // Messages of at most 8 bytes of paths: "/a\0/bc\0" fills the first, "/def\0" the second.
    const QList<QByteArray> messages = instancemessage::Encode({"/a", "/bc", "/def"}, 8);
    // The top bit of the header says that more follows, the other bits are the length. "/a" and
    // "/bc" take 3 + 4 = 7 bytes; the 5 of "/def" would make 12, past the 8 allowed, so it opens a
    // second message.
    ASSERT_EQ(messages, (QList<QByteArray>{Bytes("\x80\0\0\x07/a\0/bc\0", 11),
                                           Bytes("\0\0\0\x05/def\0", 9)}));
    // Decode gets both messages joined, 20 bytes, and has to stop after the first. Its size, 11,
    // tells the caller where the next one starts.
    const instancemessage::Decoded first = instancemessage::Decode(messages.join());
    EXPECT_EQ(first.state, State::Complete);
    EXPECT_EQ(first.paths, (QList<QByteArray>{"/a", "/bc"}));
    EXPECT_TRUE(first.more);
    EXPECT_EQ(first.size, 11);
    const instancemessage::Decoded second = instancemessage::Decode(messages.at(1));
    EXPECT_EQ(second.paths, QList<QByteArray>{"/def"});
    EXPECT_FALSE(second.more);

    // No paths: one empty message; a path longer than any message is left out.
    EXPECT_EQ(instancemessage::Encode({}), QList<QByteArray>{Bytes("\0\0\0\0", 4)});
    // With its NUL the long path needs 19 bytes. Leaving it out must not end the list: "/a" after
    // it is still sent.
    EXPECT_EQ(instancemessage::Encode({"/longer-than-eight", "/a"}, 8),
              QList<QByteArray>{Bytes("\0\0\0\x03/a\0", 7)});
}

TEST(InstanceMessageTest, DecodesWhatHasArrived) {
    struct Case {
        const char* name;
        QByteArray received;
        State state;
        QList<QByteArray> paths;
    };
    // Incomplete means that further bytes may still make a message, Malformed that none can. So a
    // length past the limit is refused from the header alone, without waiting for the paths. The
    // "more" bit is not part of the length: 0x80100001 is refused for its 0x100001. The relative
    // path's literal is split in two because "a" is a hex digit and would otherwise join the
    // escape before it.
    const std::vector<Case> cases{
        {"nothing yet", QByteArray(), State::Incomplete, {}},
        {"part of the length", Bytes("\0\0", 2), State::Incomplete, {}},
        {"part of the paths", Bytes("\0\0\0\x07/a.m", 8), State::Incomplete, {}},
        {"no paths: only show the bar", Bytes("\0\0\0\0", 4), State::Complete, {}},
        {"two paths", Bytes("\0\0\0\x07/a\0/bc\0", 11), State::Complete, {"/a", "/bc"}},
        {"a length past the limit", Bytes("\0\x10\0\x01", 4), State::Malformed, {}},
        {"the largest length", Bytes("\xff\xff\xff\xff", 4), State::Malformed, {}},
        {"bytes after the end are the caller's",
         Bytes("\0\0\0\x03/a\0x", 8),
         State::Complete,
         {"/a"}},
        {"more follows", Bytes("\x80\0\0\x03/a\0", 7), State::Complete, {"/a"}},
        {"more follows, too long", Bytes("\x80\x10\0\x01", 4), State::Malformed, {}},
        {"a last path without its end", Bytes("\0\0\0\x02/a", 6), State::Malformed, {}},
        {"a relative path",
         Bytes("\0\0\0\x06"
               "a.mp3\0",
               10),
         State::Malformed,
         {}},
        {"an empty path", Bytes("\0\0\0\x04/a\0\0", 8), State::Malformed, {}},
        {"a command, not a path", Bytes("\0\0\0\x05quit\0", 9), State::Malformed, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const instancemessage::Decoded decoded = instancemessage::Decode(c.received);
        EXPECT_EQ(decoded.state, c.state);
        EXPECT_EQ(decoded.paths, c.paths);
        // The problem text belongs to Malformed alone; a message still arriving is no error.
        EXPECT_EQ(decoded.problem.isEmpty(), c.state != State::Malformed);
    }
}

// At the limit of 1 MiB of paths a message holds, one byte below and one above, with the
// headers written out as their bytes.
TEST(InstanceMessageTest, PathsFillAMessageUpToAMebibyteAndGoOnInTheNext) {
    // One path of n bytes with its NUL.
    const auto path = [](qsizetype n) { return '/' + QByteArray(n - 2, 'p'); };
    struct Case {
        const char* name;
        QList<QByteArray> paths;
        QList<QByteArray> headers;
    };
    // path(n) is n - 1 bytes long, and the NUL in the message makes it n. So 1048576 is exactly
    // 0x100000 and still fits, while 1048573 + 4 = 1048577 is one too many and the second path
    // moves to a message of its own.
    const std::vector<Case> cases{
        {"one path a byte short of the limit", {path(1048575)}, {Bytes("\0\x0f\xff\xff", 4)}},
        {"one path at the limit", {path(1048576)}, {Bytes("\0\x10\0\0", 4)}},
        {"one path a byte past the limit: left out", {path(1048577)}, {Bytes("\0\0\0\0", 4)}},
        {"two paths that fill one message", {path(1048572), path(4)}, {Bytes("\0\x10\0\0", 4)}},
        {"two paths a byte too long for one",
         {path(1048573), path(4)},
         {Bytes("\x80\x0f\xff\xfd", 4), Bytes("\0\0\0\x04", 4)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QByteArray> messages = instancemessage::Encode(c.paths);
        // This has to stop the test on a mismatch, as the loop below indexes the headers by
        // message.
        ASSERT_EQ(messages.size(), c.headers.size());
        QList<QByteArray> decoded;
        for (qsizetype i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages.at(i).left(4), c.headers.at(i));
            const instancemessage::Decoded message = instancemessage::Decode(messages.at(i));
            EXPECT_EQ(message.state, State::Complete);
            decoded += message.paths;
        }
        // An all-zero header marks the case whose path was left out, so the decoded list is empty
        // there and cannot equal the input.
        if (c.headers.first() != Bytes("\0\0\0\0", 4)) {
            EXPECT_EQ(decoded, c.paths);
        } else {
            EXPECT_TRUE(decoded.isEmpty());
        }
    }
}
