// Placeholder; the application frame replaces it.
#include "playerapp.h"

CPlayerApp::CPlayerApp(int& argc, char** argv) : QApplication(argc, argv) {}
int CPlayerApp::Run() { return 0; }
