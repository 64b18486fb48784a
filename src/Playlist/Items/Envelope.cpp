/*
 * Keeps a list of gain points and answers what the gain is at a given time. Edits go to the points
 * in list order; when an update ends, IncrementUpdateState copies positions and values into two
 * sorted arrays, and lookups by position or sorted index read those arrays instead of the points.
 * Inside an open update they therefore still show the state before it. Merge combines two
 * envelopes by evaluating each at the other's points, using the same interpolation as
 * GetValueAtPosition.
 */
#include "Playlist/Items/Envelope.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/LevelTools.h"

#include <QList>

#include <algorithm>

namespace {

// A detached copy of a point, which Merge can go on using after it has released this envelope's
// lock.
struct TPointData
{
    TTimeValue Position;
    TEnvelopeValue Value;
    QString Tag;
};

// What interpolation needs, apart from the point objects. Positions must ascend, and Values must
// have the same length, since one index reads both.
struct TSortedView
{
    TTimeValueArray Positions;
    TEnvelopeValueArray Values;
    double Begin;
    double End;
};

// Linear in gain between the points around the position, computed in single
// precision as the audio path does.
TEnvelopeValue InterpolatedValue(const TSortedView& iView, TTimeValue iPosition, TTimeValue iDuration)
{
    const TTimeValue position = std::min(iPosition, iDuration);
    // Begin and End act as points at 0 and iDuration until real neighbours replace them. Example:
    // both 0 dB, one point of -20 dB at 10 s, duration 20 s. At 5 s the factor is 1 + 5 * (0.1 -
    // 1) / 10 = 0.55, about -5.2 dB and not the -10 dB a line drawn in dB would give.
    TTimeValue previousPosition = 0;
    TEnvelopeValue previousValue = iView.Begin;
    TTimeValue nextPosition = iDuration;
    TEnvelopeValue nextValue = iView.End;
    for (qsizetype index = 0; index < iView.Positions.size(); ++index) {
        const TTimeValue pointPosition = iView.Positions[index];
        // With several points at one position the first in list order answers for the position
        // itself, while the last becomes the left neighbour for what follows. Points of 0 and -20
        // dB at 5 s thus form a step: 0 dB at 5 s, rising or falling from -20 dB right after it.
        if (pointPosition == position)
            return iView.Values[index];
        if (pointPosition > position) {
            nextPosition = pointPosition;
            nextValue = iView.Values[index];
            break;
        }
        previousPosition = pointPosition;
        previousValue = iView.Values[index];
    }
    const float previousFactor = DBToLinear(float(previousValue));
    const float nextFactor = DBToLinear(float(nextValue));
    // With duration 0 and no points both ends lie at 0; the span of 1 avoids a division by zero,
    // and position 0 yields the begin gain.
    const TTimeValue span = nextPosition > previousPosition ? nextPosition - previousPosition : 1.0;
    const float factor =
        previousFactor + float(position - previousPosition) * (nextFactor - previousFactor) / float(span);
    // A position before 0 extrapolates and may fall below silence; a
    // negative factor has no level.
    return LinearToDB(std::max(factor, 0.0f));
}

TPointData DataOf(const IEnvelopePoint& iPoint)
{
    return TPointData{iPoint.GetPosition(), iPoint.GetValue(), iPoint.GetTag()};
}

} // namespace

// ---- TEnvelopePoint ----

