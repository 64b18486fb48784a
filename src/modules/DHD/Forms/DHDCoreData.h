#pragma once

// What the Control API remote's dialog reads from the console's core data
// (the REST document of the console's configuration): its address, the
// virtual mixers' fader counts, the logics' names and the mixers' sources.
// Everything in the document is the console's to say: keys that are no
// numbers or lie outside the mixers' and channels' ranges are passed over.

#include "modules/DHD/DHDTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class IPersistentObject;

// Fader keys beyond what a console has are taken for noise.
inline constexpr int cMaxDHDCoreDataFaders = 9999;

// The REST document of a Control API URL: ws becomes http, wss https (no
// scheme: http), then "api/rest" below the path and "token=" with the
// token form-encoded.
QString DHDCoreDataURL(const QString& iURL, const QString& iToken);
// The fader counts of mixers 1 to 4: for each fader key f of mixer m
// (0..3) under audio/mixers, at least f + 1.
std::array<qint32, cDHDControlAPIMixerCount> DHDCoreDataFaderCounts(const IPersistentObject* iCoreData);
// "0xNNNN=<name>" for every logic under control/logics.
QStringList DHDCoreDataLogicDescriptions(const IPersistentObject* iCoreData);

// A source of a virtual mixer that a fader channel can be tied to.
struct TDHDMixerChannel
{
    qint32 Mixer = 0;
    qint32 Channel = 0;
    QString Name;

    friend bool operator==(const TDHDMixerChannel&, const TDHDMixerChannel&) = default;
};
// The sources 1..250 of virtual mixers 1..4 (audio/mixers/<mixer - 1>/
// sourcelist), by mixer, then channel.
QList<TDHDMixerChannel> DHDCoreDataMixerChannels(const IPersistentObject* iCoreData);
