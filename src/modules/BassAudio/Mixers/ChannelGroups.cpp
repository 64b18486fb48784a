/*
 * Turns configured channel lists into 0-based groups and channel numbers into mask bits.
 */
#include "ChannelGroups.h"

#include "Foundation/Exceptions.h"

namespace {

int ParseChannelNumber(const QString& iText)
{
    bool ok = false;
    // Empty text is no number either, so "1,,2" or a trailing ";" raises.
    const int number = iText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iText.trimmed()));
    return number;
}

} // namespace

TChannelGroups ParseChannelGroups(const QString& iText)
{
    TChannelGroups groups;
    // Tested before splitting, since "-" would fail as a number.
    if (iText.trimmed() == QLatin1String("-"))
        return groups;
    try {
        for (const QString& groupText : iText.split(QLatin1Char(';'))) {
            QList<int> group;
            for (const QString& channelText : groupText.split(QLatin1Char(',')))
                group.append(ParseChannelNumber(channelText) - 1);
            groups.append(group);
        }
    } catch (const Exception& e) {
        throw EConvertError(
            QStringLiteral("Error parsing channel group configuration \"%1\": %2").arg(iText, e.Message()));
    }
    return groups;
}

quint32 ChannelNumberToMask(int iChannel)
{
    // Channel 3 gives 4 and channel 33 gives 1 again; the masking keeps the shift below 32.
    return quint32(1) << ((iChannel - 1) & 31);
}
