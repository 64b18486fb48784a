/*
 * Keeps a playlist within a maximum item count by deleting from its end as part of the playlist's
 * update handling. The maximum is read from the configuration at construction, with a default when
 * there is no instance or configuration, and can be replaced later through the locked setter.
 * Trimming runs before the base class's handling, which therefore sees the shortened list.
 */
#include "Playlist/Playlists/RecycleBinPlaylist.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"

namespace {

constexpr qint32 cDefaultMaxSize = 100;

qint32 ConfiguredMaxSize(IInstanceData* iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return cDefaultMaxSize;
    return config->ReadInteger(QStringLiteral("Kestrova"), QStringLiteral("Options"), QStringLiteral("RecycleBinSize"),
                               cDefaultMaxSize);
}

} // namespace

KV_DEFINE_CLASS(TRecycleBinPlaylist, [](TClassInfoBuilder<TRecycleBinPlaylist>& b) {
    b.Attribute(ListGUIDAttribute(IRecycleBinPlaylist::InterfaceID()));
})

TRecycleBinPlaylist::TRecycleBinPlaylist(IInstanceData* iInstance)
    : TPlaylist(iInstance)
    , fMaxSize(ConfiguredMaxSize(iInstance))
{
}

TRecycleBinPlaylist::TRecycleBinPlaylist(IInstanceData* iInstance, bool iOwnsObjects)
    : TPlaylist(iInstance, iOwnsObjects)
    , fMaxSize(ConfiguredMaxSize(iInstance))
{
}

TRecycleBinPlaylist::~TRecycleBinPlaylist() = default;

qint32 TRecycleBinPlaylist::GetMaxSize() const
{
    return LockedRead(fMaxSize);
}

void TRecycleBinPlaylist::SetMaxSize(qint32 iValue)
{
    LockedWrite(fMaxSize, iValue);
}

void TRecycleBinPlaylist::IncrementUpdateState()
{
    // A list being destroyed refuses deletions; trimming would never end.
    if (IsDeleting())
        return;
    if (fMaxSize > 0) {
        // With a maximum of 100 and 103 items, indexes 102, 101 and 100 go. A refused deletion
        // ends the loop, which could otherwise spin.
        while (ItemCount() > fMaxSize) {
            if (!Delete(ItemCount() - 1))
                break;
        }
    }
    TPlaylist::IncrementUpdateState();
}
