// What a streaming server sends the network reader: the head of its answer,
// line by line (the status, icy-metaint, lengths and ranges), and a body
// with metadata blocks, taken apart however it arrives.
//
// Input: the head up to the first blank line, then the body. The first
// byte also picks the size of the pieces the body arrives in, and, when
// the head gives no valid interval, a small one of its own, so that the
// stripping runs on every input.

#include "AudioLayer/AlHttpResponseHead.h"
#include "AudioLayer/AlIcyStripper.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct TStripped {
    std::string Audio;
    std::vector<std::string> Meta;
    bool InBlock = false;
};

TStripped Strip(uint32_t iInterval, std::string_view iBody, size_t iPiece)
{
    TStripped result;
    TAlIcyStripper stripper(iInterval);
    for (size_t at = 0; at < iBody.size(); at += iPiece) {
        const std::string_view piece = iBody.substr(at, iPiece);
        stripper.Feed(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), result.Audio);
        std::string meta;
        if (stripper.TakeMeta(meta))
            result.Meta.push_back(meta);
    }
    result.InBlock = stripper.InBlock();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    if (iSize == 0)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(iData) + 1, iSize - 1);
    const size_t split = input.find("\r\n\r\n");
    const std::string_view headText = input.substr(0, split);
    const std::string_view body = split == std::string_view::npos ? std::string_view() : input.substr(split + 4);

    TAlResponseHead head;
    size_t at = 0;
    while (at <= headText.size()) {
        size_t end = headText.find('\n', at);
        if (end == std::string_view::npos)
            end = headText.size();
        head.AddLine(headText.substr(at, end - at + 1));
        at = end + 1;
    }
    uint32_t interval = 0;
    const bool valid = head.MetaInterval(interval);
    // A valid interval is one the parser takes on its own too, and in range.
    if (valid && head.HasMetaInt && (interval < 1 || interval > kAlMaxIcyMetaInt))
        __builtin_trap();
    if (valid && !head.HasMetaInt && interval != 0)
        __builtin_trap();
    if (head.MetaIntText.size() > TAlResponseHead::cMaxKeptValue || head.RangeStart < -1 || head.ContentLength < -1)
        __builtin_trap();
    for (const char c : head.StatusLine + head.MetaIntText)
        if (c < 0x20 || c >= 0x7f)
            __builtin_trap();

    if (!valid || interval == 0)
        interval = 1 + iData[0] % 64;
    const size_t piece = 1 + iData[0] % 97;
    const TStripped whole = Strip(interval, body, body.size() + 1);
    const TStripped cut = Strip(interval, body, piece);
    // However the body arrives, the audio is the same and only audio bytes go on.
    if (cut.Audio != whole.Audio || cut.InBlock != whole.InBlock || cut.Audio.size() > body.size())
        __builtin_trap();
    // Every title handed on is a block's text up to its NUL; the last one is the same.
    for (const std::string& meta : cut.Meta)
        if (meta.empty() || meta.size() > 255 * 16 || meta.find('\0') != std::string::npos)
            __builtin_trap();
    if (!whole.Meta.empty() && (cut.Meta.empty() || cut.Meta.back() != whole.Meta.back()))
        __builtin_trap();
    return 0;
}
