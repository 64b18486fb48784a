// Reads any bytes as what a listener of the integrated streaming server
// sends, in blocks (each first byte gives the length of the block after
// it), as the server's listener loop does. A request is complete exactly
// when its head has ended, a GET exactly when it starts so, and one is too
// large only past the bound.

#include "modules/Encoder/EncoderServerTexts.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t cMaxBytes = 256;

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    std::string received;
    for (std::size_t position = 0; position < iSize;) {
        const std::size_t length = iData[position];
        const std::size_t start = position + 1;
        const std::size_t end = std::min(iSize, start + length);
        received.append(reinterpret_cast<const char*>(iData) + start, end - start);
        position = end;
        const TListenerRequest request = ReadListenerRequest(received, cMaxBytes);
        const bool ended = received.find("\r\n\r\n") != std::string::npos;
        switch (request) {
        case TListenerRequest::Incomplete:
            Check(!ended && received.size() <= cMaxBytes);
            break;
        case TListenerRequest::TooLarge:
            Check(!ended && received.size() > cMaxBytes);
            return 0;
        case TListenerRequest::Get:
            Check(ended && received.rfind("GET ", 0) == 0);
            received.clear();
            break;
        case TListenerRequest::Refused:
            Check(ended && received.rfind("GET ", 0) != 0);
            return 0;
        }
    }
    return 0;
}
