#pragma once
// The fields of the cloud-layer records: little-endian and packed; doubles
// and floats are IEEE-754, int32 two's complement, flags one byte, 0 or 1.
// Each side remembers its first failure and does nothing after it, so a
// record is checked once at its end. The reader also refuses flags other than
// 0 and 1, and entry counts that the rest of the input cannot hold, so a
// damaged count can neither loop long nor allocate beyond the input's size.
#include <cstddef>
#include <cstdint>
#include <iosfwd>

namespace Welkara {

class RecordWriter {
public:
    explicit RecordWriter(std::ostream& out) : out_(out) {}

    void WriteInt32(std::int32_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteFlag(bool value);
    void WriteByte(std::uint8_t value);
    void WriteBytes(const std::uint8_t* bytes, std::size_t count);
    // Whether everything so far reached the output.
    bool Ok() const;

private:
    void Put(const unsigned char* bytes, std::size_t count);

    std::ostream& out_;
    bool ok_ = true;
};

class RecordReader {
public:
    explicit RecordReader(std::istream& in);

    bool ReadInt32(std::int32_t* out);
    bool ReadFloat(float* out);
    bool ReadDouble(double* out);
    bool ReadFlag(bool* out);
    bool ReadByte(std::uint8_t* out);
    bool ReadBytes(std::uint8_t* out, std::size_t count);
    // A count of entries of entryBytes each: refused when negative, above
    // limit, or above what the rest of a seekable input can hold.
    bool ReadCount(std::int32_t* out, std::size_t entryBytes, std::int32_t limit);
    // Refuses, as a failed read does, when the rest of a seekable input is
    // shorter than the bytes that must follow; true when it cannot tell.
    bool Expect(unsigned long long bytes);
    bool Ok() const { return ok_; }

private:
    bool Get(unsigned char* bytes, std::size_t count);
    // -1 when the input cannot tell.
    long long BytesLeft();

    std::istream& in_;
    bool ok_;
};

// The cells of a grid whose three counts a record gives, into *cells: false
// for a negative count, or when the counts multiply past limit. A count of 0
// is taken as 1 for the limit, since loops over the other two still run.
// The products are checked for overflow before the limit is.
bool GridCells(std::int32_t a, std::int32_t b, std::int32_t c, unsigned long long limit, unsigned long long* cells);

} // namespace Welkara
