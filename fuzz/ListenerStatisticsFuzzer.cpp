// Reads any bytes (UTF-8, as the statistics request returns them) as a
// Shoutcast and as an Icecast listener statistics reply. Each gives a
// count that is never negative or fails with an Exception.

#include "Foundation/Exceptions.h"
#include "modules/Encoder/EncoderServerTexts.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

template <typename TParse>
void ReadReply(TParse iParse, const QString& iReply)
{
    try {
        Check(iParse(iReply) >= 0);
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    ReadReply(ParseShoutcastListeners, reply);
    ReadReply(ParseIcecastListeners, reply);
    return 0;
}
