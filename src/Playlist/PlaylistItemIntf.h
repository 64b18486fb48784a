#pragma once

// Playlist items as the object layer uses them: the common item, the file
// item, containers and the item's cue data. Every setter runs inside the
// item's update (BeginUpdate/EndUpdate of IUpdateObject) and announces the
// change with the item's change message.

#include "Classes/SerializableIntf.h"
#include "Classes/UpdateObject.h"
#include "Foundation/Interface.h"
#include "Playlist/CueDataIntf.h"
#include "Playlist/CuePositionTypes.h"
#include "Playlist/FileDataIntf.h"
#include "Playlist/PlaylistItemTypes.h"

#include <QByteArray>
#include <QString>

class IMultiPlaylist;
class IPlaylist;
class IProgressIndicator;
class IStrings;

class IPlaylistItem : public virtual IUpdateObject, public virtual ISerializable
{
    KV_INTERFACE_ID("{A7DE25FF-45B2-4E15-AA1F-EF1FCD019977}")
public:
    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& iValue) = 0;
    virtual QString GetArtist() const = 0;
    virtual void SetArtist(const QString& iValue) = 0;
    virtual QString GetComment() const = 0;
    virtual void SetComment(const QString& iValue) = 0;
    virtual TPlaylistItemType GetItemType() const = 0;
    virtual void SetItemType(TPlaylistItemType iValue) = 0;
    virtual QString GetExternalID() const = 0;
    virtual void SetExternalID(const QString& iValue) = 0;
    // Seconds.
    virtual double GetDuration() const = 0;
    virtual void SetDuration(double iValue) = 0;
    // Seconds; 0 when the position is not set.
    virtual double GetCuePosition(TCuePositionType iType) const = 0;
    virtual void SetCuePosition(TCuePositionType iType, double iValue) = 0;
    // The item's name=value attributes; changes to the list change the item.
    virtual TRef<IStrings> GetAttributes() = 0;
    virtual TPlaylistItemCapabilities GetCapabilities() const = 0;
    virtual TRef<ICueData> GetCueData() = 0;
    // The picture shown with the item and the file name it is known by.
    virtual QString GetIconFilename() const = 0;
    virtual void SetIconFilename(const QString& iValue) = 0;
    virtual QByteArray GetIconData() const = 0;
    virtual void SetIconData(const QByteArray& iValue) = 0;
    // The text of how the item ends.
    virtual QString GetEndType() const = 0;
    virtual QString GetDatabaseID() const = 0;
    // Empty detaches the item from its database record.
    virtual void SetDatabaseID(const QString& iValue) = 0;
    // Seconds the item plays for with its cue positions applied.
    virtual double GetEffectivePlaybackDuration() const = 0;
    // Seconds: where the item's displays count down to.
    virtual double GetEffectiveDisplayEnd() const = 0;

protected:
    ~IPlaylistItem() override = default;
};

class IFilePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{C1152CA5-FA14-43CC-9047-68C38C51BC51}")
public:
    virtual QString GetFilename() const = 0;
    virtual void SetFilename(const QString& iValue) = 0;
    // The file's tag value for iKey; empty when absent.
    virtual QString GetFileTagData(const QString& iKey) const = 0;
    // cUnknownLevel until measured.
    virtual double GetLevel(TLevelType iType) const = 0;
    virtual void SetLevel(TLevelType iType, double iValue) = 0;
    // Opens the item's audio; raises when the file cannot be opened.
    virtual TRef<IFileData> CreateFileData(TAudioPurpose iPurpose) = 0;
    // Writes the metadata sidecar; raises when it cannot be written.
    virtual void SaveKMD() = 0;
    // Copies of the file that playback prefers when they exist.
    virtual void SetBackupFilename(const QString& iValue) = 0;
    virtual void SetCacheFilename(const QString& iValue) = 0;
    // Measures the file when its levels are unknown and sets the item's
    // amplification for the method; errors reading the file propagate.
    virtual void Normalize(TNormalizationMethod iMethod, IProgressIndicator* iProgress) = 0;

protected:
    ~IFilePlaylistItem() override = default;
};

// An item whose content is several items played as one.
class IAggregatedPlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{E092A461-2596-4696-B34C-A1EE0AAA3B64}")
public:
    // The content as a multi-playlist, without the items of iBlacklist
    // (none when null); oErrorCount counts the items left out as erroneous.
    virtual TRef<IMultiPlaylist> GetMultiPlaylist(IPlaylist* iBlacklist, int& oErrorCount) = 0;

protected:
    ~IAggregatedPlaylistItem() override = default;
};

// An item that holds a playlist of its own (containers, embedded playlists).
class IContainerLikePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{EA7FFB97-8B95-4CB4-B8D8-617D796C48B8}")
public:
    // The inner playlist itself: editing it edits the item.
    virtual TRef<IPlaylist> GetPlaylist() = 0;

protected:
    ~IContainerLikePlaylistItem() override = default;
};

class IContainerPlaylistItem : public virtual IAggregatedPlaylistItem
{
    KV_INTERFACE_ID("{8A560887-9D9B-4383-B480-79008B502CC8}")
public:
    virtual TRef<IPlaylist> GetPlaylist() = 0;

protected:
    ~IContainerPlaylistItem() override = default;
};

class ISilencePlaylistItem : public virtual IPlaylistItem
{
    KV_INTERFACE_ID("{5E75D7BF-697F-4498-8EBF-FD997F781555}")
protected:
    ~ISilencePlaylistItem() override = default;
};
