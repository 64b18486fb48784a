#pragma once

// What the waveform display shares with the multi-waveform editor and the
// cue marker list: what a hit test found, on which half of the mirrored
// envelope, the host's events and the interface of controls whose drags
// carry a cue point kind.

#include "Foundation/CuePositionTypes.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QtGlobal>

#include <functional>

class ICueDataItem;
class IEnvelopePoint;
class QObject;

KV_ENUM(TWaveformHitType, quint8, htNone, htWaveform, htCuePosition, htCueData, htEnvelope, htEnvelopePoint,
        htTimeline)

// Which mirror half of the envelope drawing was hit.
KV_ENUM(TEnvelopeDirection, quint8, edAbove, edBelow)

struct TWaveformHitInfo
{
    // Always 0 in the waveform display; the multi-waveform editor's item.
    qint32 ItemIndex = 0;
    qint32 HitX = 0;
    qint32 HitY = 0;
    TWaveformHitType HitType = htNone;
    // Pixels between the pointer and the marker hit (0 or 1).
    qint32 Offset = 0;
    TCuePositionType CuePositionType = ptCueIn;
    // The point hit is stored relative to the item's end (negative).
    bool CuePositionNegative = false;
    TRef<ICueDataItem> CueDataItem;
    // Seconds of item time under the pointer.
    double HitPosition = 0.0;
    // Seconds; the multi-waveform editor's.
    double HitAbsolutePosition = 0.0;
    // The display's scroll offset at the time of a waveform hit.
    qint32 HitOffset = 0;
    TRef<IEnvelopePoint> EnvelopePoint;
    TEnvelopeDirection EnvelopeDirection = edAbove;
};

// The events a waveform raises to its host. Positions are seconds.
using TSelectCueMarkerEvent = std::function<void(QObject* iSender, TCuePositionType iType)>;
using TSelectCueDataItemEvent = std::function<void(QObject* iSender, ICueDataItem* iItem)>;
// The host's current play position; below 0 for none.
using TGetTimeValueEvent = std::function<double(QObject* iSender)>;
// Seek the host's player to the position.
using TSetTimeValueEvent = std::function<void(QObject* iSender, double iValue)>;

// A control whose drags carry one cue point kind (the cue marker list):
// a waveform shows the point where it would land while the drag is over
// it and sets it on the drop.
class ICueMarkerDragSource : public virtual IInterface
{
    KV_INTERFACE_ID("{A05B16A6-44DA-4307-9DCF-DF6CC685994F}")
public:
    // True with the kind a drag from this source carries.
    virtual bool GetSelectedPositionType(TCuePositionType& oType) = 0;

protected:
    ~ICueMarkerDragSource() override = default;
};
