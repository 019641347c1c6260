#include "textarena.h"

#include <cstdint>
#include <cstring>

namespace {

// Large enough that the blocks cost few allocations, small enough that a short list wastes
// little.
constexpr std::size_t kBlockSize = 64 * 1024;

} // namespace

void TextArena::Clear() {
    m_blocks.clear();
    m_next = nullptr;
    m_left = 0;
}

std::byte* TextArena::Allocate(std::size_t size, std::size_t align) {
    const std::size_t padding = (align - reinterpret_cast<std::uintptr_t>(m_next) % align) % align;
    if (m_next == nullptr || padding + size > m_left) {
        // A long text gets a block of its own; the current block stays current. Blocks are not
        // cleared: only the pages written to become resident.
        if (size > kBlockSize / 4) {
            m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
            return m_blocks.back().get();
        }
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
        m_next = m_blocks.back().get();
        m_left = kBlockSize;
        return Allocate(size, align);
    }
    std::byte* start = m_next + padding;
    m_next = start + size;
    m_left -= padding + size;
    return start;
}

QByteArrayView TextArena::CopyBytes(QByteArrayView bytes) {
    const auto length = static_cast<std::size_t>(bytes.size());
    auto* start = reinterpret_cast<char*>(Allocate(length + 1, 1));
    if (length != 0)
        std::memcpy(start, bytes.data(), length);
    start[length] = '\0';
    return {start, bytes.size()};
}
