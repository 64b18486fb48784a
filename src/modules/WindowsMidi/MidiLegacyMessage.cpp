/*
 * Splits the hexadecimal number into three bytes and takes the condition from the top bits of the
 * lower two.
 */
#include "modules/WindowsMidi/MidiLegacyMessage.h"

#include "Foundation/Exceptions.h"

void ParseLegacyMidiMessage(const QString& iMessage, int& oStatus, int& oData1, int& oData2,
                            TDataCondition& oCondition)
{
    bool ok = false;
    const uint value = iMessage.trimmed().toUInt(&ok, 16);
    if (!ok || value > 0xFFFFFF)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iMessage));
    const int data1 = int((value >> 8) & 0xFF);
    const int data2 = int(value & 0xFF);
    oStatus = int(value >> 16);
    oData1 = data1 & 127;
    oData2 = data2 & 127;
    const bool top1 = (data1 & 0x80) != 0;
    const bool top2 = (data2 & 0x80) != 0;
    // "90BC40" gives status 144, data 1 60 and data 2 64 with dcGreater, since only BC has its top
    // bit set.
    oCondition = top1 && top2 ? dcAny : top1 ? dcGreater : top2 ? dcLess : dcEquals;
}
