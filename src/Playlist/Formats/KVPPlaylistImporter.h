#pragma once

// The system's own playlist files: a serialized playlist as XML (".kvp") or
// JSON (".kvpj", ".json"), the playlist of a desktop file (".kvd", ".kvt")
// and the hour and block playlists of a playlist package (".kvpx").

#include "Foundation/SXMLDocument.h"
#include "Playlist/Formats/BasePlaylistImporter.h"

class TKVPPlaylistExporter : public TBasePlaylistExporter
{
    KV_CLASS(TKVPPlaylistExporter, TBasePlaylistExporter)

public:
    using TBasePlaylistExporter::TBasePlaylistExporter;

    void SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator* iProgress) override;

protected:
    ~TKVPPlaylistExporter() override = default;
};

class TKVPJPlaylistExporter : public TBasePlaylistExporter
{
    KV_CLASS(TKVPJPlaylistExporter, TBasePlaylistExporter)

public:
    using TBasePlaylistExporter::TBasePlaylistExporter;

    void SavePlaylist(IPlaylist* iPlaylist, const QString& iFilename, IProgressIndicator* iProgress) override;

protected:
    ~TKVPJPlaylistExporter() override = default;
};

// Whole files only: the formats have no parts of their own.
class TWholeFilePlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TWholeFilePlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TWholeFilePlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
};

class TKVPPlaylistImporter : public TWholeFilePlaylistImporter
{
    KV_CLASS(TKVPPlaylistImporter, TWholeFilePlaylistImporter)

public:
    using TWholeFilePlaylistImporter::TWholeFilePlaylistImporter;

protected:
    ~TKVPPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
};

class TKVPJPlaylistImporter : public TWholeFilePlaylistImporter
{
    KV_CLASS(TKVPJPlaylistImporter, TWholeFilePlaylistImporter)

public:
    using TWholeFilePlaylistImporter::TWholeFilePlaylistImporter;

protected:
    ~TKVPJPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
};

class TKVDPlaylistImporter : public TWholeFilePlaylistImporter
{
    KV_CLASS(TKVDPlaylistImporter, TWholeFilePlaylistImporter)

public:
    using TWholeFilePlaylistImporter::TWholeFilePlaylistImporter;

protected:
    ~TKVDPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
};

// Reads the package again on every load; hours are an attribute of each
// "Playlist" element, blocks a child element.
class TKVPXPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TKVPXPlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TKVPXPlaylistImporter() override = default;

    void PrepareFile(const QString& iFilename) override;
    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;

private:
    TRef<ISXMLDocument> fDocument;
};
