#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <memory>
#include <vector>

// Append-only storage for many short texts that live as long as their owner: each copy goes into
// a large shared block, and the QString or QByteArray handed out refers to it without an
// allocation of its own (Qt's raw-data form). A copy of such a handle refers to the same bytes,
// so no handle may outlive the arena; one that is changed makes a copy of its own first. Every
// text is followed by a terminating zero, as Qt's own strings are.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    QString CopyText(QStringView text);
    QByteArray CopyBytes(QByteArrayView bytes);

private:
    // Room for size bytes aligned to align, taken from the current block or a new one.
    std::byte* Allocate(std::size_t size, std::size_t align);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
};
