#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a later start sends to the running player: a list of absolute paths and nothing else,
// in one or more messages on one connection. Each message is a 4-byte big-endian header, then
// each path's bytes followed by a NUL byte. The header's low 31 bits are the payload length; its
// top bit is set when another message of the same list follows.
namespace instancemessage {

// A larger message is refused; a longer list is sent in several messages.
inline constexpr qsizetype kMaxPayload = 1 << 20;

// The messages for paths, each with at most maxPayload bytes of paths, in their order. An empty
// list is one empty message (the later start only asks to be shown). A path too long for any
// message is left out: no path comes near the limit (an argument is at most 128 KiB).
QList<QByteArray> Encode(const QList<QByteArray>& paths, qsizetype maxPayload = kMaxPayload);

enum class State { Incomplete, Complete, Malformed };

struct Decoded {
    State state = State::Incomplete;
    QList<QByteArray> paths;
    bool more = false;  // another message of the list follows
    qsizetype size = 0; // the bytes of received this message took
    QString problem;    // why a message is malformed
};

// Decodes the first message of what has arrived so far; bytes after it are left to the caller.
Decoded Decode(const QByteArray& received);

} // namespace instancemessage
