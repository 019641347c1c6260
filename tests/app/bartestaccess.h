#pragma once

#include "playerdialog.h"

#include <QByteArray>
#include <QString>

#include <array>

// What the tests read of the bar's settings and start-up, and the player's other parts do not.
class BarTestAccess {
public:
    // The three startup folders, in the order they are loaded.
    static const std::array<QByteArray, 3>& InitPaths(const CPlayerDialog& bar) {
        return bar.m_initPaths;
    }
    static const QByteArray& LastFolder(const CPlayerDialog& bar) { return bar.m_lastFolder; }
    static int AlwaysOnTop(const CPlayerDialog& bar) { return bar.m_alwaysOnTop; }
    static int PlayAfterDrop(const CPlayerDialog& bar) { return bar.m_playAfterDrop; }
    static int SubfolderMode(const CPlayerDialog& bar) { return bar.m_subfolderMode; }
    static int ResumeMode(const CPlayerDialog& bar) { return bar.m_resumeMode; }
    // Where the bar keeps its session file (the default is under $XDG_STATE_HOME).
    static void SetSessionPath(CPlayerDialog& bar, const QString& path) {
        bar.m_sessionPath = path;
    }
    // 1 while the properties sheet is open.
    static int PropertySheetOpen(const CPlayerDialog& bar) { return bar.m_propertySheetOpen; }
    // 1 once a startup folder added a track in this run's start-up.
    static int StartupTracksLoaded(const CPlayerDialog& bar) { return bar.m_startupTracksLoaded; }
};
