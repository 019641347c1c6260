#pragma once

#include "controlids.h"
#include "playercore.h"
#include "recordingdevice.h"
#include "recordingview.h"

#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

// A PlayerCore on a recording view and a recording device, with helpers that read back what it
// did in short, comparable forms.
struct CoreTestbed {
    // The states of the transport, reached through the commands a user would give.
    // OpenFailed: b played, then c was started but could not be opened.
    enum class State { NothingOpened, Playing, Paused, Stopped, EndedOnce, OpenFailed };

    RecordingView view;
    RecordingDevice device;
    PlayerCore core{view, device};

    static QString PathOf(const char* fileName) {
        return QStringLiteral("/music/") + QString::fromUtf8(fileName);
    }

    // Adds the files as the start-up does: ready, then play off.
    void AddTracks(std::initializer_list<const char*> fileNames) {
        for (const char* name : fileNames)
            core.AddTrack(QString::fromUtf8(name), PathOf(name));
        core.EnableTransport(1);
        view.EnableControl(IDC_PLAY, false);
    }

    // Plays the entries one after the other, as the play-shown command does.
    void PlayShown(std::initializer_list<int> indexes) {
        for (const int index : indexes) {
            view.ComboSetCurSel(index);
            core.OnPlayShown();
        }
    }

    // Tracks a, b and c; every state but the first has played b (index 1).
    void Reach(State state) {
        AddTracks({"a.mp3", "b.mp3", "c.mp3"});
        if (state != State::NothingOpened)
            PlayShown({1});
        if (state == State::Paused)
            core.OnPause();
        if (state == State::Stopped)
            core.OnStop();
        if (state == State::EndedOnce) {
            core.SetPlayMode(0);
            core.OnMciNotify(1, 1);
        }
        if (state == State::OpenFailed) {
            // With nothing open, the device refuses the query that follows too.
            device.SetResult("open \"/music/c.mp3\" type MPEGVideo alias mp_dev", 275);
            device.SetResult("capability mp_dev can play wait", 263);
            PlayShown({2});
            device.ClearResults();
        }
        Forget();
    }

    // Forgets the commands, titles and messages so far.
    void Forget() {
        device.Clear();
        view.ClearHistory();
    }

    // Each command sent, as "plain <command>" or "notify <command>". A plain send passes no reply
    // buffer and no window; the other passes a 255-character reply and the view's window.
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const auto& s : device.SentCommands()) {
            const bool plain = !s.withReply && s.replyLength == 0 && s.notifyWindow == nullptr;
            const bool notify =
                s.withReply && s.replyLength == 255 && s.notifyWindow == view.NotifyWindow();
            sent.push_back((plain ? "plain " : notify ? "notify " : "odd ") + s.command);
        }
        return sent;
    }

    // "on" or "off" for stop, play and pause, joined by "/".
    std::string Buttons() const { return States({IDC_STOP, IDC_PLAY, IDC_PAUSE}); }
    // The same for stop, play, pause, the combo box and the play-shown button.
    std::string Controls() const {
        return States({IDC_STOP, IDC_PLAY, IDC_PAUSE, IDC_TRACKS, IDCANCEL});
    }
    std::string States(std::initializer_list<int> ids) const {
        std::string states;
        for (const int id : ids)
            states +=
                (states.empty() ? "" : "/") + std::string(view.IsControlEnabled(id) ? "on" : "off");
        return states;
    }

    std::vector<std::string> Titles() const {
        std::vector<std::string> titles;
        for (const QString& title : view.Titles())
            titles.push_back(title.toStdString());
        return titles;
    }
    // Each message box as "text|caption".
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& m : view.Messages())
            messages.push_back((m.text + QStringLiteral("|") + m.caption).toStdString());
        return messages;
    }
    std::vector<std::string> Items() const {
        std::vector<std::string> items;
        for (const QString& item : view.Items())
            items.push_back(item.toStdString());
        return items;
    }
};

// The open command of a file added by the testbed.
inline std::string OpenOf(const char* fileName) {
    return std::string("notify open \"/music/") + fileName + "\" type MPEGVideo alias mp_dev";
}
