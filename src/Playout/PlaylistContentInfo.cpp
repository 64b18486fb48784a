/*
 * Keeps the base content in step with a stored form that is read only on demand. A load hands over
 * either the stored form or a function that makes it, and an atomic flag records that one is
 * waiting. GetBaseContent checks that flag first and, when it is set, makes the form if needed and
 * fills the playlist under the lock. Both handover setters replace what was waiting, so only the
 * latest one counts.
 */
#include "Playout/PlaylistContentInfo.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlaylistContentProvider.h"

#include <utility>

KV_DEFINE_CLASS(TPlaylistContentInfo, [](TClassInfoBuilder<TPlaylistContentInfo>& b) {
    b.Implements<IPlaylistContentInfo>();
    b.Attribute(ChangeMessageAttribute(MSG_CONTENTINFO_CHANGE));
})

TPlaylistContentInfo::TPlaylistContentInfo(IInstanceData* iInstance, TRef<IMutex> iMutex)
    : TUpdateObject(iInstance), fSharedMutex(std::move(iMutex))
{
}

TPlaylistContentInfo::~TPlaylistContentInfo() = default;

void TPlaylistContentInfo::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    fProvider = MakeInstanceObject<TUntitledPlaylistContentProvider>(Instance());
    fBaseContent = Instance()->GetFactory()->CreatePlaylist();
    // Shares whichever lock the content info has from now on.
    SetMutex(fSharedMutex ? fSharedMutex : ObjectLock().Get());
}

void TPlaylistContentInfo::SetMutex(TRef<IMutex> iMutex)
{
    // Must come first: ObjectLock below then yields the new lock to pass on. The null check covers
    // a call made before AfterConstruction has created the playlist.
    TUpdateObject::SetMutex(iMutex);
    if (fBaseContent)
        fBaseContent->SetSharedLock(ObjectLock().Get());
}

TRef<IPlaylistContentProvider> TPlaylistContentInfo::GetProvider() const
{
    return LockedRead(fProvider);
}

void TPlaylistContentInfo::SetProvider(IPlaylistContentProvider* iValue)
{
    LockedWrite(fProvider, TRef<IPlaylistContentProvider>(iValue));
}

TRef<IPlaylist> TPlaylistContentInfo::GetBaseContent() const
{
    // Without the lock while nothing waits to be read, as before loads
    // handed over their stored form.
    if (!fHasStoredBaseContent.load(std::memory_order_acquire))
        return fBaseContent;
    return RunInRead([&] {
        // Emptying the member before the call makes the function run once; a second reader that
        // also saw the flag set finds nothing left to do.
        if (const auto make = std::exchange(fStoredBaseContentSource, {}))
            fStoredBaseContent = make();
        // The playlist shares this lock: nobody sees it half filled.
        if (fStoredBaseContent) {
            fBaseContent->Load(fStoredBaseContent.Get());
            fStoredBaseContent.Reset();
        }
        // Cleared only after Load, so a thread that reads false without the lock also sees the
        // filled playlist.
        fHasStoredBaseContent.store(false, std::memory_order_release);
        return fBaseContent;
    });
}

void TPlaylistContentInfo::SetStoredBaseContent(TRef<IPersistentObject> iStored)
{
    RunInUpdate([&] {
        // A source left here would run at the next GetBaseContent and overwrite iStored.
        fStoredBaseContentSource = {};
        fStoredBaseContent = std::move(iStored);
        fHasStoredBaseContent.store(bool(fStoredBaseContent), std::memory_order_release);
    });
}

void TPlaylistContentInfo::SetStoredBaseContentSource(std::function<TRef<IPersistentObject>()> iMake)
{
    RunInUpdate([&] {
        fStoredBaseContent.Reset();
        fStoredBaseContentSource = std::move(iMake);
        fHasStoredBaseContent.store(bool(fStoredBaseContentSource), std::memory_order_release);
    });
}

void TPlaylistContentInfo::MakeStoredBaseContent()
{
    RunInUpdate([&] {
        if (const auto make = std::exchange(fStoredBaseContentSource, {}))
            fStoredBaseContent = make();
        // Stays true after a successful make, since the form still has to be loaded; a null result
        // clears it and the playlist keeps its content.
        fHasStoredBaseContent.store(bool(fStoredBaseContent), std::memory_order_release);
    });
}

TPlaylistVersionInfo TPlaylistContentInfo::GetBaseVersionInfo() const
{
    return LockedRead(fBaseVersionInfo);
}

void TPlaylistContentInfo::SetBaseVersionInfo(const TPlaylistVersionInfo& iValue)
{
    LockedWrite(fBaseVersionInfo, iValue);
}

TPlaylistContentStatusFlags TPlaylistContentInfo::GetStatusFlags() const
{
    return LockedRead(fStatusFlags);
}

void TPlaylistContentInfo::SetStatusFlags(TPlaylistContentStatusFlags iValue)
{
    LockedWrite(fStatusFlags, iValue);
}
