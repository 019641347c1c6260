#pragma once

#include <QByteArray>

// Sets an environment variable, or unsets it for a null value, until the end of the scope; then
// gives it back the value it had, or unsets it again. (SDL reads its own when audio is
// initialised and when an output opens; the player's folders are read from theirs.)
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};
