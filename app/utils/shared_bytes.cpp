/*
 * Keeps the count header and the bytes in one allocation, so each copy costs only a pointer and an
 * atomic increment.
 */
#include "utils/shared_bytes.h"

#include <cstring>
#include <new>

SharedBytes::SharedBytes(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return;
    // An empty view keeps block_ null, which is also what isEmpty() and data() test for.
    void* memory = ::operator new(sizeof(Block) + std::size_t(bytes.size()));
    block_ = new (memory) Block{{1}, bytes.size()};
    std::memcpy(static_cast<char*>(memory) + sizeof(Block), bytes.data(),
                std::size_t(bytes.size()));
}

void SharedBytes::release() noexcept {
    if (block_ && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        // The block came from ::operator new and placement new, so it is torn down the matching
        // way, not with delete.
        block_->~Block();
        ::operator delete(block_);
    }
    block_ = nullptr;
}
