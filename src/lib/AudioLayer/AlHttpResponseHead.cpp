/*
 * Reduces the header lines of an answer, fed one at a time, to the few values the reader decides
 * on. Each status line starts the record afresh, so after redirects only the last head counts.
 * Numbers are parsed strictly: a malformed one becomes -1 or is marked invalid, never a partial
 * value.
 */
#include "AudioLayer/AlHttpResponseHead.h"

#include <cctype>

namespace {

constexpr std::string_view cBlanks = " \t\r\n";

// The result is a view into the caller's text and lives no longer than that. Line ends count as
// blanks because header lines arrive with them.
std::string_view Trimmed(std::string_view iText)
{
    const size_t first = iText.find_first_not_of(cBlanks);
    if (first == std::string_view::npos)
        return {};
    const size_t last = iText.find_last_not_of(cBlanks);
    return iText.substr(first, last - first + 1);
}

bool SameText(std::string_view iLeft, std::string_view iRight)
{
    if (iLeft.size() != iRight.size())
        return false;
    // The casts are needed because tolower is undefined for negative values, which bytes above
    // 0x7f would be where char is signed.
    for (size_t i = 0; i < iLeft.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(iLeft[i])) != std::tolower(static_cast<unsigned char>(iRight[i])))
            return false;
    return true;
}

bool StartsWithText(std::string_view iText, std::string_view iPrefix)
{
    return iText.size() >= iPrefix.size() && SameText(iText.substr(0, iPrefix.size()), iPrefix);
}

// Printable ASCII only and at most iLimit characters: values end up in
// messages and logs.
std::string Kept(std::string_view iText, size_t iLimit)
{
    std::string kept;
    for (const char c : iText.substr(0, iLimit))
        kept += (c >= 0x20 && c < 0x7f) ? c : '?';
    return kept;
}

// Digits only, at most 18 of them (always fits); -1 otherwise.
int64_t Decimal(std::string_view iText)
{
    if (iText.empty() || iText.size() > 18)
        return -1;
    int64_t value = 0;
    for (const char c : iText) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "bytes <start>-<end>/<total or *>".
void ParseContentRange(std::string_view iValue, int64_t& oStart, int64_t& oTotal)
{
    // Set first, so that every early return leaves both unknown.
    oStart = -1;
    oTotal = -1;
    if (!StartsWithText(iValue, "bytes"))
        return;
    const std::string_view range = Trimmed(iValue.substr(5));
    const size_t dash = range.find('-');
    const size_t slash = range.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash)
        return;
    const int64_t start = Decimal(range.substr(0, dash));
    const int64_t end = Decimal(range.substr(dash + 1, slash - dash - 1));
    // Also catches an unreadable end, since its -1 lies below any valid start.
    if (start < 0 || end < start)
        return;
    oStart = start;
    const std::string_view total = range.substr(slash + 1);
    if (total != "*")
        oTotal = Decimal(total);
}

} // namespace

bool AlParseIcyMetaInt(std::string_view iText, uint32_t& oInterval)
{
    const std::string_view text = Trimmed(iText);
    // Seven digits hold every value up to the bound; more is out of range.
    if (text.empty() || text.size() > 7)
        return false;
    uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + uint32_t(c - '0');
    }
    // Zero is refused, not read as "no metadata". On every false return oInterval keeps the
    // caller's value.
    if (value < 1 || value > kAlMaxIcyMetaInt)
        return false;
    oInterval = value;
    return true;
}

void TAlResponseHead::Reset()
{
    *this = TAlResponseHead();
}

void TAlResponseHead::AddLine(std::string_view iLine)
{
    const std::string_view line = Trimmed(iLine);
    // The blank after "ICY" matters: the comparison ignores case, and without it the icy-metaint
    // header would pass for a status line and wipe the record.
    if (StartsWithText(line, "HTTP/") || StartsWithText(line, "ICY ")) {
        Reset();
        StatusLine = Kept(line, 2 * cMaxKeptValue);
        return;
    }
    // The first colon separates, so a value such as a location may contain more of them.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (SameText(name, "icy-metaint")) {
        uint32_t interval = 0;
        const bool valid = AlParseIcyMetaInt(value, interval);
        // The first value is kept, and a repeat must agree with it: 8192 twice is fine, 8192 then
        // 16000 is a conflict. An invalid first value stored 0, so a valid one after it conflicts
        // as well.
        if (!HasMetaInt) {
            HasMetaInt = true;
            MetaIntValid = valid;
            MetaIntValue = interval;
            MetaIntText = Kept(value, cMaxKeptValue);
        } else if (!valid || interval != MetaIntValue) {
            MetaIntConflict = true;
        }
    } else if (SameText(name, "content-length")) {
        ContentLength = Decimal(value);
    } else if (SameText(name, "accept-ranges")) {
        AcceptRanges = SameText(value, "bytes");
    } else if (SameText(name, "content-range")) {
        ParseContentRange(value, RangeStart, RangeTotal);
    } else if (SameText(name, "location")) {
        HasLocation = !value.empty();
    }
}

// No header at all is a success with interval 0; false is kept for a header that is invalid or
// contradicts itself.
bool TAlResponseHead::MetaInterval(uint32_t& oInterval) const
{
    oInterval = 0;
    if (!HasMetaInt)
        return true;
    if (MetaIntConflict || !MetaIntValid)
        return false;
    oInterval = MetaIntValue;
    return true;
}
