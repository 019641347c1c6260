#pragma once

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QTranslator>

class MediaRemote;
class Mpg123MediaDevice;
class Profile;
class SingleInstance;

// The application object: chooses Qt's platform plugin and texts, runs the bar modally, then lets
// the program end.
class CPlayerApp : public QApplication {
    Q_OBJECT

public:
    CPlayerApp(int& argc, char** argv);
    ~CPlayerApp() override;

    // The start-up routine of the player that claimed instance; returns the process exit code.
    // paths (from the command line) are added as a drop adds them. device is the player's,
    // already started; profile is the settings file, which the bar reads and saves.
    int Run(SingleInstance& instance, Mpg123MediaDevice& device, Profile& profile,
            const QList<QByteArray>& paths);

    // What the player is asked to open from outside the bar: the command line's paths now, and
    // the paths of each later start as it hands them over, which also brings the bar to the
    // front. Each list is added and its first track played, as MediaRemote::Open does.
    static void TakeOpenRequests(SingleInstance& instance, MediaRemote& remote,
                                 const QList<QByteArray>& commandLine);

private:
    // Qt's own texts (the standard dialogs and buttons) in Japanese, like the bar's.
    QTranslator m_qtTexts;
};
