#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <random>

// The music a soak plays from: a folder of real tone tracks (some with blanks or Japanese in
// their names) beside files a player must survive (empty, junk, ID3 tag only, text, a FIFO, a
// folder named like a track, links), and the changes a user's disk goes through while the
// player runs: tracks deleted, emptied, cut short, overwritten, turned into folders and put
// back. Changes are made in place, so a file that is playing sees them.
class SoakMusic {
public:
    // How a track's file is now.
    enum class State { Intact, Missing, Empty, Cut, Junk, Folder };

    // Makes the files under folder from the encoded fixtures.
    explicit SoakMusic(const QString& folder);

    const QString& Folder() const { return m_folder; }
    // The paths a drop may carry: the tracks, the bad files, a folder, links, a missing path.
    const QStringList& DropItems() const { return m_dropItems; }
    // A whole track of another sample rate and channel count than the tracks, outside the folder.
    const QString& OtherRateTrack() const { return m_otherRateTrack; }
    // The tracks' paths, whatever their files are now.
    const QStringList& Tracks() const { return m_trackPaths; }
    // Whether the file at path is a whole, playable MP3 now: a track as encoded, or a good
    // file that never changes. Everything else may be refused when it is opened.
    bool IsIntact(const QString& path) const;
    // Whether the track at path was changed after the change counted mark: a file open then
    // may have been read in the middle of a change, even one that put it back whole.
    bool ChangedSince(const QString& path, int mark) const;

    // Changes one track: preferred when it is a track and the coin says so, else any. Returns
    // the track's path.
    QString ChangeTrack(std::mt19937& random, const QString& preferred);
    // Cuts short, empties or overwrites the whole track at path, which has played for
    // playedSeconds and plays on, and says whether it did: only a whole track long enough to be
    // still decoding is broken.
    bool BreakPlaying(std::mt19937& random, const QString& path, double playedSeconds);
    int Changes() const { return m_changes; }

private:
    struct Track {
        QByteArray encoded;
        double seconds = 0; // its length, for the long tracks only
        State state = State::Intact;
        int changedAt = 0; // Changes() after its last change
    };

    // A cut keeps cutSize bytes; half the track when it is negative.
    void Apply(const QString& path, Track& track, State state, std::mt19937& random,
               qsizetype cutSize = -1);

    QString m_folder;
    std::map<QString, Track> m_tracks;
    QStringList m_trackPaths;
    QStringList m_goodFiles;
    QString m_otherRateTrack;
    QStringList m_dropItems;
    int m_changes = 0;
};
