// Reads any bytes as the DHD console's core data: whatever the document
// holds, the fader counts stay within the mixers' range, the logics'
// descriptions are "0x" and four hexadecimal digits before the name, and
// the mixers' sources lie in mixers 1 to 4 and channels 1 to 250, in order.

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "modules/DHD/Forms/DHDCoreData.h"

#include <QByteArray>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    TRef<IPersistentStorage> document;
    try {
        document = JSONToPersistentStorage(
            QString::fromUtf8(QByteArray::fromRawData(reinterpret_cast<const char*>(iData), qsizetype(iSize))));
    } catch (const Exception&) {
        return 0;
    }
    if (!document || document->GetType() != ptObject)
        return 0;
    const TRef<IPersistentObject> core = document->AsObject();
    for (const qint32 count : DHDCoreDataFaderCounts(core.Get()))
        Check(count >= 0 && count <= cMaxDHDCoreDataFaders);
    static const QRegularExpression cDescription(QStringLiteral("^0x[0-9A-F]{4}="));
    for (const QString& line : DHDCoreDataLogicDescriptions(core.Get()))
        Check(cDescription.match(line).hasMatch());
    const QList<TDHDMixerChannel> sources = DHDCoreDataMixerChannels(core.Get());
    for (qsizetype index = 0; index < sources.size(); ++index) {
        const TDHDMixerChannel& source = sources[index];
        Check(source.Mixer >= 1 && source.Mixer <= cDHDControlAPIMixerCount);
        Check(source.Channel >= 1 && source.Channel <= cMaxDHDChannel);
        if (index > 0)
            Check(std::pair(sources[index - 1].Mixer, sources[index - 1].Channel) <=
                  std::pair(source.Mixer, source.Channel));
    }
    return 0;
}
