// Reads any bytes as what the consoles of the text protocols send, in
// blocks (each first byte gives the length of the block after it) so lines
// split anywhere: the line reader hands out no line beyond its bound, and
// every line goes through the LWCP property parser (which raises only its
// own errors and the conversion error), the Livewire GPO mapping, the
// WheatNet mixer's and the Oxygen console's readers. A parsed property
// list becomes a tree whose JSON reads back.

#include "Foundation/Exceptions.h"
#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/Network/BoundedLineReader.h"
#include "modules/AxelTech/OxygenRemoteConfigData.h"
#include "modules/Axia/AxiaRemoteConfigData.h"
#include "modules/LWCP/LWCPParser.h"
#include "modules/WheatNet/WheatNetMixerRemote.h"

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

TPlayoutConfig Playout()
{
    TPlayoutConfig playout;
    playout.PlaybackControlCount = 2;
    playout.PlayerCount[0] = 3;
    playout.PlayerCount[1] = 3;
    return playout;
}

void ParseProperties(const QString& iText)
{
    try {
        const std::vector<TLWCPProperty> properties = ParseLWCPProperties(iText);
        const TRef<IPersistentObject> tree = LWCPPropertiesToTree(properties);
        Check(tree->GetCount() <= int(properties.size()));
        ParseJSONText(tree->AsJSon(false, true));
    } catch (const ELWCPParseError&) {
    } catch (const ELWCPSyntaxError&) {
    } catch (const EConvertError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    static const TPlayoutConfig playout = Playout();
    static const TAxiaRemoteConfigData axia = [] {
        TAxiaRemoteConfigData data;
        data.PlayerConfig.At(0, 1).GPIO = 3;
        data.Event(3, 4, false) = QStringLiteral("X");
        return data;
    }();
    static const TOxygenRemoteConfigData oxygen = [] {
        TOxygenRemoteConfigData data;
        data.PlayerConfig.At(0, 0).Channel = 2;
        data.CartwallChannel = 4;
        return data;
    }();
    static const TWheatNetMixerRemoteConfigData mixer = [] {
        TWheatNetMixerRemoteConfigData data;
        data.Command(1, icChannelOn) = QStringLiteral("Y");
        return data;
    }();

    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    // A small bound, so overlong lines are reached.
    TBoundedLineReader reader(64);
    TOxygenChannelMapper mapper;
    for (qsizetype position = 0; position < bytes.size();) {
        const qsizetype length = static_cast<std::uint8_t>(bytes.at(position));
        const QByteArray block = bytes.mid(position + 1, length);
        position += 1 + length;
        for (const QByteArray& line : reader.Append(block)) {
            Check(line.size() <= 64 && !line.contains('\n'));
            const QString text = QString::fromUtf8(line);
            ParseProperties(text);
            Check(AxiaGPOCommands(text, axia, playout).size() <= 5 * 3);
            TWheatNetMixerRemote::CommandForLine(text, mixer);
            Check(mapper.Handle(text, oxygen, playout).size() <= 8);
        }
    }
    // The whole input as one property text too.
    ParseProperties(QString::fromUtf8(bytes));
    return 0;
}
