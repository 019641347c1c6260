#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a later start sends to the running player: a list of absolute paths and nothing else.
// The form is a 4-byte big-endian payload length, then each path's bytes followed by
// a NUL byte.
namespace instancemessage {

// A larger message is refused: no list of paths a user hands over comes near it.
inline constexpr qsizetype kMaxPayload = 1 << 20;

QByteArray Encode(const QList<QByteArray>& paths);

enum class State { Incomplete, Complete, Malformed };

struct Decoded {
    State state = State::Incomplete;
    QList<QByteArray> paths;
    QString problem; // why a message is malformed
};

// Decodes what has arrived so far.
Decoded Decode(const QByteArray& received);

} // namespace instancemessage
