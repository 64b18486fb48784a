/*
 * Sets up a database whose storage 1 points into a temporary folder, then opens an access object
 * on the same connection string. Tests put items in through fLibrary, while importers and
 * exporters reach them through fAccess, which logs lookups and can fail for chosen IDs. The
 * configuration and the storage path are in place before fAccess is created and opened. Import
 * gathers the items an importer reports, and MessageOf turns a thrown error into text that a test
 * can compare.
 */
#pragma once

// A library on one test engine with a facade whose requests are counted,
// a configuration of its own and a folder for the exchanged files.

#include "Classes/Config/IniFileConfiguration.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/DBLibraryImporterIntf.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

class TExchangeAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TExchangeAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

    // The size is logged before the check that may throw, so a failed request counts too. A null
    // list counts as 0, and one failing ID fails the whole batch.
    TRef<IPersistentArray> GetPlaylistItemDataMulti(IStrings* iIDs, bool iWithIcons,
                                                    IProgressIndicator* iProgress) override
    {
        BatchSizes.append(iIDs ? iIDs->GetCount() : 0);
        for (int index = 0; iIDs && index < iIDs->GetCount(); ++index)
            if (FailingIDs.contains(iIDs->GetItem(index)))
                throw EDBBackendException(500, QString(), QStringLiteral("connection lost"));
        return TBaseSQLDBAccess::GetPlaylistItemDataMulti(iIDs, iWithIcons, iProgress);
    }
    // Item() passes through here as well, so a test that calls it adds to SingleLookups.
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool iExternal) override
    {
        SingleLookups.append(iID);
        if (FailingIDs.contains(iID))
            throw EDBBackendException(500, QString(), QStringLiteral("connection lost"));
        return TBaseSQLDBAccess::CreatePlaylistItem(iID, iExternal);
    }

    QList<int> BatchSizes;
    QStringList SingleLookups;
    QSet<QString> FailingIDs;

protected:
    ~TExchangeAccess() override = default;
};

class TLibraryExchangeFixture
{
public:
    explicit TLibraryExchangeFixture(TSQLEngine iEngine)
        : fLibrary(iEngine)
    {
        fStorage = fRoot.filePath(QStringLiteral("storage"));
        QDir().mkpath(fStorage);
        QDir().mkpath(fRoot.filePath(QStringLiteral("config")));
        fConfig = MakeRef<TIniFileConfiguration>(fRoot.filePath(QStringLiteral("config")));
        Instance().SetConfig(fConfig.Get());
        auto& db = fLibrary.Database();
        db.SetConfigValue(QStringLiteral("dbid"), QStringLiteral("lib"));
        const TRef<ISQLPreparedStatement> update =
            db.Raw().PrepareStatement(QStringLiteral("UPDATE storages SET defaultLocation=:location WHERE idx=1"));
        // Stored with a trailing slash, while fStorage has none and LocalName adds its own.
        update->SetStringByName(QStringLiteral("location"), fStorage + u'/');
        update->ExecuteUpdatePrepared();
        TDBAccessConfig config;
        config.DefaultStation = QStringLiteral("1");
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        fAccess = MakeInstanceObject<TExchangeAccess>(&Instance(), false, settings,
                                                      fLibrary.Database().ConnectionString(), config);
        fAccess->Open();
    }
    // Runs before the members are destroyed, so the instance lets go of the configuration while
    // fConfig still exists.
    ~TLibraryExchangeFixture() { Instance().SetConfig(nullptr); }

    TFakeInstanceData& Instance() { return fLibrary.Environment().Instance(); }
    QString Path(const QString& iName) const { return fRoot.filePath(iName); }
    // The local name of a library file of storage 1.
    QString LocalName(const QString& iName) const { return fStorage + u'/' + iName; }

    // A file item of storage 1 stored in the library; its database ID.
    QString AddSong(const QString& iArtist, const QString& iTitle,
                    const std::function<void(IPlaylistItem*)>& iSetup = {})
    {
        const TRef<IPlaylistItem> item = fLibrary.FileItem(iArtist, iTitle);
        if (iSetup) {
            // The scope ends with this block, so the changes made by iSetup are complete before
            // Add stores the item.
            const TUpdateScope update(*item);
            iSetup(item.Get());
        }
        return QString::number(fLibrary.Add(item.Get()));
    }
    TRef<IPlaylistItem> Item(const QString& iID) { return fAccess->CreatePlaylistItem(iID, false); }

    void WriteText(const QString& iName, const QByteArray& iText)
    {
        QFile file(Path(iName));
        // A failed assertion leaves just this helper; the calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iText);
    }
    QByteArray ReadText(const QString& iName)
    {
        QFile file(Path(iName));
        // The marker keeps a file that was not written apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    struct TReports
    {
        QList<TRef<IPlaylistItem>> Modified;
        QList<TRef<IPlaylistItem>> New;
    };
    // The reports hold references, so the items can be examined after the import. If the importer
    // throws, the exception passes through and the reports gathered so far are lost.
    TReports Import(IDBLibraryImporter& iImporter, const QString& iName)
    {
        TReports reports;
        iImporter.ImportWithCallback(
            fAccess.Get(), Path(iName), [&](IPlaylistItem* iItem) { reports.Modified.append(TRef<IPlaylistItem>(iItem)); },
            [&](IPlaylistItem* iItem) { reports.New.append(TRef<IPlaylistItem>(iItem)); }, nullptr);
        return reports;
    }

    static QString MessageOf(const std::function<void()>& iCall)
    {
        try {
            iCall();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("no failure");
    }

    // Declared first, so it is built before the constructor body needs it and destroyed last,
    // after fAccess has been released.
    TTestItemLibrary fLibrary;
    QTemporaryDir fRoot;
    QString fStorage;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TExchangeAccess> fAccess;
};
