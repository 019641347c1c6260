#pragma once

#include <QByteArray>
#include <QList>

class PlayerCore;
class QWidget;

// What the remote control sees of the bar and may ask of it; the bar implements it. Requests go
// by the ids the bar's buttons and menu items send (controlids.h).
class RemoteBar {
public:
    virtual ~RemoteBar() = default;

    // The bar's playback state, its device and play mode.
    virtual PlayerCore& Player() = 0;
    // The bar's window: watched for its title, raised on request.
    virtual QWidget& Window() = 0;
    // The bar's control with the given id, or null.
    virtual QWidget* Control(int id) const = 0;
    virtual bool IsControlEnabled(int id) const = 0;
    // Runs the command with the given id, as the bar's buttons send it.
    virtual void OnCommand(int id) = 0;
    // Adds local files or folders as a drop does and plays the first track added.
    virtual void OnOpenFiles(const QList<QByteArray>& paths) = 0;
};
