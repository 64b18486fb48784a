/*
 * Builds a test library, fills it with songs and templates, and hands out the accesses and
 * generators that work on them. A test usually adds folders and songs, makes entries by class ID,
 * stores them as a template and gives the returned ID to a generator created over an opened
 * access. The library object supplies the instance data and its factory, on which entries,
 * templates, accesses and generators all depend. They are given pointers into the fixture, so
 * release them before it is destroyed.
 */
#pragma once

// A library on one engine with hour templates stored through the template
// routes, a facade over it and generators of the station "1" on it.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/DatabaseClasses.h"
#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/Generator/DBPlaylistGeneratorPlaylist.h"
#include "DB/Support/TestItemLibrary.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/Scripting/NotificationScriptIntf.h"
#include "modules/Scripting/ScriptingModuleIntf.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Completes the SQL access for the tests: it creates playlist items through the instance's factory
// and makes Open callable from outside by naming it in the public section.
class TGeneratorPassesAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TGeneratorPassesAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override
    {
        const TRef<IPlaylistItem> item = Instance()->GetFactory()->CreatePlaylistItemFromPersistentObject(iObject);
        // Marks the item as belonging to this database, which the factory is not told when it
        // creates the item.
        item->SetDatabase(GetDatabaseUniqueID());
        return item;
    }

protected:
    // Not public, so an access cannot be a local variable or be deleted directly. It is held
    // through TRef.
    ~TGeneratorPassesAccess() override = default;
};

// Records the scripts it was asked to run and the playlist's titles then.
class TGeneratorPassesScripting final : public TModule, public virtual IScriptingModule
{
public:
    using TModule::TModule;

    // Runs nothing and just notes the call, in the form "name on 12", where the number is the
    // count of items at that moment. A missing playlist is noted as -1, which sets it apart from
    // an empty one with 0.
    void RunScript(const QString& iFilename, const QStringList&, IPlaylist* iPlaylist) override
    {
        Runs.append(iFilename + QStringLiteral(" on ") + QString::number(iPlaylist ? iPlaylist->GetCount() : -1));
    }
    TRef<INotificationScriptList> GetNotificationScripts() const override { return {}; }

    // In order of the calls. Nothing here clears it, so it grows over the life of the module.
    QStringList Runs;

private:
    ~TGeneratorPassesScripting() override = default;
};

class TGeneratorPassesFixture
{
public:
    explicit TGeneratorPassesFixture(TSQLEngine iEngine)
        : fLibrary(iEngine)
    {
        // Has to happen before the first entry is made, since Entry finds its class in this
        // factory by class ID.
        for (const TClass templateClass : DatabaseClasses())
            ProvideClass(Instance().GetFactory(), templateClass, 0);
    }

    TTestItemLibrary& Library() { return fLibrary; }
    TFakeInstanceData& Instance() { return fLibrary.Environment().Instance(); }

    // Each call opens another access on the same database, so one test can use several side by
    // side. The access is already open when it is returned.
    TRef<TGeneratorPassesAccess> NewAccess(TDBOptions iOptions = {})
    {
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        TDBAccessConfig config;
        config.DatabaseCaption = QStringLiteral("Library");
        // The same station that NewGenerator passes to its generators.
        config.DefaultStation = QStringLiteral("1");
        config.Options = iOptions;
        const TRef<TGeneratorPassesAccess> access = MakeInstanceObject<TGeneratorPassesAccess>(
            &Instance(), false, settings, fLibrary.Database().ConnectionString(), config);
        access->Open();
        return access;
    }

    // Gives a generator with an empty season configuration and no seed set. Call SetRandomSeed
    // before generating if the result has to be repeatable.
    TRef<TDBPlaylistGenerator> NewGenerator(IDBAccess* iAccess, TDateTime iReferenceSlot = {},
                                            const QString& iLogFile = {})
    {
        return MakeRef<TDBPlaylistGenerator>(&Instance(), iAccess, QStringLiteral("1"), iReferenceSlot,
                                             TDBSeasonConfigArray{}, iLogFile);
    }

    // ---- templates ----

