#pragma once
// A 64-bit key of bytes, for telling whether a cache was made from the same
// data: FNV-1a's step taken a 64-bit word at a time. Each step is one-to-one
// in the running value, so a single changed word always changes the key, and
// megabytes take a few milliseconds. Not for anything adversarial.
#include <cstddef>
#include <cstdint>
#include <cstring>

class ContentKey {
public:
    void Add(const void* data, std::size_t bytes)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; bytes >= 8; p += 8, bytes -= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            Mix(word);
        }
        if (bytes > 0) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, bytes);
            Mix(word ^ (static_cast<std::uint64_t>(bytes) << 56));
        }
    }
    template <typename T>
    void AddValue(const T& value)
    {
        Add(&value, sizeof value);
    }
    std::uint64_t Value() const { return value_; }

private:
    void Mix(std::uint64_t word) { value_ = (value_ ^ word) * 0x100000001b3ull; }

    std::uint64_t value_ = 0xcbf29ce484222325ull;
};
