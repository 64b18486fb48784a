#pragma once

// Hook containers play the hooks of their items in a row: for every inner
// item a shortened copy over its hook positions (or the configured default
// excerpt), framed by the installation's opener, a sweeper between two
// hooks and a closer. THookContainerPlaylistItem is edited by the user;
// TAutoHookContainerPlaylistItem is filled by the playback control with the
// next music items of its playlist; TAutoHookContainerMarkerPlaylistItem
// marks where those items begin.
//
// The layout is made of new copies every time, so the cached layout never
// holds the inner items themselves. It also lists the hooked titles in the
// comment, unless the user has written a comment of their own.

#include "Playlist/Containers/ContainerPlaylistItem.h"

class THookContainerPlaylistItem : public TBaseContainerPlaylistItem,
                                   public virtual IDBAddablePlaylistItem,
                                   public virtual IAddablePlaylistItem,
                                   public virtual IHookContainerPlaylistItem
{
    KV_CLASS(THookContainerPlaylistItem, TBaseContainerPlaylistItem)

public:
    // Takes its opener, sweeper and closer from the instance's repository.
    explicit THookContainerPlaylistItem(IInstanceData* iInstance);

    TRef<IPlaylist> GetPlaylist() override { return TBaseContainerPlaylistItem::GetPlaylist(); }
    double GetInnerFadeDuration() const override { return TBaseContainerPlaylistItem::GetInnerFadeDuration(); }
    void SetInnerFadeDuration(double iValue) override { TBaseContainerPlaylistItem::SetInnerFadeDuration(iValue); }

protected:
    ~THookContainerPlaylistItem() override;

    // Titled "Hook Container", inner fade 1 s, not logged.
    void SetDefaults() override;
    // Opener, the hooks (reversed with goReverseHookContainers) with
    // sweepers between them, closer. An inner item that is not cueable
    // raises EMessage unless iBlacklist holds it.
    TRef<IMultiPlaylist> DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;

private:
    // The comment the layout wrote last; a comment that differs from it (and
    // from the layout's text) is the user's and stays.
    void UpdateLayoutComment(const QString& iText);

    TRef<IPlaylistItem> fOpenerItem;
    TRef<IPlaylistItem> fSweeperItem;
    TRef<IPlaylistItem> fCloserItem;
    QString fLayoutComment;
};

class TAutoHookContainerPlaylistItem : public THookContainerPlaylistItem,
                                       public virtual IAutoHookContainerPlaylistItem
{
    KV_CLASS(TAutoHookContainerPlaylistItem, THookContainerPlaylistItem)

public:
    explicit TAutoHookContainerPlaylistItem(IInstanceData* iInstance);

    qint32 GetCount() const override;
    void SetCount(qint32 iValue) override;
    // Read under iItems' lock, then compared and stored in one update.
    void SetCurrentItems(IPlaylist* iItems) override;

protected:
    ~TAutoHookContainerPlaylistItem() override;

    void SetDefaults() override;

private:
    qint32 fCount = 3;
    // The very objects handed in last; never stored.
    QList<TRef<IPlaylistItem>> fCurrentItems;
};

class TAutoHookContainerMarkerPlaylistItem : public TPlaylistItem,
                                             public virtual IDBAddablePlaylistItem,
                                             public virtual IAddablePlaylistItem,
                                             public virtual IAutoHookContainerMarkerPlaylistItem
{
    KV_CLASS(TAutoHookContainerMarkerPlaylistItem, TPlaylistItem)

public:
    using TPlaylistItem::TPlaylistItem;

protected:
    ~TAutoHookContainerMarkerPlaylistItem() override;

    void SetDefaults() override;
};
