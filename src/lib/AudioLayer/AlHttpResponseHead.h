#pragma once

// The header fields of one HTTP or ICY response that the network reader
// acts on, taken line by line as they arrive, and the check of the
// metadata interval ("icy-metaint") a streaming server announces. Plain
// text handling: no I/O, no allocation beyond the few strings kept.

#include <cstdint>
#include <string>
#include <string_view>

// The longest metadata interval taken, bytes. Servers send 8192 to 65536;
// a value beyond a mebibyte is a fault or an attack, never a stream.
constexpr uint32_t kAlMaxIcyMetaInt = 1u << 20;

// A decimal number from 1 to kAlMaxIcyMetaInt, blanks around it allowed.
// False for anything else: a sign, zero, other characters, an overflow.
bool AlParseIcyMetaInt(std::string_view iText, uint32_t& oInterval);

struct TAlResponseHead {
    // The longest field value kept (for messages); longer ones are cut.
    static constexpr size_t cMaxKeptValue = 64;

    // Forgets every field: a status line starts another response (after a
    // redirect or an interim answer).
    void Reset();
    // One header line as received, with or without its line end: a status
    // line ("HTTP/..." or "ICY ...") resets and is kept, a field line is
    // taken apart, anything else is ignored.
    void AddLine(std::string_view iLine);
    // The metadata interval: 0 without an icy-metaint field; false when the
    // field is there but not valid (out of range, not a number, or several
    // fields that differ).
    bool MetaInterval(uint32_t& oInterval) const;

    std::string StatusLine;         // printable characters only, cut
    bool HasMetaInt = false;        // an icy-metaint field came
    std::string MetaIntText;        // the first one's value as sent (cut, printable)
    bool MetaIntValid = false;      // the first one's value is a valid interval
    uint32_t MetaIntValue = 0;      // and that interval
    bool MetaIntConflict = false;   // a later one was not the same valid interval
    bool HasLocation = false;
    int64_t ContentLength = -1;     // -1: not given or not a number
    bool AcceptRanges = false;      // "Accept-Ranges: bytes"
    int64_t RangeStart = -1;        // Content-Range "bytes <start>-<end>/<total>"
    int64_t RangeTotal = -1;        // -1: "*" or not given
};
