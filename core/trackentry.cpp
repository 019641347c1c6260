#include "trackentry.h"

#include <QFile>

QString CTrackEntry::DisplayName() const {
    // A "." byte is never part of a multi-byte character, in UTF-8 or in the legacy Japanese
    // encodings, so the search is made on the bytes.
    const QByteArrayView name = FileName();
    const qsizetype dot = name.lastIndexOf('.');
    const QByteArrayView shown = dot < 0 ? name : name.first(dot);
    return QFile::decodeName(QByteArray::fromRawData(shown.data(), shown.size()));
}

QByteArray CTrackEntry::Path() const {
    if (m_run->whole)
        return m_run->folder.toByteArray();
    const QByteArrayView name = FileName();
    QByteArray path;
    path.reserve(m_run->folder.size() + name.size());
    path.append(m_run->folder);
    path.append(name);
    return path;
}

bool CTrackEntry::HasPath(QByteArrayView path) const {
    if (m_run->whole)
        return path == m_run->folder;
    const QByteArrayView folder = m_run->folder;
    return path.startsWith(folder) && path.sliced(folder.size()) == FileName();
}