KV_DEFINE_CLASS(TEnvelopePoint, [](TClassInfoBuilder<TEnvelopePoint>& b) {
    b.Implements<IEnvelopePoint>();
    b.Attribute(FactoryClassGUIDAttribute(IEnvelopePoint::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("EnvelopePoint")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Field("fPosition", &TEnvelopePoint::fPosition,
            PersistentTimeValueAttribute(QStringLiteral("Position"), 0.0, true));
    b.Field("fValue", &TEnvelopePoint::fValue, PersistentFloatAttribute(QStringLiteral("Value"), 0.0, true));
    b.Field("fTag", &TEnvelopePoint::fTag, PersistentStringAttribute(QStringLiteral("Tag"), QString(), true));
})

TEnvelopePoint::TEnvelopePoint(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
{
}

TTimeValue TEnvelopePoint::GetPosition() const
{
    return LockedRead(fPosition);
}

void TEnvelopePoint::SetPosition(TTimeValue iValue)
{
    LockedWrite(fPosition, iValue);
}

TEnvelopeValue TEnvelopePoint::GetValue() const
{
    return LockedRead(fValue);
}

void TEnvelopePoint::SetValue(TEnvelopeValue iValue)
{
    LockedWrite(fValue, iValue);
}

QString TEnvelopePoint::GetTag() const
{
    return LockedRead(fTag);
}

void TEnvelopePoint::SetTag(const QString& iValue)
{
    LockedWrite(fTag, iValue);
}

// ---- TEnvelope ----

KV_DEFINE_CLASS(TEnvelope, [](TClassInfoBuilder<TEnvelope>& b) {
    b.Attribute(ListGUIDAttribute(IEnvelope::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(IEnvelopePoint::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("VolumeEnvelope")));
    b.Attribute(ChangeMessageAttribute(MSG_ENVELOPE_CHANGE));
})

TEnvelope::TEnvelope(IInstanceData* iInstance, double iBegin, double iEnd, TRef<IMutex> iLock)
    : TSerializableList(iInstance)
    , fBegin(iBegin)
    , fEnd(iEnd)
{
    if (iLock)
        ObjectLock().Replace(std::move(iLock));
}

TRef<IEnvelopePoint> TEnvelope::AddPoint(TTimeValue iPosition, TEnvelopeValue iValue, const QString& iTag)
{
    const TRef<TEnvelopePoint> point = MakeInstanceObject<TEnvelopePoint>(Instance());
    // Lock and fields are set before Add, so the list takes in a finished point, and the point is
    // already under the envelope's lock when others can reach it through the list.
    point->SetSharedLock(ObjectLock().Get());
    point->SetPosition(iPosition);
    point->SetValue(iValue);
    point->SetTag(iTag);
    Add(point.Get());
    return point;
}

// The index counts sorted positions and does not fit GetItem: after adding points at 8 s and then
// 3 s, GetPosition(0) is 3 while GetItem(0) is the point at 8 s.
TTimeValue TEnvelope::GetPosition(int iIndex) const
{
    return RunInRead([&] {
        if (iIndex < 0 || iIndex >= fSortedPositions.size())
            throw EArgumentOutOfRangeException(QStringLiteral("Envelope point index out of range (%1)").arg(iIndex));
        return fSortedPositions[iIndex];
    });
}

TEnvelopeValue TEnvelope::GetValue(int iIndex) const
{
    return RunInRead([&] {
        if (iIndex < 0 || iIndex >= fSortedValues.size())
            throw EArgumentOutOfRangeException(QStringLiteral("Envelope point index out of range (%1)").arg(iIndex));
        return fSortedValues[iIndex];
    });
}

void TEnvelope::GetSortedPoints(TTimeValueArray& oPositions, TEnvelopeValueArray& oValues) const
{
    // Both arrays are copied under one read, so they belong to the same state; separate
    // GetPosition and GetValue calls could have a change between them.
    RunInRead([&] {
        oPositions = fSortedPositions;
        oValues = fSortedValues;
    });
}

TEnvelopeValue TEnvelope::GetValueAtPosition(TTimeValue iPosition, TTimeValue iDuration) const
{
    return RunInRead([&] {
        return InterpolatedValue(TSortedView{fSortedPositions, fSortedValues, fBegin, fEnd}, iPosition, iDuration);
    });
}

TRef<IEnvelopePoint> TEnvelope::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<IEnvelopePoint>(ItemAt(iIndex)); });
}

void TEnvelope::RemoveByTag(const QString& iTag)
{
    RunInUpdate([&] {
        int index = 0;
        // After a deletion the next point moves to the same index, so the index advances only past
        // points that stay. With tags A, A, B, removing A deletes twice at index 0 and then steps
        // over B.
        while (index < ItemCount()) {
            const bool matches = QueryForced<IEnvelopePoint>(ItemAt(index))->GetTag() == iTag;
            // A refused deletion leaves the point; step over it.
            if (!matches || !Delete(index))
                ++index;
        }
    });
}

// Adding dB values multiplies the gains: a point of -6 dB where the other envelope has -3 dB
// becomes -9 dB. If both have a single point at the same position, the result holds two points
// there with the same sum.
TRef<IEnvelope> TEnvelope::Merge(const IEnvelope* iValue, TTimeValue iDuration) const
{
    if (!iValue)
        throw EAssertionFailed(QStringLiteral("Merge needs an envelope"));
    // Our points and view are copied first, so the two envelopes' locks are
    // never held together by this thread.
    QList<TPointData> ownPoints;
    // The begin and end gains are const, so they can be read outside the lock.
    TSortedView ownView{{}, {}, fBegin, fEnd};
    RunInRead([&] {
        for (int index = 0; index < ItemCount(); ++index)
            ownPoints.append(DataOf(*QueryForced<IEnvelopePoint>(ItemAt(index))));
        ownView.Positions = fSortedPositions;
        ownView.Values = fSortedValues;
    });

    const TRef<TEnvelope> result = MakeInstanceObject<TEnvelope>(Instance(), fBegin, fEnd);
    // Held over both loops, so that the gains, count and points taken from iValue all belong to
    // one state.
    TListReadLock otherLock(iValue);
    // One update around all additions, so the result's sorted arrays are built once at the end and
    // not for every point.
    result->RunInUpdate([&] {
        for (const TPointData& point : ownPoints)
            result->AddPoint(point.Position, iValue->GetValueAtPosition(point.Position, iDuration) + point.Value,
                             point.Tag);
        for (int index = 0; index < iValue->GetCount(); ++index) {
            const TPointData point = DataOf(*iValue->GetItem(index));
            result->AddPoint(point.Position, InterpolatedValue(ownView, point.Position, iDuration) + point.Value,
                             point.Tag);
        }
    });
    return result;
}

TRef<IBaseList> TEnvelope::CreateEmpty() const
{
    return MakeInstanceObject<TEnvelope>(Instance(), fBegin, fEnd);
}

TRef<ISerializable> TEnvelope::Clone() const
{
    // The gains are const and can only be given at construction, which CreateEmpty does;
    // AssignCopy then fills in the points. No lock is passed on, so the clone does not share this
    // envelope's.
    const TRef<ISerializable> result = QueryForced<ISerializable>(CreateEmpty());
    result->AssignCopy(this);
    return result;
}

void TEnvelope::IncrementUpdateState()
{
    TSerializableList::IncrementUpdateState();
    struct TEntry
    {
        TTimeValue Position;
        TEnvelopeValue Value;
    };
    // Position and value are sorted as a pair and split afterwards, which keeps the two arrays in
    // step: -6 dB at 8 s followed by 0 dB at 3 s gives positions 3, 8 and values 0, -6.
    QList<TEntry> entries;
    entries.reserve(ItemCount());
    for (int index = 0; index < ItemCount(); ++index) {
        const TRef<IEnvelopePoint> point = QueryForced<IEnvelopePoint>(ItemAt(index));
        entries.append(TEntry{point->GetPosition(), point->GetValue()});
    }
    // Stable: equal positions keep their list order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TEntry& iA, const TEntry& iB) { return iA.Position < iB.Position; });
    fSortedPositions.resize(entries.size());
    fSortedValues.resize(entries.size());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        fSortedPositions[index] = entries[index].Position;
        fSortedValues[index] = entries[index].Value;
    }
}

void TEnvelope::ItemChanged(quint32 /*iChanges*/, TObjectID /*iItemID*/)
{
    // Marking the envelope changed is what gets the sorted arrays rebuilt; without it, lookups
    // would keep using the point's old position and gain.
    MarkChanged(cAllChanges);
}

void TEnvelope::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TSerializableList::CheckInsert(iItem, iMetadata, iIndex);
    // Called for its check alone, the result is dropped. IncrementUpdateState, RemoveByTag and
    // Merge query every item for this interface and rely on finding it.
    QueryForced<IEnvelopePoint>(iItem);
}
