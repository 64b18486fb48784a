#pragma once

// Channel numbers of multi-channel devices as configurations write them:
// 1-based, groups separated by ";", channels of a group by ",".

#include <QList>
#include <QString>
#include <QtGlobal>

using TChannelGroups = QList<QList<int>>;

// "1,2; 3,4" gives [[0, 1], [2, 3]] (0-based); "-" gives no groups. Blanks
// around the separators are ignored. Raises EConvertError "Error parsing
// channel group configuration "%s": %s" with the text and what failed.
TChannelGroups ParseChannelGroups(const QString& iText);

// The bit of a 1-based channel number in a channel mask (numbers past 32 wrap).
quint32 ChannelNumberToMask(int iChannel);
