#pragma once

// Scheduler files in XML: DigAS show files (the upper-case "SHOW" and the
// "Show" form with groups, and the SR portable variant that names its
// files after performer and title) and d'accord NAS transmissions.

#include "Playlist/Formats/BasePlaylistImporter.h"

class ISXMLNode;

class TDigASPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TDigASPlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TDigASPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
    // The file an element of a "Show" file plays; empty for none.
    virtual QString FilenameOfElement(ISXMLNode* iElement);

private:
    void AddUpperCaseShow(ISXMLNode* iRoot, IPlaylist* iPlaylist);
    void AddGroup(ISXMLNode* iGroup, IPlaylist* iPlaylist);
    TRef<IPlaylistItem> ItemOfElement(ISXMLNode* iElement);
};

class TSRPortableDigASPlaylistImporter : public TDigASPlaylistImporter
{
    KV_CLASS(TSRPortableDigASPlaylistImporter, TDigASPlaylistImporter)

public:
    using TDigASPlaylistImporter::TDigASPlaylistImporter;

protected:
    ~TSRPortableDigASPlaylistImporter() override = default;
    QString FilenameOfElement(ISXMLNode* iElement) override;
};

class TDaccordNASPlaylistImporter : public TBasePlaylistImporter
{
    KV_CLASS(TDaccordNASPlaylistImporter, TBasePlaylistImporter)

public:
    using TBasePlaylistImporter::TBasePlaylistImporter;

protected:
    ~TDaccordNASPlaylistImporter() override = default;

    TRef<IPlaylist> DoLoadPlaylist(const QString& iFilename, IProgressIndicator* iProgress) override;
    TRef<IPlaylist> DoLoadPlaylistPart(const QString& iFilename, int iHour, int iBlock,
                                       IProgressIndicator* iProgress) override;
};
