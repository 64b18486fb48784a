#pragma once

// Playlists as the object layer uses them, the lookup that resolves stored
// database references while a playlist loads, search queries and the
// playlist importer classes the factory keeps.

#include "Classes/UpdateObject.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Playlist/PlaylistItemMetadataIntf.h"

#include <QString>

class IPlaylistItem;
class IProgressIndicator;
class IStrings;

// Finds the database items a loading playlist refers to. Each lookup raises
// when the item is not found.
class IItemLookup : public virtual IInterface
{
    KV_INTERFACE_ID("{C97BDA5F-712A-42DD-B247-7A6C57DCDBAA}")
public:
    virtual TRef<IPlaylistItem> LookupByID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByInternalID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByExternalID(const QString& iID) = 0;
    virtual TRef<IPlaylistItem> LookupByFilename(const QString& iFilename) = 0;

protected:
    ~IItemLookup() override = default;
};

// An ordered list of items; BeginUpdate/EndUpdate bracket a change.
class IPlaylist : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{5EB36834-2989-40A0-B5E5-0E8F433D0DE3}")
public:
    virtual int GetCount() const = 0;
    // Raises EListError outside the list.
    virtual TRef<IPlaylistItem> GetItem(int iIndex) const = 0;
    // The metadata at an index (an IPlaylistItemMetadata; may be null).
    // Raises EListError outside the list.
    virtual TRef<IInterface> GetListItemMetadata(int iIndex) const = 0;
    // -1 when absent.
    virtual int IndexOf(const IPlaylistItem* iItem) const = 0;
    virtual void Add(TRef<IPlaylistItem> iItem) = 0;
    // Replaces the items by copies of iSource's items.
    virtual void Copy(IPlaylist* iSource) = 0;
    // Takes over iSource's content.
    virtual void Assign(IPlaylist* iSource) = 0;
    // Replace the content with the file's; raise on unreadable files.
    virtual void LoadFromFile(const QString& iFilename) = 0;
    // iLookup and iProgress may be null.
    virtual void LoadFromFileEx(const QString& iFilename, IItemLookup* iLookup, IProgressIndicator* iProgress) = 0;

protected:
    ~IPlaylist() override = default;
};

// The entries of several playlists laid out on one time line.
class IMultiPlaylist : public virtual IPlaylist
{
    KV_INTERFACE_ID("{94787834-5FE5-4DCE-AFE2-5C43F01D8B69}")
protected:
    ~IMultiPlaylist() override = default;
};

class IItemSearchQuery : public virtual IInterface
{
    KV_INTERFACE_ID("{6BD76ACD-4F56-4F9D-B094-3934F1227F9B}")
public:
    virtual void SetSearchTerm(const QString& iValue) = 0;

protected:
    ~IItemSearchQuery() override = default;
};

// A playlist file format that can be read; classes of it are registered with
// the factory under this interface.
class IPlaylistImporter : public virtual IInterface
{
    KV_INTERFACE_ID("{4B2A8F4D-3E2D-4C4B-8D01-58F66BCBCA96}")
protected:
    ~IPlaylistImporter() override = default;
};

// What the factory class of a file format says about the files it handles,
// besides what every factory class says.
class IFileStorageClass : public virtual IInterface
{
    KV_INTERFACE_ID("{336D1BE7-59BB-4147-B9B7-ECC4EFDD0A71}")
public:
    // A new list of the extensions, without dot.
    virtual TRef<IStrings> GetExtensions() const = 0;
    // iExtension without dot.
    virtual bool SupportsExtension(const QString& iExtension) const = 0;

protected:
    ~IFileStorageClass() override = default;
};
