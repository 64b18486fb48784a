/*
 * Implements the track marker: its stored fields, locked access to them and the one-line text
 * shown for it. Plain values go through LockedRead and LockedWrite, while the attributes are an
 * owned object that is copied in and out, so no caller ever holds the marker's own list. The item
 * type gets its starting value from the factory in SetDefaults.
 */
#include "Playlist/Items/CueData/TrackCueDataItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"

KV_DEFINE_CLASS(TTrackCueDataItem, [](TClassInfoBuilder<TTrackCueDataItem>& b) {
    b.Implements<IAddableCueDataItem, ITrackCueDataItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Track")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Track Marker")));
    b.Field("fTitle", &TTrackCueDataItem::fTitle, PersistentStringAttribute(QStringLiteral("Title"), QString()));
    b.Field("fArtist", &TTrackCueDataItem::fArtist, PersistentStringAttribute(QStringLiteral("Artist"), QString()));
    b.Field("fFilename", &TTrackCueDataItem::fFilename,
            PersistentStringAttribute(QStringLiteral("Filename"), QString()));
    b.Field("fDatabaseID", &TTrackCueDataItem::fDatabaseID,
            PersistentStringAttribute(QStringLiteral("DatabaseID"), QString()));
    b.Field("fAttributes", &TTrackCueDataItem::fAttributes,
            PersistentStringsMapAttribute(QStringLiteral("Attributes"), QStringLiteral("Item"), QStringLiteral("Name"),
                                          QStringLiteral("Value"), false));
    b.Field("fItemType", &TTrackCueDataItem::fItemType,
            PersistentEnumAttribute(QStringLiteral("ItemType"), QStringLiteral("Unknown")));
})

namespace {

// Falls back to a plain adapter without an instance or factory, so the marker has an attribute
// list in either case and the accessors can use it without a null check.
TRef<IStrings> NewStrings(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    return factory ? factory->CreateStrings() : MakeRef<TStringsAdapter>();
}

} // namespace

TTrackCueDataItem::TTrackCueDataItem(IInstanceData* iInstance)
    : TBaseCueDataItem(iInstance)
    , fAttributes(NewStrings(iInstance))
{
}

TTrackCueDataItem::~TTrackCueDataItem() = default;

void TTrackCueDataItem::SetDefaults()
{
    // The base call has to come first, or it would put the declared default back over the
    // factory's type.
    TBaseCueDataItem::SetDefaults();
    // After the declared default, which stays what an unwritten type means
    // in the stored forms.
    if (IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr)
        fItemType = factory->GetDefaultTrackCueDataItemType();
}

QString TTrackCueDataItem::GetTitle() const
{
    return LockedRead(fTitle);
}

void TTrackCueDataItem::SetTitle(const QString& iValue)
{
    LockedWrite(fTitle, iValue);
}

QString TTrackCueDataItem::GetArtist() const
{
    return LockedRead(fArtist);
}

void TTrackCueDataItem::SetArtist(const QString& iValue)
{
    LockedWrite(fArtist, iValue);
}

QString TTrackCueDataItem::GetFilename() const
{
    return LockedRead(fFilename);
}

void TTrackCueDataItem::SetFilename(const QString& iValue)
{
    LockedWrite(fFilename, iValue);
}

QString TTrackCueDataItem::GetDatabaseID() const
{
    return LockedRead(fDatabaseID);
}

void TTrackCueDataItem::SetDatabaseID(const QString& iValue)
{
    LockedWrite(fDatabaseID, iValue);
}

TRef<IStrings> TTrackCueDataItem::GetAttributes() const
{
    // Cloned inside the lock, so a SetAttributes on another thread cannot be caught halfway.
    return RunInRead([&] { return fAttributes->Clone(); });
}

void TTrackCueDataItem::SetAttributes(const IStrings* iValue)
{
    // Replaces the content and keeps the list object itself. Nothing is compared here, so the
    // change has to be marked by hand.
    RunInUpdate([&] {
        if (iValue)
            fAttributes->Assign(iValue);
        else
            fAttributes->Clear();
        MarkChanged(cAllChanges);
    });
}

TPlaylistItemType TTrackCueDataItem::GetItemType() const
{
    return LockedRead(fItemType);
}

void TTrackCueDataItem::SetItemType(TPlaylistItemType iValue)
{
    LockedWrite(fItemType, iValue);
}

QString TTrackCueDataItem::DoGetParameters() const
{
    // Reads the fields directly, as GetParameters already holds the lock. The separator appears
    // only between two texts: "A" and "B" give "A - B", "B" alone gives "B", and with neither the
    // result is empty.
    if (fArtist.isEmpty())
        return fTitle;
    if (fTitle.isEmpty())
        return fArtist;
    return fArtist + QStringLiteral(" - ") + fTitle;
}
