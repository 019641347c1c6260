// Placeholder; the settings store replaces it.
#include "profile.h"

Profile::Profile(QString filePath) : m_filePath(std::move(filePath)) {}
Profile::~Profile() = default;
QString Profile::DefaultPath() { return {}; }
QString Profile::ReadString(const QString&, const QString&, const QString& d) { return d; }
int Profile::ReadInt(const QString&, const QString&, int d) { return d; }
bool Profile::WriteString(const QString&, const QString&, const QString&) { return false; }
bool Profile::WriteInt(const QString&, const QString&, int) { return false; }
