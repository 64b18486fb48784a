#pragma once

// TEnvelope, the observable and persistent volume envelope, and its points.
//
// Beside the points in list order the envelope keeps their positions and
// values sorted by position (equal positions in list order), rebuilt at the
// end of every update that changed something; the positional operations
// read that view.
//
// Locking: an item's envelopes use the item's lock (given to the
// constructor), and points made by AddPoint use the envelope's, so one lock
// covers the item, its envelopes and those points. The item hears of changes
// through SetOnSyncChange, which runs right after MSG_ENVELOPE_CHANGE went
// out. A point changed directly reports to the envelope by its change
// message, so the sorted view follows when the envelope's queue delivers it.
//
// Stored forms: "VolumeEnvelope" with one "EnvelopePoint" child per point
// (attributes "Position", "Value", "Tag"); JSON "Items". The begin and end
// gains are not stored.

#include "Classes/Lists/SerializableList.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/Mutex.h"
#include "Playlist/Items/EnvelopeIntf.h"

#include <QString>

class TEnvelopePoint : public TSerializableObject, public virtual IEnvelopePoint
{
    KV_CLASS(TEnvelopePoint, TSerializableObject)

public:
    explicit TEnvelopePoint(IInstanceData* iInstance);

    TTimeValue GetPosition() const override;
    void SetPosition(TTimeValue iValue) override;
    TEnvelopeValue GetValue() const override;
    void SetValue(TEnvelopeValue iValue) override;
    QString GetTag() const override;
    void SetTag(const QString& iValue) override;

protected:
    ~TEnvelopePoint() override = default;

private:
    TTimeValue fPosition = 0;
    TEnvelopeValue fValue = 0;
    QString fTag;
};

class TEnvelope : public TSerializableList, public virtual IEnvelope
{
    KV_CLASS(TEnvelope, TSerializableList)

public:
    // iBegin and iEnd: the gains in dB at position 0 and at the end. With a
    // lock the envelope uses it instead of a private one (an item's lock).
    explicit TEnvelope(IInstanceData* iInstance, double iBegin = 0, double iEnd = 0, TRef<IMutex> iLock = {});

    TRef<IEnvelopePoint> AddPoint(TTimeValue iPosition, TEnvelopeValue iValue, const QString& iTag) override;
    TTimeValue GetPosition(int iIndex) const override;
    TEnvelopeValue GetValue(int iIndex) const override;
    void GetSortedPoints(TTimeValueArray& oPositions, TEnvelopeValueArray& oValues) const override;
    TEnvelopeValue GetValueAtPosition(TTimeValue iPosition, TTimeValue iDuration) const override;
    TRef<IEnvelopePoint> GetItem(int iIndex) const override;
    void RemoveByTag(const QString& iTag) override;
    TRef<IEnvelope> Merge(const IEnvelope* iValue, TTimeValue iDuration) const override;
    // Both keep the begin and end gains, which are not stored.
    TRef<IBaseList> CreateEmpty() const override;
    TRef<ISerializable> Clone() const override;

protected:
    ~TEnvelope() override = default;

    // Rebuilds the sorted view.
    void IncrementUpdateState() override;
    // A point's own change counts as a change of the whole envelope, sent as
    // MSG_ENVELOPE_CHANGE with all bits; no item change is forwarded.
    void ItemChanged(quint32 iChanges, TObjectID iItemID) override;
    // Only envelope points.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;

private:
    const double fBegin;
    const double fEnd;
    TTimeValueArray fSortedPositions;
    TEnvelopeValueArray fSortedValues;
};
