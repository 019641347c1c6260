#pragma once

#include <QApplication>

// The application object: prepares the platform, runs the bar modally, then lets the program end.
class CPlayerApp : public QApplication {
    Q_OBJECT

public:
    CPlayerApp(int& argc, char** argv);
    ~CPlayerApp() override;

    // The start-up routine; returns the process exit code.
    int Run();
};
