/*
 * Turns lists of paths into length-prefixed messages and back. A message is a four-byte big-endian
 * header, its top bit set when another message follows and the rest giving the payload length,
 * then the paths, each ended by a NUL. Decode reads one message from the front of the buffer; the
 * caller removes its size and calls again while more is set.
 */
#include "instancemessage.h"

#include <QtEndian>

namespace instancemessage {

namespace {

constexpr qsizetype kHeaderSize = 4;
constexpr quint32 kMoreFollows = 0x80000000U;

Decoded Malformed(const QString& problem) {
    Decoded decoded;
    decoded.state = State::Malformed;
    decoded.problem = problem;
    return decoded;
}

QByteArray Message(const QByteArray& payload, bool more) {
    QByteArray message(kHeaderSize, '\0');
    qToBigEndian(static_cast<quint32>(payload.size()) | (more ? kMoreFollows : 0U), message.data());
    return message + payload;
}

} // namespace

QList<QByteArray> Encode(const QList<QByteArray>& paths, qsizetype maxPayload) {
    // Starting with one empty payload makes an empty list still yield a message. With maxPayload
    // 10, paths of 5, 3 and 4 bytes need 6, 4 and 5 with their NULs: the first two fill one
    // message, the third opens the next.
    QList<QByteArray> payloads{QByteArray()};
    for (const QByteArray& path : paths) {
        const qsizetype size = path.size() + 1;
        if (size > maxPayload)
            continue;
        if (payloads.last().size() + size > maxPayload)
            payloads.push_back(QByteArray());
        payloads.last() += path;
        payloads.last() += '\0';
    }
    QList<QByteArray> messages;
    for (qsizetype i = 0; i < payloads.size(); ++i)
        messages.push_back(Message(payloads.at(i), i + 1 < payloads.size()));
    return messages;
}

Decoded Decode(const QByteArray& received) {
    if (received.size() < kHeaderSize)
        return {};
    const quint32 header = qFromBigEndian<quint32>(received.constData());
    const quint32 length = header & ~kMoreFollows;
    // Judged from the header alone, before waiting for a payload of that length.
    if (length > kMaxPayload)
        return Malformed(QStringLiteral("longer than %1 bytes").arg(kMaxPayload));
    const qsizetype total = kHeaderSize + static_cast<qsizetype>(length);
    if (received.size() < total)
        return {};
    const QByteArray payload = received.mid(kHeaderSize, length);
    // This guarantees that indexOf below finds an end for each path.
    if (!payload.isEmpty() && !payload.endsWith('\0'))
        return Malformed(QStringLiteral("the last path is not ended"));

    Decoded decoded;
    decoded.state = State::Complete;
    decoded.more = (header & kMoreFollows) != 0;
    decoded.size = total;
    qsizetype start = 0;
    while (start < payload.size()) {
        const qsizetype end = payload.indexOf('\0', start);
        const QByteArray name = payload.mid(start, end - start);
        if (!name.startsWith('/'))
            return Malformed(QStringLiteral("a path that is empty or not absolute"));
        decoded.paths.push_back(name);
        start = end + 1;
    }
    return decoded;
}

} // namespace instancemessage
