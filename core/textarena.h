#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <memory>
#include <vector>

// Append-only storage for many short byte strings that live as long as their owner: each copy
// goes into a large shared block, and what is handed out is a view of it, valid as long as the
// arena. Every copy is followed by a terminating zero.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    QByteArrayView CopyBytes(QByteArrayView bytes);
    // Frees every block: every view handed out is invalid from here on.
    void Clear();

private:
    // Room for size bytes aligned to align, taken from the current block or a new one.
    std::byte* Allocate(std::size_t size, std::size_t align);

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    std::size_t m_left = 0;
};
