/*
 * Moves single values between memory and a stream in a byte order that does not depend on the
 * host. A write takes the value's bit pattern, splits it into bytes and hands them to Put; a read
 * gets its bytes from Get and goes the other way. Put and Get keep the ok_ state that stops later
 * calls, and the reader's checks on flags, counts and lengths clear the same state. GridCells
 * works apart from both, on counts already read.
 */
#include "CloudRecordIO.h"

#include <cstring>
#include <initializer_list>
#include <istream>
#include <ostream>

namespace Welkara {

namespace {

template <typename Bits>
void ToLittleEndian(Bits bits, unsigned char* out)
{
    // Shifting works on the value, not its layout in memory: 0x01020304 gives 04 03 02 01 on any
    // host.
    for (std::size_t i = 0; i < sizeof(Bits); ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

template <typename Bits>
Bits FromLittleEndian(const unsigned char* in)
{
    Bits bits = 0;
    // Widened before the shift, because a byte promotes only to int, too narrow for the shifts of
    // up to 56 that a double needs.
    for (std::size_t i = 0; i < sizeof(Bits); ++i) bits |= static_cast<Bits>(in[i]) << (8 * i);
    return bits;
}

template <typename Bits, typename Value>
Bits BitsOf(Value value)
{
    static_assert(sizeof(Bits) == sizeof(Value), "same size");
    Bits bits;
    // Copying the bytes avoids the undefined behaviour of reading a float through an integer
    // pointer.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

template <typename Value, typename Bits>
Value ValueOf(Bits bits)
{
    static_assert(sizeof(Bits) == sizeof(Value), "same size");
    Value value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

void RecordWriter::Put(const unsigned char* bytes, std::size_t count)
{
    if (!ok_) return;
    out_.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    ok_ = static_cast<bool>(out_);
}

void RecordWriter::WriteInt32(std::int32_t value)
{
    unsigned char bytes[4];
    ToLittleEndian(BitsOf<std::uint32_t>(value), bytes);
    Put(bytes, sizeof bytes);
}

void RecordWriter::WriteFloat(float value)
{
    unsigned char bytes[4];
    ToLittleEndian(BitsOf<std::uint32_t>(value), bytes);
    Put(bytes, sizeof bytes);
}

void RecordWriter::WriteDouble(double value)
{
    unsigned char bytes[8];
    ToLittleEndian(BitsOf<std::uint64_t>(value), bytes);
    Put(bytes, sizeof bytes);
}

void RecordWriter::WriteFlag(bool value)
{
    WriteByte(value ? 1 : 0);
}

void RecordWriter::WriteByte(std::uint8_t value)
{
    Put(&value, 1);
}

void RecordWriter::WriteBytes(const std::uint8_t* bytes, std::size_t count)
{
    Put(bytes, count);
}

bool RecordWriter::Ok() const
{
    // The stream is tested again because ok_ starts out true: one that was bad before the first
    // write is caught here.
    return ok_ && static_cast<bool>(out_);
}

RecordReader::RecordReader(std::istream& in)
    : in_(in), ok_(static_cast<bool>(in))
{
}

bool RecordReader::Get(unsigned char* bytes, std::size_t count)
{
    if (!ok_) return false;
    in_.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    // A short read counts as failure. The numeric readers then leave *out alone, but ReadBytes may
    // have filled part of the caller's buffer.
    ok_ = in_.gcount() == static_cast<std::streamsize>(count);
    return ok_;
}

bool RecordReader::ReadInt32(std::int32_t* out)
{
    unsigned char bytes[4];
    if (!Get(bytes, sizeof bytes)) return false;
    *out = ValueOf<std::int32_t>(FromLittleEndian<std::uint32_t>(bytes));
    return true;
}

bool RecordReader::ReadFloat(float* out)
{
    unsigned char bytes[4];
    if (!Get(bytes, sizeof bytes)) return false;
    *out = ValueOf<float>(FromLittleEndian<std::uint32_t>(bytes));
    return true;
}

bool RecordReader::ReadDouble(double* out)
{
    unsigned char bytes[8];
    if (!Get(bytes, sizeof bytes)) return false;
    *out = ValueOf<double>(FromLittleEndian<std::uint64_t>(bytes));
    return true;
}

bool RecordReader::ReadByte(std::uint8_t* out)
{
    return Get(out, 1);
}

bool RecordReader::ReadBytes(std::uint8_t* out, std::size_t count)
{
    return Get(out, count);
}

bool RecordReader::ReadFlag(bool* out)
{
    std::uint8_t byte = 0;
    if (!ReadByte(&byte)) return false;
    // Assigns and returns at once, so a byte of 2, say, also stops the reads that follow.
    if (byte > 1) return ok_ = false;
    *out = byte == 1;
    return true;
}

// Seeks to the end and back, so the next read continues where it would have.
long long RecordReader::BytesLeft()
{
    const std::istream::pos_type here = in_.tellg();
    if (here == std::istream::pos_type(-1)) return -1;
    in_.seekg(0, std::ios::end);
    const std::istream::pos_type end = in_.tellg();
    in_.seekg(here);
    if (end == std::istream::pos_type(-1) || !in_) {
        // A failed seek leaves the stream in error, which would make the later reads fail;
        // clearing it lets them go on without a known length.
        in_.clear();
        in_.seekg(here);
        return -1;
    }
    return static_cast<long long>(end - here);
}

bool RecordReader::Expect(unsigned long long bytes)
{
    if (!ok_) return false;
    const long long left = BytesLeft();
    if (left >= 0 && bytes > static_cast<unsigned long long>(left)) ok_ = false;
    return ok_;
}

bool RecordReader::ReadCount(std::int32_t* out, std::size_t entryBytes, std::int32_t limit)
{
    std::int32_t count = 0;
    if (!ReadInt32(&count)) return false;
    if (count < 0 || count > limit) return ok_ = false;
    const long long left = BytesLeft();
    // Measured after the count itself was read. A count of 1000 with 12-byte entries needs 12000
    // bytes, so 11999 left is refused. The product is taken in 64 bits, as 32 could wrap.
    if (left >= 0 && static_cast<unsigned long long>(count) * entryBytes > static_cast<unsigned long long>(left))
        return ok_ = false;
    *out = count;
    return true;
}

bool GridCells(std::int32_t a, std::int32_t b, std::int32_t c, unsigned long long limit, unsigned long long* cells)
{
    if (a < 0 || b < 0 || c < 0) return false;
    unsigned long long spanned = 1;
    for (std::int32_t count : {a, b, c}) {
        const unsigned long long factor = count > 0 ? static_cast<unsigned long long>(count) : 1;
        // Counts of 0, 5000 and 5000 span 25000000 here, so a limit of 10000000 refuses them
        // although the grid has no cells. On refusal *cells is left unwritten.
        if (__builtin_mul_overflow(spanned, factor, &spanned) || spanned > limit) return false;
    }
    // Within the limit the true product cannot overflow either.
    *cells = static_cast<unsigned long long>(a) * static_cast<unsigned long long>(b) * static_cast<unsigned long long>(c);
    return true;
}

} // namespace Welkara
