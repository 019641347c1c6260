#pragma once

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QTranslator>

// The application object: chooses Qt's platform plugin and texts, runs the bar modally, then lets
// the program end.
class CPlayerApp : public QApplication {
    Q_OBJECT

public:
    CPlayerApp(int& argc, char** argv);
    ~CPlayerApp() override;

    // The start-up routine; returns the process exit code. paths (from the command line) are
    // added as a drop adds them, or handed to the player already running in this session.
    int Run(const QList<QByteArray>& paths);

private:
    // Qt's own texts (the standard dialogs and buttons) in Japanese, like the bar's.
    QTranslator m_qtTexts;
};
