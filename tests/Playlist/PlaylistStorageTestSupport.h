#pragma once

// What the playlist file format tests share: the playlist environment with
// the formats registered and the test items loadable by their class ID, a
// temporary folder, and an item lookup double.

#include "Playlist/PlaylistTestSupport.h"

#include <QHash>
#include <QString>
#include <QTemporaryDir>

class TPlaylistStorageEnvironment : public TPlaylistTestEnvironment
{
public:
    explicit TPlaylistStorageEnvironment(const std::function<void(TFactoryConstructors&)>& iAmend = {});

    QString Path(const QString& iName) const { return fFolder.filePath(iName); }
    // A playlist of break items with these titles.
    TRef<IPlaylist> BreaksTitled(const QStringList& iTitles);
    TRef<IPlaylistImporter> ImporterOf(const QString& iClassID);
    TRef<IPlaylistExporter> ExporterOf(const QString& iClassID);

private:
    QTemporaryDir fFolder;
};

// Knows the items put into it by ID; every lookup of another ID raises.
class TFakeItemLookup final : public TRefCounted, public IItemLookup
{
public:
    void Add(const QString& iID, TRef<IPlaylistItem> iItem) { fItems.insert(iID, std::move(iItem)); }
    QStringList Calls() const { return fCalls; }

    TRef<IPlaylistItem> LookupByID(const QString& iID) override { return Find(QStringLiteral("ID"), iID); }
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override { return Find(QStringLiteral("Internal"), iID); }
    TRef<IPlaylistItem> LookupByExternalID(const QString& iID) override { return Find(QStringLiteral("External"), iID); }
    TRef<IPlaylistItem> LookupByFilename(const QString& iID) override { return Find(QStringLiteral("File"), iID); }

private:
    ~TFakeItemLookup() override = default;

    TRef<IPlaylistItem> Find(const QString& iKind, const QString& iID)
    {
        fCalls.append(iKind + u':' + iID);
        const TRef<IPlaylistItem> item = fItems.value(iID);
        if (!item)
            throw EMessage(QStringLiteral("Item %1 not found").arg(iID));
        return item;
    }

    QHash<QString, TRef<IPlaylistItem>> fItems;
    QStringList fCalls;
};