    TRef<IDBTemplateItem> Entry(const char* iClassID)
    {
        // The class is looked up under the template item interface. "Dummy" here therefore gives a
        // template entry, while the library's NewItem with the same name gives a playlist item.
        return QueryForced<IDBTemplateItem>(
            Instance().GetFactory()->CreateObjectByClassID(IDBTemplateItem::InterfaceID(), QString::fromLatin1(iClassID)));
    }
    // iClassID may name another class, as long as it supports IBaseDummyDBTemplateItem, through
    // which the title is set.
    TRef<IDBTemplateItem> Dummy(const QString& iTitle, double iDuration = 0, const char* iClassID = "Dummy")
    {
        const TRef<IDBTemplateItem> entry = Entry(iClassID);
        QueryForced<IBaseDummyDBTemplateItem>(entry.Get())->SetItemTitle(iTitle);
        entry->SetDuration(iDuration);
        return entry;
    }
    TRef<IDBTemplateItem> Specific(qint32 iItem)
    {
        const TRef<IDBTemplateItem> entry = Entry("Specific");
        QueryForced<ISpecificDBTemplateItem>(entry.Get())->SetItem(QString::number(iItem));
        return entry;
    }
    // The ID is taken as it is, without a look at the template behind it. This is what lets a test
    // build a template that includes itself.
    TRef<IDBTemplateItem> Include(const QString& iTemplateID)
    {
        const TRef<IDBTemplateItem> entry = Entry("Include");
        QueryForced<IIncludeDBTemplateItem>(entry.Get())->SetTemplateID(iTemplateID);
        return entry;
    }
    // Items of the entry's own playlist, built by iFill.
    TRef<IDBTemplateItem> External(const std::function<void(IPlaylist*)>& iFill)
    {
        const TRef<IDBTemplateItem> entry = Entry("External");
        // The entry supplies the playlist and iFill adds to it in place, so there is nothing to
        // hand back. iFill must not keep the pointer after it returns.
        iFill(QueryForced<IExternalDBTemplateItem>(entry.Get())->GetItems().Get());
        return entry;
    }
    // By default the fill is open-ended with a duration of 0. For a fill of fixed length pass
    // false and the seconds, as in RandomFill(folder, false, 900).
    TRef<IDBTemplateItem> RandomFill(qint32 iFolder, bool iInfinite = true, double iDuration = 0)
    {
        const TRef<IDBTemplateItem> entry = Entry("RandomFill");
        QueryForced<IBaseFolderDBTemplateItem>(entry.Get())->SetFolder(QString::number(iFolder));
        entry->SetInfinite(iInfinite);
        entry->SetDuration(iDuration);
        return entry;
    }
    TRef<IDBTemplateItem> Random(qint32 iFolder)
    {
        const TRef<IDBTemplateItem> entry = Entry("Random");
        QueryForced<IBaseFolderDBTemplateItem>(entry.Get())->SetFolder(QString::number(iFolder));
        return entry;
    }

    // The template exists in memory alone and has no stored ID yet. The entries are added in list
    // order.
    TRef<TDBTemplate> NewTemplate(const QString& iName, const QList<TRef<IDBTemplateItem>>& iEntries)
    {
        const TRef<TDBTemplate> result = MakeInstanceObject<TDBTemplate>(&Instance());
        result->SetName(iName);
        for (const TRef<IDBTemplateItem>& entry : iEntries)
            result->Add(entry.Get());
        return result;
    }
    // Stored through the template routes; its ID.
    QString Store(IDBTemplate* iTemplate)
    {
        // Takes the same way as a client's request, so saving the template and reading the request
        // are exercised too. The ID comes from the reply and is what Include, Update and the
        // generator work with.
        const TRef<IPersistentStorage> reply =
            fLibrary.Request(QStringLiteral("POST"), QStringLiteral("/templates/hour/items"), {},
                             TRef<IPersistentStorage>(iTemplate->Save(0).Get()));
        return reply->AsObject()->FindString(QStringLiteral("ID"), {});
    }
    // Replaces the content under an existing ID, so includes that already point to it now lead to
    // the new entries. This makes circular includes possible.
    void Update(const QString& iID, IDBTemplate* iTemplate)
    {
        fLibrary.Request(QStringLiteral("PUT"), QStringLiteral("/templates/hour/items/") + iID, {},
                         TRef<IPersistentStorage>(iTemplate->Save(0).Get()));
    }
    QString Store(const QString& iName, const QList<TRef<IDBTemplateItem>>& iEntries)
    {
        return Store(NewTemplate(iName, iEntries).Get());
    }

    // ---- library ----

    TRef<IPlaylistItem> Song(const QString& iArtist, const QString& iTitle, double iDuration)
    {
        // Builds the item without adding it to the library. AddSong does that.
        const TRef<IPlaylistItem> item = fLibrary.FileItem(iArtist, iTitle);
        const TUpdateScope update(*item);
        item->SetItemType(pitMusic);
        item->SetDuration(iDuration);
        return item;
    }
    qint32 AddSong(const QString& iArtist, const QString& iTitle, double iDuration, qint32 iFolder = 0)
    {
        const qint32 id = fLibrary.Add(Song(iArtist, iTitle, iDuration).Get());
        // With the default folder 0 the song is added without a link, so a pick from a folder made
        // by AddFolder does not find it.
        if (iFolder > 0)
            fLibrary.Link(id, iFolder);
        return id;
    }
    TRef<IPlaylistItem> Break(const QString& iTitle)
    {
        const TRef<IPlaylistItem> item = fLibrary.NewItem("Break");
        item->SetTitle(iTitle);
        return item;
    }

    // ---- results ----

    static QStringList Titles(IPlaylist* iPlaylist)
    {
        // Error items are listed with their message as title, so a failed entry can be checked by
        // its place and text in one comparison.
        QStringList titles;
        for (int index = 0; index < iPlaylist->GetCount(); ++index)
            titles.append(iPlaylist->GetItem(index)->GetTitle());
        return titles;
    }
    // iIndex must lie within the playlist, as it is passed on unchecked.
    static bool IsError(IPlaylist* iPlaylist, int iIndex)
    {
        return Supports<IErrorPlaylistItem>(iPlaylist->GetItem(iIndex).Get());
    }

    // Seconds and milliseconds are zero, so without iMinute the slot starts exactly on the hour.
    static TDateTime Slot(int iYear, int iMonth, int iDay, int iHour, int iMinute = 0)
    {
        return TDateTime::Encode(TDateTimeParts{iYear, iMonth, iDay, iHour, iMinute, 0, 0});
    }

private:
    TTestItemLibrary fLibrary;
};
