#pragma once

// TCueData: an item's list of markers (cue data items), stored as a
// "CueData" element holding one "CueDataItem" per marker in list order, or
// as JSON "Items"; loading creates each marker through the factory under
// ICueDataItem by its "Class". The two readers fill the list from a CUE sheet
// or from an audio editor's marker CSV.
//
// TEmbeddedCueData is the list an item owns: it uses the item's lock, owns
// its markers (which then use that lock too), turns a change of any marker
// into a change of the whole list, and calls the item's handler after each
// notified change. Lists made from it (CreateEmpty, Clone) are plain lists
// that report to no item.

#include "Classes/Lists/BaseList.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Playlist/Items/CueData/CueDataIntf.h"

#include <QList>
#include <QString>

#include <functional>

// The most markers a CUE sheet or marker CSV may bring: a file with more
// raises ETooManyCueMarkers.
inline constexpr int cMaxImportedCueMarkers = 10000;
KV_DECLARE_EXCEPTION(ETooManyCueMarkers, EMessage)

class TCueData : public TSerializableList, public virtual ICueData
{
    KV_CLASS(TCueData, TSerializableList)

public:
    // Owns no markers (the factory's and CreateEmpty's way).
    explicit TCueData(IInstanceData* iInstance);
    // With a lock the list uses it instead of a private one.
    TCueData(IInstanceData* iInstance, bool iOwnsObjects, TRef<IMutex> iLock = {});

    TRef<ICueDataItem> GetItem(int iIndex) const override;
    void LoadFromCueSheet(const QString& iFilename) override;
    void LoadFromAuditionCSV(const QString& iFilename) override;
    TRef<ICueDataEnumerator> GetCueDataEnumerator() const override;

protected:
    ~TCueData() override;

private:
    // Add for the readers: refuses the marker past cMaxImportedCueMarkers.
    void AddMarker(ICueDataItem* iMarker, const QString& iFilename);
};

class TCueDataEnumerator final : public TRefCounted, public ICueDataEnumerator
{
public:
    explicit TCueDataEnumerator(QList<TRef<IInterface>> iItems);

    TRef<IInterface> GetCurrent() const override;
    bool MoveNext() override;
    TRef<ICueDataItem> GetCurrentItem() const override;

private:
    ~TCueDataEnumerator() override = default;

    const TRef<IBaseListEnumerator> fItems;
};

// Runs on the thread that completed the list's change, under the list's
// (the item's) lock.
using TCueDataChangeHandler = std::function<void()>;

class TEmbeddedCueData : public TCueData
{
    KV_CLASS(TEmbeddedCueData, TCueData)

public:
    TEmbeddedCueData(IInstanceData* iInstance, TRef<IMutex> iLock, TCueDataChangeHandler iOnChange);

    // The handler is not called any more; the owner calls this before it goes.
    void ReleaseOwner();

    TRef<IBaseList> CreateEmpty() const override;
    TRef<ISerializable> Clone() const override;

protected:
    ~TEmbeddedCueData() override;

    // Then the handler, when change bits were set.
    void NotifyChange() override;
    // A marker's change is a change of the whole list.
    void ItemChanged(quint32 iChanges, TObjectID iItemID) override;

private:
    TCueDataChangeHandler fOnChange;
};
