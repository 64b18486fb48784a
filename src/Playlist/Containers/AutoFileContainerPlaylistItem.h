#pragma once

// The automatic file container plays what a folder holds at the time it is
// used: the files matching a pattern (all audio files when it is empty),
// optionally only the recent ones, sorted by name or date and cut to a
// count; by default the newest file first. Nothing of the folder is stored
// with the item. Items are made per file through the factory with the
// container's import tasks and cached, so only new or changed files are
// imported again.

#include "Classes/FileAccess/FileImportTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Playlist/Containers/AggregatedPlaylistItem.h"
#include "Playlist/Containers/ContainerItemTypes.h"

#include <QHash>
#include <QList>

class IAutoFileContainerPlaylistItem : public virtual ISinglePlaylistAggregatedPlaylistItem
{
    KV_INTERFACE_ID("{A4C9E713-2F6B-4D08-9B5E-7C1D3E8F2A95}")
public:
    // Placeholders are expanded when the folder is read.
    virtual QString GetFolder() const = 0;
    virtual void SetFolder(const QString& iValue) = 0;
    // A file mask with wildcards; empty: every audio file.
    virtual QString GetPattern() const = 0;
    virtual void SetPattern(const QString& iValue) = 0;
    // 0 or less keeps every file.
    virtual qint32 GetItemCount() const = 0;
    virtual void SetItemCount(qint32 iValue) = 0;
    virtual TFileSortKey GetSortKey() const = 0;
    virtual void SetSortKey(TFileSortKey iValue) = 0;
    virtual TFileSortOrder GetSortOrder() const = 0;
    virtual void SetSortOrder(TFileSortOrder iValue) = 0;
    virtual TFileImportTasks GetImportTasks() const = 0;
    virtual void SetImportTasks(TFileImportTasks iValue) = 0;
    // Minutes; 0 or less: any age.
    virtual qint32 GetMaxAge() const = 0;
    virtual void SetMaxAge(qint32 iValue) = 0;

protected:
    ~IAutoFileContainerPlaylistItem() override = default;
};

struct TFileInfo
{
    QString Name;
    qint64 Size = 0;
    // The last write.
    TDateTime Date;
};

class TAutoFileContainerPlaylistItem : public TAggregatedPlaylistItem,
                                       public virtual IDBAddablePlaylistItem,
                                       public virtual IAddablePlaylistItem,
                                       public virtual IAutoFileContainerPlaylistItem
{
    KV_CLASS(TAutoFileContainerPlaylistItem, TAggregatedPlaylistItem)

public:
    // The factory's default import tasks.
    explicit TAutoFileContainerPlaylistItem(IInstanceData* iInstance);

    QString GetFolder() const override;
    void SetFolder(const QString& iValue) override;
    QString GetPattern() const override;
    void SetPattern(const QString& iValue) override;
    qint32 GetItemCount() const override;
    void SetItemCount(qint32 iValue) override;
    TFileSortKey GetSortKey() const override;
    void SetSortKey(TFileSortKey iValue) override;
    TFileSortOrder GetSortOrder() const override;
    void SetSortOrder(TFileSortOrder iValue) override;
    TFileImportTasks GetImportTasks() const override;
    void SetImportTasks(TFileImportTasks iValue) override;
    qint32 GetMaxAge() const override;
    void SetMaxAge(qint32 iValue) override;

    // A new playlist of copies of the current files' items.
    TRef<IPlaylist> GetPlaylist() override;
    // The files that qualify now, in play order.
    QList<TFileInfo> GetFileList() const;
    // How many items were made for files so far (new or changed files).
    int CreatedItemCount() const { return LockedRead(fCreatedItemCount); }

protected:
    ~TAutoFileContainerPlaylistItem() override;

    void SetDefaults() override;
    void DoExpandVariables(TDateTime iTime, bool& oChanged) override;
    bool DoIsContentEmpty(bool iUseRegionMapping) const override;
    // The current files from offset 0, not expanded.
    TRef<IMultiPlaylist> DoGetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) override;

private:
    struct TCacheEntry
    {
        TFileInfo FileInfo;
        TRef<IPlaylistItem> Item;
    };

    TRef<IPlaylist> DoGetPlaylist();

    QString fFolder;
    QString fPattern;
    qint32 fItemCount = 0;
    TFileSortKey fSortKey = skDate;
    TFileSortOrder fSortOrder = soDescending;
    TFileImportTasks fImportTasks;
    qint32 fMaxAge = 0;
    // By full file name, letter for letter.
    QHash<QString, TCacheEntry> fFileCache;
    int fCreatedItemCount = 0;
};
