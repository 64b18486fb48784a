// Reads any bytes as what an Ember+ provider sends: once as a Glow package
// walked by the BER decoder alone, once as a byte stream through the S101
// unframing in blocks (each first byte gives the length of the block after
// it) so frames split anywhere, and once as that package framed and read by
// a consumer link into its tree. Only decode errors may be raised; element
// paths are never empty, and the framed package reads as the bare one did.

#include "emberplus/EmberBer.h"
#include "emberplus/EmberFraming.h"
#include "emberplus/EmberPlusConsumer.h"
#include "emberplus/GlowReader.h"

#include <QByteArray>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

// What the hooks saw, one line each.
void Record(TGlowReader& iReader, QStringList& oLines)
{
    const auto text = [](const TGlowPath& iPath) {
        QStringList parts;
        for (quint32 number : iPath)
            parts.append(QString::number(number));
        return parts.join('.');
    };
    iReader.OnNode = [&, text](const TGlowNodeRecord&, GlowFieldFlags iFields, const TGlowPath& iPath) {
        Check(!iPath.isEmpty());
        oLines.append("n" + text(iPath) + ":" + QString::number(iFields));
    };
    iReader.OnParameter = [&, text](const TGlowParameterRecord&, GlowFieldFlags iFields, const TGlowPath& iPath) {
        Check(!iPath.isEmpty());
        oLines.append("p" + text(iPath) + ":" + QString::number(iFields));
    };
    iReader.OnMatrix = [&, text](const TGlowMatrixRecord&, const TGlowPath& iPath) {
        Check(!iPath.isEmpty());
        oLines.append("m" + text(iPath));
    };
    iReader.OnConnection = [&, text](const TGlowConnectionRecord&, const TGlowPath& iPath) {
        oLines.append("c" + text(iPath));
    };
    iReader.OnCommand = [&, text](const TGlowCommandRecord& iCommand, const TGlowPath& iPath) {
        oLines.append("k" + QString::number(iCommand.Number) + text(iPath));
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));

    // The bare package.
    TGlowReader bare;
    QStringList bareLines;
    Record(bare, bareLines);
    bool bareFailed = false;
    try {
        bare.ReadPayload(bytes);
    } catch (const EEmberDecodeError&) {
        bareFailed = true;
    }

    // The stream in blocks.
    TGlowReader stream;
    QStringList streamLines;
    Record(stream, streamLines);
    int errors = 0;
    stream.OnPackageError = [&](const QString&) { ++errors; };
    stream.OnOtherPackage = [](const QByteArray& iMessage) { Check(!iMessage.isEmpty()); };
    for (std::size_t pos = 0; pos < iSize;) {
        const std::size_t length = std::min<std::size_t>(iData[pos] % 64 + 1, iSize - pos - 1);
        ++pos;
        stream.ReadBytes(iData + pos, length);
        pos += length;
    }

    // The package framed: the same elements, or the same failure.
    if (bytes.size() <= qsizetype(TGlowReader::cMaxPackageSize)) {
        TGlowReader framed;
        QStringList framedLines;
        Record(framed, framedLines);
        bool framedFailed = false;
        framed.OnPackageError = [&](const QString&) { framedFailed = true; };
        framed.ReadBytes(EmberFraming::EmberPackets(bytes));
        Check(framedLines == bareLines);
        Check(framedFailed == bareFailed);
    }

    // A consumer link builds its tree from it; faults go to its handler.
    TEmberPlusConsumer consumer;
    consumer.OnSendBytes = [](TEmberPlusConsumer*, const QByteArray& iBytes) { Check(!iBytes.isEmpty()); };
    consumer.OnDataReceivedException = [](TEmberPlusConsumer*, const QString&, const std::exception&) {};
    consumer.DataReceived(EmberFraming::EmberPackets(bytes));
    consumer.DataReceived(bytes);
    return 0;
}
