#pragma once

#include <QList>

#include <atomic>
#include <optional>
#include <utility>

// An optional value for a field that few records have: the size of a pointer, where a
// std::optional<T> holds a whole T in every record. The value lives out of line, is never changed
// once set and is shared by copies. Reads as a std::optional does (has_value, *, ->, value_or,
// ==) and converts to and from one.
template <typename T> class SparseOptional {
public:
    SparseOptional() = default;
    SparseOptional(std::nullopt_t) {} // NOLINT(google-explicit-constructor)
    SparseOptional(T value)           // NOLINT(google-explicit-constructor)
        : box_(new Box{std::move(value)}) {}
    SparseOptional(std::optional<T> value) // NOLINT(google-explicit-constructor)
        : box_(value ? new Box{std::move(*value)} : nullptr) {}
    SparseOptional(const SparseOptional& other)
        : box_(other.box_) {
        if (box_)
            box_->refs.fetch_add(1, std::memory_order_relaxed);
    }
    SparseOptional(SparseOptional&& other) noexcept
        : box_(std::exchange(other.box_, nullptr)) {}
    SparseOptional& operator=(SparseOptional other) noexcept {
        std::swap(box_, other.box_);
        return *this;
    }
    ~SparseOptional() {
        if (box_ && box_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete box_;
    }

    bool has_value() const { return box_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return box_->value; }
    const T* operator->() const { return &box_->value; }
    T value_or(T fallback) const { return box_ ? box_->value : std::move(fallback); }
    operator std::optional<T>() const { // NOLINT(google-explicit-constructor)
        return box_ ? std::optional<T>(box_->value) : std::nullopt;
    }

    bool operator==(const SparseOptional& other) const {
        if (box_ == other.box_)
            return true;
        return box_ && other.box_ && box_->value == other.box_->value;
    }

private:
    struct Box {
        T value;
        std::atomic<int> refs{1};
    };
    Box* box_ = nullptr;
};

// A list that most records leave empty: the size of a pointer, where a QList takes three; read as
// the QList it stands for.
template <typename T> class SparseList {
public:
    SparseList() = default;
    SparseList(QList<T> items) // NOLINT(google-explicit-constructor)
        : items_(items.isEmpty() ? SparseOptional<QList<T>>()
                                 : SparseOptional<QList<T>>(std::move(items))) {}

    const QList<T>& list() const {
        static const QList<T> none;
        return items_ ? *items_ : none;
    }
    operator const QList<T>&() const { return list(); } // NOLINT(google-explicit-constructor)

    qsizetype size() const { return list().size(); }
    bool isEmpty() const { return !items_; }
    const T& at(qsizetype i) const { return list().at(i); }
    const T& operator[](qsizetype i) const { return list()[i]; }
    const T& first() const { return list().first(); }
    auto begin() const { return list().cbegin(); }
    auto end() const { return list().cend(); }

    bool operator==(const SparseList& other) const { return list() == other.list(); }

private:
    SparseOptional<QList<T>> items_;
};
