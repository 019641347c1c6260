/*
 * Packs a path list into one length-prefixed message and unpacks it again. Decode keeps nothing
 * between calls: it needs all bytes received so far, from the first, and answers Incomplete until
 * the announced length is there.
 */
#include "instancemessage.h"

#include <QtEndian>

namespace instancemessage {

namespace {

constexpr qsizetype kHeaderSize = 4;

Decoded Malformed(const QString& problem) {
    Decoded decoded;
    decoded.state = State::Malformed;
    decoded.problem = problem;
    return decoded;
}

} // namespace

// The single path /a becomes 00 00 00 03 2F 61 00; an empty list becomes four zero bytes.
QByteArray Encode(const QList<QByteArray>& paths) {
    QByteArray payload;
    for (const QByteArray& path : paths) {
        payload += path;
        payload += '\0';
    }
    QByteArray message(kHeaderSize, '\0');
    qToBigEndian(static_cast<quint32>(payload.size()), message.data());
    return message + payload;
}

Decoded Decode(const QByteArray& received) {
    if (received.size() < kHeaderSize)
        return {};
    const quint32 length = qFromBigEndian<quint32>(received.constData());
    // Tested before the wait for the payload, so an oversized length is refused from the header
    // alone.
    if (length > kMaxPayload)
        return Malformed(QStringLiteral("longer than %1 bytes").arg(kMaxPayload));
    const qsizetype total = kHeaderSize + static_cast<qsizetype>(length);
    if (received.size() < total)
        return {};
    if (received.size() > total)
        return Malformed(QStringLiteral("bytes after the end"));
    const QByteArray payload = received.mid(kHeaderSize);
    // Once the last byte is known to be NUL, indexOf below finds an end for every name.
    if (!payload.isEmpty() && !payload.endsWith('\0'))
        return Malformed(QStringLiteral("the last path is not ended"));

    Decoded decoded;
    decoded.state = State::Complete;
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
