#pragma once

// TRecycleBinPlaylist: the instance's recycle bin, collecting the items
// removed from the on-air playlists so that a user can find and restore
// them. The playback controls insert what they removed at the top, so the
// newest entries come first; whenever the bin has changed it drops its last
// items until no more than the maximum are left.
//
// It is a serializable list of playlist items until the playlist class
// exists; it then derives from that and its interface from IPlaylist.

#include "Classes/SerializableList.h"

#include <QtGlobal>

class IRecycleBinPlaylist : public virtual ISerializableList
{
    KV_INTERFACE_ID("{D84F2A61-7E3C-4B05-A9D2-3F6C18E5B4A7}")
public:
    // The most items kept; 0 or less keeps every item.
    virtual qint32 GetMaxSize() const = 0;
    // A changed maximum takes effect when this call's update ends.
    virtual void SetMaxSize(qint32 iValue) = 0;

protected:
    ~IRecycleBinPlaylist() override = default;
};

class TRecycleBinPlaylist : public TSerializableList, public virtual IRecycleBinPlaylist
{
    KV_CLASS(TRecycleBinPlaylist, TSerializableList)

public:
    // Both take the maximum from the configuration ("Kestrova", section
    // "Options", key "RecycleBinSize", default 100), read only here.
    explicit TRecycleBinPlaylist(IInstanceData* iInstance);
    TRecycleBinPlaylist(IInstanceData* iInstance, bool iOwnsObjects);

    qint32 GetMaxSize() const override;
    void SetMaxSize(qint32 iValue) override;

protected:
    ~TRecycleBinPlaylist() override;

    // Then drops the last items beyond the maximum, inside the same
    // EndUpdate, so one change message reports the change and the trimming.
    void IncrementUpdateState() override;

private:
    qint32 fMaxSize;
};
