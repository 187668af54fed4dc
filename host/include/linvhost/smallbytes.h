// A value's data: a byte string held inside the record while it is short (most registry
// values are a short text or a number) and on the heap when it is longer, so that loading a
// registry does not allocate once per value. Read it as a std::vector<uint8_t> is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

namespace linvhost::reg {

class SmallBytes {
  public:
    // Bytes held inside the record: enough for the texts of a port's keys.
    static constexpr size_t kInline = 40;

    using value_type = uint8_t;
    using size_type = size_t;
    using iterator = uint8_t*;
    using const_iterator = const uint8_t*;

    SmallBytes() noexcept {}
    SmallBytes(std::span<const uint8_t> bytes) { Assign(bytes); }
    SmallBytes(const std::vector<uint8_t>& bytes) { Assign(bytes); }
    SmallBytes(std::initializer_list<uint8_t> bytes) { Assign({bytes.begin(), bytes.size()}); }
    SmallBytes(const SmallBytes& other) { Assign(other.span()); }
    SmallBytes(SmallBytes&& other) noexcept { Take(other); }
    SmallBytes& operator=(const SmallBytes& other) {
        if (this != &other)
            Assign(other.span());
        return *this;
    }
    SmallBytes& operator=(SmallBytes&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~SmallBytes() { Release(); }

    // Replaces the content with `bytes` followed by `zeros` NUL bytes (text gets its
    // terminator this way); keeps heap room already held when they fit in it.
    void Assign(std::span<const uint8_t> bytes, size_t zeros = 0);

    const uint8_t* data() const { return OnHeap() ? heap_ : inline_; }
    uint8_t* data() { return OnHeap() ? heap_ : inline_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size_; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + size_; }
    uint8_t operator[](size_t i) const { return data()[i]; }
    uint8_t& operator[](size_t i) { return data()[i]; }
    // Bounds-checked access: throws std::out_of_range past the end.
    uint8_t at(size_t i) const;
    std::span<const uint8_t> span() const { return {data(), size_}; }
    // Whether the bytes live on the heap (they did not fit inside the record).
    bool OnHeap() const { return capacity_ > kInline; }

    friend bool operator==(const SmallBytes& a, const SmallBytes& b);

  private:
    void Release() noexcept {
        if (OnHeap())
            delete[] heap_;
        capacity_ = kInline;
    }
    // Takes the other's bytes (its heap block, if any), leaving it empty.
    void Take(SmallBytes& other) noexcept {
        size_ = other.size_;
        capacity_ = other.capacity_;
        if (other.OnHeap())
            heap_ = other.heap_;
        else
            std::memcpy(inline_, other.inline_, kInline);
        other.size_ = 0;
        other.capacity_ = kInline;
    }

    uint32_t size_ = 0;
    uint32_t capacity_ = kInline; // room of the heap block once above kInline
    union {
        uint8_t inline_[kInline];
        uint8_t* heap_;
    };
};

} // namespace linvhost::reg
