#pragma once

#include <QByteArrayView>

#include <atomic>
#include <utility>

// An immutable run of bytes, shared by its copies as a QByteArray's are, in a pointer's room (a
// QByteArray takes three): for the texts that every node of a regulation holds. The bytes start
// sixteen bytes into their block, aligned for any code unit.
class SharedBytes {
public:
    SharedBytes() noexcept = default;
    explicit SharedBytes(QByteArrayView bytes);
    SharedBytes(const SharedBytes& other) noexcept
        : block_(other.block_) {
        if (block_)
            block_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SharedBytes(SharedBytes&& other) noexcept
        : block_(std::exchange(other.block_, nullptr)) {}
    SharedBytes& operator=(SharedBytes other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~SharedBytes() { release(); }

    const char* data() const noexcept {
        return block_ ? reinterpret_cast<const char*>(block_) + sizeof(Block) : nullptr;
    }
    qsizetype size() const noexcept { return block_ ? block_->size : 0; }
    bool isEmpty() const noexcept { return !block_; }
    QByteArrayView view() const noexcept { return {data(), size()}; }
    // Whether both are one and the same copy (two empty runs are).
    bool isSharedWith(const SharedBytes& other) const noexcept { return block_ == other.block_; }
    bool operator==(const SharedBytes& other) const noexcept {
        return block_ == other.block_ || view() == other.view();
    }

private:
    struct Block {
        std::atomic<qsizetype> refs;
        qsizetype size;
    };
    static_assert(sizeof(Block) == 16);
    void release() noexcept;
    Block* block_ = nullptr;
};
