/*
 * Turns the console's exported name=value lines into channel records. Each name yields the channel
 * number and each value is split into fields; both use the same prefixed-hex reader, which reports
 * failure for the number but becomes 0 for a field. Unusable lines are passed over and the others
 * keep their order.
 */
#include "modules/DHD/DHDChannelList.h"

#include "Foundation/StringsAdapter.h"

#include <QStringList>

#include <climits>

namespace {

// The hexadecimal number after the first two characters; false when there is none.
bool PrefixedHex(const QString& iText, quint32& oValue)
{
    bool ok = false;
    // The two prefix characters are dropped unchecked: "0x0012" leaves "0012", which is 18.
    const QString digits = iText.trimmed().mid(2);
    // Eight digits at most: anything longer is no number of the console.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    oValue = digits.toUInt(&ok, 16);
    return ok;
}

quint16 PrefixedHex16(const QString& iText)
{
    quint32 value = 0;
    return PrefixedHex(iText, value) ? quint16(value) : 0;
}

} // namespace

QList<TDHDChannelInfo> ParseDHDChannelList(const IStrings* iList)
{
    QList<TDHDChannelInfo> result;
    if (!iList)
        return result;
    for (int index = 0; index < iList->GetCount(); ++index) {
        quint32 number = 0;
        // The INT_MAX limit keeps the later cast to qint32 from turning negative.
        if (!PrefixedHex(iList->GetName(index), number) || number == 0 || number > quint32(INT_MAX))
            continue;
        const QStringList fields = iList->GetValueFromIndex(index).split(u';');
        if (fields.size() < 4)
            continue;
        TDHDChannelInfo info;
        info.Number = qint32(number);
        // Counting from the end lets the name hold separators: "A;B;0x01;0x02;0x03" gives the name
        // "A;B".
        info.Name = fields.mid(0, fields.size() - 3).join(u';');
        info.FaderStartLogic = PrefixedHex16(fields[fields.size() - 3]);
        info.PFLLogic = PrefixedHex16(fields[fields.size() - 2]);
        info.InputAudioID = PrefixedHex16(fields[fields.size() - 1]);
        result.append(info);
    }
    return result;
}
