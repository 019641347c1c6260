#pragma once

#include <QByteArray>
#include <QList>

#include <array>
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
    std::array<QByteArray, 3> initPaths; // the startup folders, in the order they are loaded
};

// Where the bar's tracks come from: drops, opens from outside, startup folders and the add-files
// dialog; and the properties sheet. Paths and folders are the file system's bytes (names need not
// be UTF-8). Tracks are appended to the host's track list in the order they are found.
class TrackSources {
public:
    explicit TrackSources(TrackHost& bar);

    // sources/dropevents.cpp: a drop follows the play-after-drop setting; an open (the command
    // line, a later start, the desktop) plays the first track it added.
    void OnDropFiles(const QList<QByteArray>& paths);
    void OnOpenFiles(const QList<QByteArray>& paths);
    // Appends the dropped files and the MP3 files of the dropped folders; returns the index of
    // the first track added, or -1.
    int AddDropped(const QList<QByteArray>& paths);
    // Takes a drag of local files and folders as a copy; ignores any other.
    static void OnDragMove(QDragMoveEvent& event);
    // The local paths of a drop, taken as a copy; empty (and the drop ignored) for any other.
    static QList<QByteArray> TakeDrop(QDropEvent& event);

    // sources/folderloading.cpp: appends a startup folder's tracks; true when it appended any.
    bool LoadFolder(const QByteArray& folder);
    // After tracks were appended: play the last, or turn the transport on.
    void ApplyAfterAdding();

    // sources/addfiles.cpp: the add-files dialog, opened at startFolder when it can be entered.
    void OnAddFiles(const QByteArray& startFolder);

    // sources/properties.cpp: the modal properties sheet, showing current; the values chosen
    // when it ends with OK, or nothing. programIcon is shown on its version page.
    std::optional<SheetSettings> OnProperties(const SheetSettings& current,
                                              const QIcon& programIcon);

private:
    TrackHost& m_bar;
};
