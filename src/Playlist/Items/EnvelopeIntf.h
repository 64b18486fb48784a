#pragma once

// Volume envelopes: how an item's volume changes over its playing time. An
// envelope is a list of points (position in seconds, gain in dB, optional
// tag) plus a begin gain at position 0 and an end gain at the item's end,
// which act as implicit points. Code that generates points tags them so it
// can take them out again with RemoveByTag.

#include "Classes/Persistence/SerializableIntf.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/Interface.h"

#include <QList>
#include <QString>

// Seconds.
using TTimeValue = double;
// A gain in dB; 0 leaves the volume unchanged.
using TEnvelopeValue = double;
using TTimeValueArray = QList<TTimeValue>;
using TEnvelopeValueArray = QList<TEnvelopeValue>;

class IEnvelopePoint : public virtual ISerializable
{
    KV_INTERFACE_ID("{9C152F6E-536B-457C-A78B-06F358A1D9F2}")
public:
    // Seconds from the start of the audio.
    virtual TTimeValue GetPosition() const = 0;
    virtual void SetPosition(TTimeValue iValue) = 0;
    virtual TEnvelopeValue GetValue() const = 0;
    virtual void SetValue(TEnvelopeValue iValue) = 0;
    // Empty for points set by hand.
    virtual QString GetTag() const = 0;
    virtual void SetTag(const QString& iValue) = 0;

protected:
    ~IEnvelopePoint() override = default;
};

// Every item of the list is an IEnvelopePoint. Positions and gains are
// taken as given: negative positions, positions past the end and several
// points at one position are all kept.
class IEnvelope : public virtual ISerializableList
{
    KV_INTERFACE_ID("{436D0061-4DEA-406E-B2BE-429F54D7A98B}")
public:
    // Appends a new point sharing the envelope's lock; it is complete before
    // it shows in the list.
    virtual TRef<IEnvelopePoint> AddPoint(TTimeValue iPosition, TEnvelopeValue iValue, const QString& iTag) = 0;
    // By position order (entry 0 is the earliest point; equal positions in
    // list order). Raise EArgumentOutOfRangeException outside 0..count-1.
    virtual TTimeValue GetPosition(int iIndex) const = 0;
    virtual TEnvelopeValue GetValue(int iIndex) const = 0;
    // Copies of all positions and their values in position order.
    virtual void GetSortedPoints(TTimeValueArray& oPositions, TEnvelopeValueArray& oValues) const = 0;
    // The gain at iPosition (clamped to iDuration) for audio iDuration
    // seconds long: linear in gain between the neighbouring points, the
    // begin gain at 0 and the end gain at iDuration; -200 dB for silence.
    virtual TEnvelopeValue GetValueAtPosition(TTimeValue iPosition, TTimeValue iDuration) const = 0;
    // By list order (the order of adding or reading). Raises
    // EArgumentOutOfRangeException outside the list.
    virtual TRef<IEnvelopePoint> GetItem(int iIndex) const = 0;
    // Deletes every point whose tag equals iTag exactly, in one change; an
    // empty tag removes the untagged points.
    virtual void RemoveByTag(const QString& iTag) = 0;
    // A new envelope with this one's begin and end gains: each point of this
    // envelope, then each of iValue's, with the other envelope's gain at its
    // position (over iDuration) added. Neither input changes.
    virtual TRef<IEnvelope> Merge(const IEnvelope* iValue, TTimeValue iDuration) const = 0;

protected:
    ~IEnvelope() override = default;
};
