#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

// The front covers of the tracks as files the desktop can show, in a folder of their own under
// $XDG_RUNTIME_DIR that only the user may enter. The folder is made at the first picture and
// removed, with what it holds, by Close or the destructor. Thread-safe: pictures are written on
// the tag reader's thread, removed on the GUI thread.
class CoverArtFiles {
public:
    // The largest picture written; a larger one is skipped.
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;

    explicit CoverArtFiles(QByteArray runtimeDir);
    ~CoverArtFiles();
    CoverArtFiles(const CoverArtFiles&) = delete;
    CoverArtFiles& operator=(const CoverArtFiles&) = delete;

    // Writes the picture as a new file and returns its path; empty when there is no runtime
    // folder, the picture is empty or too large, the write fails or the files are closed.
    QString Write(const QByteArray& picture, const QString& mimeType);
    // Removes a file Write returned; an empty path is ignored.
    void Remove(const QString& path);
    // Removes the folder; later writes give nothing.
    void Close();

private:
    bool MakeFolder();

    std::mutex m_mutex;
    QByteArray m_runtimeDir;
    QString m_folder;
    int m_written = 0;
    bool m_closed = false;
};
