#pragma once

// What an RM2200D's messages mean for the playout: the table of the 16
// faders (the audio source last reported on each, its status word and the
// second word beside it) and the commands that a fader's status change or a
// button gives under a mapping table. A fader's source counts only once the
// console has reported one: before that no audio ID matches the fader (an
// element with audio ID 0 would otherwise match every fader never reported).
//
// A plain value: the remote uses it on its connection's read thread only.
// The table lives as long as the remote, across reconnects, so the first
// status after a reconnect gives commands only for what changed.

#include "Classes/Instance/InstanceDataIntf.h"
#include "modules/DHD/DHDConfigRecords.h"
#include "modules/DHD/RM2200DProtocol.h"

#include <QStringList>

#include <array>

class TRM2200DFaderMapper
{
public:
    struct TFaderState
    {
        qint32 AudioID = 0;
        bool Reported = false;
        quint16 Status = 0;
        quint16 SecondWord = 0;
    };

    // The commands of the message, in order; none for rmkNone.
    QStringList Handle(const TRM2200DMessage& iMessage, const TRM2200DRemoteConfigData& iConfig,
                       const TPlayoutConfig& iPlayout);
    // Fader 1..16.
    const TFaderState& Fader(int iFader) const { return fFaders[std::size_t(iFader - 1)]; }

private:
    // Whether an element with that fader and audio ID sits on fader iFader.
    bool Matches(int iFader, qint32 iElementFader, qint32 iElementAudioID) const;
    QStringList FaderStatus(int iFader, quint16 iStatus, quint16 iSecondWord, const TRM2200DRemoteConfigData& iConfig,
                            const TPlayoutConfig& iPlayout);
    static QStringList Button(int iButton, bool iPressed, const TRM2200DRemoteConfigData& iConfig,
                              const TPlayoutConfig& iPlayout);

    std::array<TFaderState, cRM2200DFaderCount> fFaders{};
};
