#pragma once

// Where the content of an on-air playlist came from and what it was then.
// A content provider names the source (nothing yet, or a playlist file),
// says whether the playlist can be saved back to it, saves it and reads it
// again. The content info of a playback control holds the current provider
// with the base content: the playlist as last loaded or saved, its version
// and whether it was changed locally since.

#include "Classes/Objects/UpdateObject.h"
#include "DB/PlaylistVersionInfo.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>
#include <QtGlobal>

class IPlaylist;
class IPlaylistExporter;

// A playlist from a versioned store carries its TPlaylistVersionInfo; it
// is empty for files and new playlists.
KV_ENUM(TPlaylistContentStatusFlag, quint8, pcsfModifiedLocally)
using TPlaylistContentStatusFlags = TSet<TPlaylistContentStatusFlag>;

// Immutable: a change of source replaces the provider.
class IPlaylistContentProvider : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{D31D01A4-1A40-4786-A433-5E5DD1DCBD81}")
public:
    virtual QString GetShortCaption() const = 0;
    virtual QString GetLongCaption() const = 0;
    // Whether both stand for the same source.
    virtual bool Equals(IPlaylistContentProvider* iOther) const = 0;
    virtual bool CanSaveContent() const = 0;
    // A provider of a versioned store may update ioVersionInfo.
    virtual void SaveContent(IPlaylist* iContent, IPlaylist* iBaseContent, TPlaylistVersionInfo& ioVersionInfo) = 0;
    virtual void GetCurrentContent(TRef<IPlaylist>& oContent, TPlaylistVersionInfo& oVersionInfo) = 0;

protected:
    ~IPlaylistContentProvider() override = default;
};

// A new playlist that has no source yet.
class IUntitledPlaylistContentProvider : public virtual IPlaylistContentProvider
{
    KV_INTERFACE_ID("{C70954C9-0B75-4800-9C20-A964EF062653}")
protected:
    ~IUntitledPlaylistContentProvider() override = default;
};

class IFilePlaylistContentProvider : public virtual IPlaylistContentProvider
{
    KV_INTERFACE_ID("{8E29FB21-D907-457F-A406-B41F3ACBF0B1}")
public:
    // The full path.
    virtual QString GetFilename() const = 0;
    // Empty when the file's format can be read but not written.
    virtual TRef<IPlaylistExporter> GetExporter() const = 0;

protected:
    ~IFilePlaylistContentProvider() override = default;
};

// Its change message is MSG_CONTENTINFO_CHANGE. Setters change (and notify)
// only when the value differs: providers by identity, version information
// field by field, flags as a set.
class IPlaylistContentInfo : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{3A896D28-133D-4849-B7C3-5BA498C392DD}")
public:
    virtual TRef<IPlaylistContentProvider> GetProvider() const = 0;
    virtual void SetProvider(IPlaylistContentProvider* iValue) = 0;
    // The base playlist object itself; it shares the content info's lock,
    // and its content is replaced, never the object.
    virtual TRef<IPlaylist> GetBaseContent() const = 0;
    virtual TPlaylistVersionInfo GetBaseVersionInfo() const = 0;
    virtual void SetBaseVersionInfo(const TPlaylistVersionInfo& iValue) = 0;
    virtual TPlaylistContentStatusFlags GetStatusFlags() const = 0;
    virtual void SetStatusFlags(TPlaylistContentStatusFlags iValue) = 0;

protected:
    ~IPlaylistContentInfo() override = default;
};
