// The stream in which the Jet reader process (tools/JetReader.cpp) hands a database to the import.
//
// Every message is a tag byte, a 32-bit little-endian payload length and the payload. Numbers are
// little-endian; a text is a 32-bit length and UTF-8 bytes.
//   Begin   u64 rows over all tables, u32 table count
//   Table   text name, u32 column count, per column {text name, u8 Jet type}, u64 rows the file declares
//   Row     per column one value: u8 ValueKind, then i64 | f64 | text | u32 length + bytes
//   End     u64 rows sent for the table
//   Error   u32 error number, text (German, for the user)
//   Done    nothing
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace data::jetstream {

enum Tag : uint8_t { Begin = 'B', Table = 'T', Row = 'R', End = 'E', Error = 'X', Done = 'Z' };
enum ValueKind : uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4, Date = 5 };

// The reader's exit code once it has reported an error in the stream.
constexpr int kExitReported = 3;

template <typename T> T readLE(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v); // Jet files and our machines are little-endian
    return v;
}

// A replication id (16 bytes) in its usual text form, "{8E39276A-BCA8-4AC4-891E-49911D8438DD}".
inline std::string guidText(const unsigned char* b) {
    char out[40];
    std::snprintf(out, sizeof out, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", readLE<uint32_t>(b),
                  readLE<uint16_t>(b + 4), readLE<uint16_t>(b + 6), b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

// A Numeric value (17 bytes): sign byte, then a 128-bit magnitude as four 32-bit words, the highest first.
inline double numericValue(const unsigned char* raw, int scale) {
    long double v = 0;
    for (int w = 0; w < 4; ++w)
        v = v * 4294967296.0L + readLE<uint32_t>(raw + 1 + 4 * w);
    v /= std::pow(10.0L, scale);
    return double(raw[0] & 0x80 ? -v : v);
}

} // namespace data::jetstream
