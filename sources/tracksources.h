#pragma once

#include "sessionfile.h"
#include "trackloader.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QIcon;
class TrackHost;

// The settings the properties sheet shows, and hands back when it ends with OK.
struct SheetSettings {
    QByteArray lastFolder;
    int alwaysOnTop = 0;
    int playMode = 0;
    int playAfterDrop = 0;
    int notifyMode = 0;
    int subfolderMode = 0;
    int resumeMode = 0;                  // 1: the list is kept across runs
    std::array<QByteArray, 3> initPaths; // the startup folders, in the order they are loaded
};

// Where the bar's tracks come from: drops, opens from outside, startup folders and the add-files
// dialog; and the properties sheet. Paths and folders are the file system's bytes (names need not
// be UTF-8). Every path from outside is looked up, listed and read by the one loader, off the GUI
// thread; its tracks are appended to the host's track list in the order of the paths, in
// batches, and what follows an add (the after-adding rule, a play) runs once its job is done.
// Loads run one after another in the order they were asked for.
class TrackSources {
public:
    explicit TrackSources(TrackHost& bar);

    // sources/dropevents.cpp: a drop takes MP3 files, playlists and folders (one level deep, or
    // with their subfolders in Subfolder mode 1), then follows the play-after-drop setting; an
    // open (the command line, a later start, the desktop) takes folders with their subfolders
    // and playlists, then plays the first track it added. A playlist that gave nothing, when
    // nothing else was added either, shows the file message once.
    void OnDropFiles(const QList<QByteArray>& paths);
    void OnOpenFiles(const QList<QByteArray>& paths);
    // Takes a drag of local files and folders as a copy; ignores any other.
    static void OnDragMove(QDragMoveEvent& event);
    // The local paths of a drop, taken as a copy; empty (and the drop ignored) for any other.
    static QList<QByteArray> TakeDrop(QDropEvent& event);

    // sources/folderloading.cpp: appends a startup folder's tracks (one level deep, or with its
    // subfolders in Subfolder mode 1); then done(true when it appended any). An empty setting
    // loads nothing and calls nothing.
    void LoadFolder(const QByteArray& folder, std::function<void(bool added)> done);
    // Calls done once every load asked for before has finished.
    void WhenLoaded(std::function<void()> done);
    // Appends the files of a list kept from before (any regular file; missing ones skipped
    // without a word), then done with what the load gave. The startup folders' loads until
    // FinishRestore leave out the paths it appended.
    void LoadRestored(const QList<QByteArray>& paths, std::function<void(const LoadSummary&)> done);
    // A load is waiting or under way.
    bool Loading() const { return !m_loader.Idle(); }
    // Drops the loads waiting or under way, with what would have followed them (at exit).
    void CancelLoads() { m_loader.Cancel(); }
    // After tracks were appended: play the last, or turn the transport on.
    void ApplyAfterAdding();

    // sources/addfiles.cpp: the add-files dialog, opened at startFolder when it can be entered;
    // its MP3 files and playlists are appended, and the last track added plays.
    void OnAddFiles(const QByteArray& startFolder);

    // sources/sessionkeeping.cpp: the list kept across runs. The bar's state as a session: the
    // list, the current entry, its place and whether it plays or is paused; it asks the device
    // for the place, so it comes before the device is stopped.
    sessionfile::Session CaptureSession();
    // Writes the session to path, replacing the file whole; a failure is logged, the old file
    // kept. While the start-up's restore is still under way, the file is left as it is: the list
    // is not whole yet.
    void SaveSession(const QString& path);
    // At start-up, before the startup folders' loads: reads the session file at path and
    // appends its list (files since gone are skipped without a word), then done(true when it
    // appended any). A missing or broken file restores nothing, without a word, and calls
    // nothing.
    void RestoreSession(const QString& path, std::function<void(bool added)> done);
    // Once every start-up load has finished: opens the saved current entry at its place,
    // playing or paused as it was, or only shows it. False when nothing was restored, the
    // session had no current entry or it is gone; the start-up then goes on as without one.
    bool FinishRestore();
    // Forgets a restore under way (the list was emptied): nothing is resumed, and the next exit
    // writes the session again.
    void AbandonRestore();
    // Opens the session's current entry in the list as it stands now; false as above.
    bool ResumeCurrent(const sessionfile::Session& session);

    // sources/savelist.cpp: the list saved as an M3U8 playlist at a file chosen in the save
    // dialog; a file that cannot be written is said in a message.
    void OnSaveList();

    // sources/properties.cpp: the modal properties sheet, showing current; the values chosen
    // when it ends with OK, or nothing. programIcon is shown on its version page.
    std::optional<SheetSettings> OnProperties(const SheetSettings& current,
                                              const QIcon& programIcon);

private:
    // A job whose tracks are appended to the host's list.
    LoadJob AppendingJob(const QList<QByteArray>& paths, const pathresolver::Options& options);
    void AppendTrack(const LoadedTrack& track);
    // The file message for the first playlist, when a load with playlists added nothing.
    void ShowNothingAdded(const LoadSummary& summary);

    TrackHost& m_bar;
    TrackLoader m_loader;
    // From the start-up's restore until it has finished: the session read, and the paths of
    // its list that were restored (the startup folders leave them out).
    std::optional<sessionfile::Session> m_session;
    QSet<QByteArray> m_restoredPaths;
};
