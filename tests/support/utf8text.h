#pragma once

#include <QString>

// A text written in a test as UTF-8, as the player's Japanese texts are.
inline QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}
