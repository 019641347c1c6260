#include "soakmusic_support.h"
#include "filebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <sys/stat.h>

namespace {

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(LUMBRA_FIXTURE_DIR "/") + QString::fromUtf8(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

QByteArray Junk(std::mt19937& random, qsizetype size) {
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(random() & 0xFF);
    return bytes;
}

// An ID3v2.3 tag of 1000 bytes of padding and nothing after it.
QByteArray Id3TagOnly() {
    QByteArray tag("ID3\x03\x00\x00\x00\x00\x07\x68", 10);
    tag.append(1000, '\0');
    return tag;
}

struct TrackFile {
    const char* name;
    const char* fixture;
    double seconds = 0; // set for the tracks that play long enough to be broken while they play
};

constexpr std::array<TrackFile, 8> kTrackFiles{{
    {"blip.mp3", "tone_blip.mp3"},
    {"blip two.mp3", "tone_blip.mp3"},
    {"短い曲.mp3", "tone_short.mp3"},
    {"upper.MP3", "tone_short.mp3"},
    {"short.mp3", "tone_short.mp3"},
    {"medium.mp3", "tone_medium.mp3"},
    // Long enough to be cut short or overwritten while they are still being decoded.
    {"long.mp3", "tone_long.mp3", 3.0},
    {"長い曲.mp3", "tone_long.mp3", 3.0},
}};

} // namespace

SoakMusic::SoakMusic(const QString& folder) : m_folder(folder) {
    QDir().mkpath(folder);
    const auto path = [&folder](const char* name) {
        return folder + QLatin1Char('/') + QString::fromUtf8(name);
    };
    for (const TrackFile& file : kTrackFiles) {
        Track track{Fixture(file.fixture), file.seconds, State::Intact};
        WriteAll(path(file.name), track.encoded);
        m_tracks.emplace(path(file.name), std::move(track));
        m_trackPaths.push_back(path(file.name));
    }
    m_dropItems = m_trackPaths;

    std::mt19937 junk(7);
    WriteAll(path("bad empty.mp3"), {});
    WriteAll(path("bad junk.mp3"), Junk(junk, 6000));
    WriteAll(path("bad tag only.mp3"), Id3TagOnly());
    WriteAll(path("bad text.mp3"), "This is a note, not a song.\n");
    WriteAll(path("bad cut.mp3"), Fixture("tone_long.mp3").left(3000));
    WriteAll(path("notes.txt"), "not a track\n");
    EXPECT_EQ(mkfifo(QFile::encodeName(path("bad fifo.mp3")).constData(), 0644), 0);
    QDir().mkpath(path("folder.mp3"));
    WriteAll(path("folder.mp3/inner.mp3"), Fixture("tone_blip.mp3"));
    m_goodFiles.push_back(path("folder.mp3/inner.mp3"));
    EXPECT_TRUE(QFile::link(path("blip.mp3"), path("link.mp3")));
    // A track of another rate and channel count makes the device change its output. Changing
    // it is slow on the dummy driver, so the track lies outside the folder and comes only
    // with the drops that name it.
    m_otherRateTrack = QDir::cleanPath(folder + QStringLiteral("/../mono/mono.MP3"));
    QDir().mkpath(QFileInfo(m_otherRateTrack).path());
    WriteAll(m_otherRateTrack, Fixture("tone_mono.mp3"));
    m_goodFiles.push_back(m_otherRateTrack);
    EXPECT_TRUE(QFile::link(path("gone"), path("bad broken link.mp3")));
    for (const char* name : {"bad empty.mp3", "bad junk.mp3", "bad tag only.mp3", "bad text.mp3",
                             "bad cut.mp3", "notes.txt", "bad fifo.mp3", "folder.mp3", "link.mp3",
                             "bad broken link.mp3", "never there.mp3"})
        m_dropItems.push_back(path(name));
}

namespace {

QString LinkTarget(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() ? info.symLinkTarget() : path;
}

} // namespace

bool SoakMusic::IsIntact(const QString& path) const {
    const QString target = LinkTarget(path);
    if (const auto found = m_tracks.find(target); found != m_tracks.end())
        return found->second.state == State::Intact;
    return m_goodFiles.contains(target);
}

bool SoakMusic::ChangedSince(const QString& path, int mark) const {
    const auto found = m_tracks.find(LinkTarget(path));
    return found != m_tracks.end() && found->second.changedAt > mark;
}

QString SoakMusic::ChangeTrack(std::mt19937& random, const QString& preferred) {
    auto chosen = m_tracks.find(preferred);
    if (chosen == m_tracks.end() || random() % 2 == 0) {
        chosen = m_tracks.begin();
        std::advance(chosen, static_cast<long>(random() % m_tracks.size()));
    }
    // Put back more often than broken, so that most of the list stays playable.
    constexpr std::array<State, 8> kChanges{State::Intact,  State::Intact, State::Intact,
                                            State::Missing, State::Empty,  State::Cut,
                                            State::Junk,    State::Folder};
    Apply(chosen->first, chosen->second, kChanges[random() % kChanges.size()], random);
    return chosen->first;
}

bool SoakMusic::BreakPlaying(std::mt19937& random, const QString& path, double playedSeconds) {
    const auto found = m_tracks.find(path);
    if (found == m_tracks.end() || found->second.seconds == 0 ||
        found->second.state != State::Intact)
        return false;
    Track& track = found->second;
    constexpr std::array<State, 3> kBreaks{State::Cut, State::Empty, State::Junk};
    const State state = kBreaks[random() % kBreaks.size()];
    // The device decodes a quarter second ahead of what it plays; a cut a little beyond that
    // is met while the track still plays.
    constexpr double kCutAheadSeconds = 0.6;
    const double kept = std::clamp((playedSeconds + kCutAheadSeconds) / track.seconds, 0.0, 1.0);
    Apply(path, track, state, random, static_cast<qsizetype>(kept * track.encoded.size()));
    return true;
}

void SoakMusic::Apply(const QString& path, Track& track, State state, std::mt19937& random,
                      qsizetype cutSize) {
    if (track.state == State::Folder)
        QDir().rmdir(path);
    switch (state) {
    case State::Missing:
        QFile::remove(path);
        break;
    case State::Folder:
        QFile::remove(path);
        QDir().mkdir(path);
        break;
    default: {
        // In place: a file that is open keeps its inode and reads what is there now.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
        if (state == State::Intact) {
            file.resize(0);
            file.write(track.encoded);
        } else if (state == State::Empty) {
            file.resize(0);
        } else if (state == State::Cut) {
            file.resize(cutSize < 0 ? track.encoded.size() / 2 : cutSize);
        } else {
            file.write(Junk(random, track.encoded.size()));
        }
        break;
    }
    }
    track.state = state;
    track.changedAt = ++m_changes;
}
