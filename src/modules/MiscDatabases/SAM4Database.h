#pragma once

// TSAM4Database ("SAM4"): the song list of a SAM Broadcaster v4 database
// (its table songlist) as a read-only music source: artists and their songs
// in the browse tree, a search on artist and title, items from song IDs
// with the song's cue points, and the song of a file name. Every statement
// binds its values; nothing is cached and nothing is written.

#include "DB/SQL/SQLDatabase.h"

class TSAM4Database : public TBaseConfigurableSQLDatabase
{
    KV_CLASS(TSAM4Database, TBaseConfigurableSQLDatabase)

public:
    // Node types of the browse tree.
    enum : TDatabaseTreeNodeType { ntArtists = 129, ntArtist = 130 };

    using TBaseConfigurableSQLDatabase::TBaseConfigurableSQLDatabase;

    TDatabaseCapabilities GetCapabilities() const override;

protected:
    ~TSAM4Database() override = default;

    TRef<IPlaylistItem> DoCreatePlaylistItem(const QString& iID) override;
    TRef<IPlaylist> DoSearchItems(const QString& iTerm) override;
    void DoFillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData) override;
    TRef<IPlaylistItem> DoReverseLookup(const QString& iFilename) override;
};
