/*
 * Turns short descriptions of items, folders and templates into stored library records and
 * generates an hour from them. The storing helpers return record IDs as strings; a test passes
 * these on to other helpers and finally to Generate, which makes a new generator for the current
 * slot and returns the playlist, and Titles reduces that to strings for comparison. The library
 * and the access are opened on the same connection string, so what one writes the other reads. A
 * test that needs another hour changes the shared slot before it generates or saves.
 */
#pragma once

// A generator over a real SQLite library for the music block, sub-playlist,
// decoration and transition cases: items, folders, sub-playlists and the
// hour, music and transition templates are stored through the routes, the
// hours are generated through the facade's SQL access.

#include "DB/BaseSQLDBAccess.h"
#include "DB/DatabaseClasses.h"
#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/Support/TestItemLibrary.h"
#include "DB/Templates/DBMusicTemplate.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "DB/Templates/DBTransitionTemplate.h"
#include "Classes/Objects/Module.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <utility>

// Adds no behaviour; it makes the base class's Open callable from the fixture.
class TGeneratorBlocksAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TGeneratorBlocksAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

protected:
    ~TGeneratorBlocksAccess() override = default;
};

class GeneratorBlocksTest : public ::testing::Test
{
protected:
    GeneratorBlocksTest()
    {
        for (const TClass templateClass : DatabaseClasses())
            ProvideClass(Instance()->GetFactory(), templateClass, 0);
        // The region mapping test gives its advertising container this same ID as its database, so
        // the two have to be changed together.
        fLibrary.Database().SetConfigValue(QStringLiteral("dbid"), QStringLiteral("blocks"));
        const TRef<IPersistentArray> lists = CreatePersistentArray();
        // The position in this list is the sub-playlist number used in the tests: Master is 0,
        // News 1 and Ads 2. A container made from sub-playlist 1 is therefore titled "News".
        for (const char* name : {"Master", "News", "Ads"}) {
            const TRef<IPersistentObject> entry = lists->AddObject();
            entry->SetString(QStringLiteral("Name"), QString::fromLatin1(name));
            entry->SetNumber(QStringLiteral("TargetDuration"), 3600);
        }
        fLibrary.Request(QStringLiteral("PUT"), QStringLiteral("/subplaylists"), {}, lists);

        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        TDBAccessConfig config;
        config.DatabaseCaption = QStringLiteral("Library");
        config.DefaultStation = QStringLiteral("1");
        // Uses the library's own connection string, so the access sees the records that the
        // helpers below store through requests.
        fAccess = MakeInstanceObject<TGeneratorBlocksAccess>(Instance(), false, settings,
                                                             fLibrary.Database().ConnectionString(), config);
        fAccess->Open();
    }

    IInstanceData* Instance() { return &fLibrary.Environment().Instance(); }

    static TDateTime Slot(int iYear, int iMonth, int iDay, int iHour)
    {
        return TDateTime::Encode(TDateTimeParts{iYear, iMonth, iDay, iHour, 0, 0, 0});
    }
    // A time of day without a date, as a fraction of a day: Clock(14, 30) is 52200 / 86400, about
    // 0.604.
    static TDateTime Clock(int iHour, int iMinute, int iSecond = 0)
    {
        return TDateTime((iHour * 3600.0 + iMinute * 60.0 + iSecond) / 86400.0);
    }

    // A library item of the type lasting iSeconds; its ID.
    QString AddItem(const QString& iTitle, TPlaylistItemType iType = pitMusic, double iSeconds = 180,
                    const QString& iArtist = QStringLiteral("Artist"))
    {
        const TRef<IPlaylistItem> item = fLibrary.FileItem(iArtist, iTitle);
        // The scope lasts until the function returns, so both changes and the Add below fall
        // inside it.
        const TUpdateScope update(*item);
        item->SetItemType(iType);
        item->SetDuration(iSeconds);
        return QString::number(fLibrary.Add(item.Get()));
    }
    // Takes the IDs as AddItem returns them and links the items in list order. A text that is not
    // a number would be linked as item 0.
    QString AddFolder(const QString& iName, const QStringList& iItems)
    {
        const qint32 folder = fLibrary.AddFolder(iName);
        for (const QString& item : iItems)
            fLibrary.Link(item.toInt(), folder);
        return QString::number(folder);
    }

    template <class T>
    TRef<T> New()
    {
        return MakeInstanceObject<T>(Instance());
    }
    // The kind becomes part of the route: "hour", "music" or "transitions". The result is the ID
    // from the reply, or an empty string if the reply has none.
    QString Store(const char* iKind, const TRef<IPersistentObject>& iDocument)
    {
        return fLibrary
            .Request(QStringLiteral("POST"), QStringLiteral("/templates/%1/items").arg(QLatin1String(iKind)), {},
                     iDocument)
            ->AsObject()
            ->FindString(QStringLiteral("ID"), QString());
    }
    // The entries keep the order of the list. All hours share one name, so the returned ID is what
    // tells them apart.
    QString StoreHour(std::initializer_list<TRef<IDBTemplateItem>> iEntries)
    {
        const TRef<TDBTemplate> hour = New<TDBTemplate>();
        hour->SetName(QStringLiteral("Hour"));
        for (const TRef<IDBTemplateItem>& entry : iEntries)
            hour->Add(entry.Get());
        return Store("hour", hour->Save(0));
    }
    // A music template named "Music" whose block 1 has the mode and one
    // specific-item entry per ID.
    QString StoreMusic(TDBMusicBlockMode iMode, const QStringList& iItems,
                       const std::function<void(TDBMusicTemplate&)>& iMore = {})
    {
        const TRef<TDBMusicTemplate> music = New<TDBMusicTemplate>();
        music->SetName(QStringLiteral("Music"));
        // Blocks are numbered from 1. The other blocks stay without entries unless iMore adds
        // some.
        music->GetBlockConfig(1)->SetMode(iMode);
        for (const QString& id : iItems) {
            const TRef<TDBMusicBlockConfigItem> entry = New<TDBMusicBlockConfigItem>();
            entry->SetMode(imSpecificItem);
            entry->SetItem(id);
            music->GetBlockConfig(1)->Add(entry.Get());
        }
        // Runs after the ID entries have been added and before the template is saved, so the
        // callback can change those entries or add others. An empty std::function must not be
        // called, as that would throw.
        if (iMore)
            iMore(*music);
        return Store("music", music->Save(0));
    }

    TRef<IDBTemplateItem> Specific(const QString& iItem)
    {
        const TRef<TSpecificDBTemplateItem> entry = New<TSpecificDBTemplateItem>();
        entry->SetItem(iItem);
        return entry;
    }
    // T decides what kind of music entry is made. The default block is the one StoreMusic fills.
    template <class T>
    TRef<IDBTemplateItem> Music(int iBlock = 1)
    {
        const TRef<T> entry = New<T>();
        entry->SetBlock(iBlock);
        return entry;
    }
    // T can be any entry class with these three setters. The defaults mean the sub-playlist of the
    // generated hour itself, with its regions as they are.
    template <class T>
    TRef<IDBTemplateItem> SubPlaylistEntry(int iSubPlaylist, int iHourOffset = 0, const QString& iRegionMapping = {})
    {
        const TRef<T> entry = New<T>();
        entry->SetSubPlaylist(iSubPlaylist);
        entry->SetHourOffset(iHourOffset);
        entry->SetRegionMapping(iRegionMapping);
        return entry;
    }

    // Saves under station "1", the one NewGenerator passes on; under another station the generator
    // would look elsewhere.
    void SaveSubPlaylist(TDateTime iSlot, int iSubPlaylist, const TRef<IPlaylist>& iPlaylist)
    {
        fAccess->SavePlaylist(QStringLiteral("1"), iSlot, iSubPlaylist, iPlaylist.Get());
    }
    TRef<IPlaylistItem> Break(const QString& iTitle)
    {
        const TRef<IPlaylistItem> item = fLibrary.NewItem("Break");
        item->SetTitle(iTitle);
        return item;
    }
    TRef<IPlaylist> Playlist(std::initializer_list<TRef<IPlaylistItem>> iItems)
    {
        const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
        for (const TRef<IPlaylistItem>& item : iItems)
            playlist->Add(item.Get());
        return playlist;
    }

    // The reference slot is read from fSlot at the time of the call. The fixed seed makes random
    // picks repeatable from run to run.
    TRef<TDBPlaylistGenerator> NewGenerator(quint32 iSeed = 7)
    {
        const TRef<TDBPlaylistGenerator> generator = MakeRef<TDBPlaylistGenerator>(
            Instance(), fAccess.Get(), QStringLiteral("1"), fSlot, TDBSeasonConfigArray{}, QString());
        generator->SetRandomSeed(iSeed);
        return generator;
    }
    // Makes a new generator for each call, so nothing that one generated hour has used up carries
    // over into the next. An ID left out is passed as an empty string.
    TRef<IPlaylist> Generate(const QString& iHour, const QString& iMusic = {}, const QString& iTransitions = {},
                             quint32 iSeed = 7)
    {
        return NewGenerator(iSeed)->GenerateSinglePlaylist(iHour, iMusic, iTransitions, fSlot, 3600, nullptr);
    }

public:
    // Titles of the items, an error item as "!" and its message, a
    // container as its title followed by its content in brackets.
    static QStringList Titles(IPlaylist* iPlaylist)
    {
        QStringList titles;
        for (int i = 0; i < iPlaylist->GetCount(); ++i)
            titles.append(Describe(iPlaylist->GetItem(i).Get()));
        return titles;
    }
    // A region container does not answer to IContainerPlaylistItem and appears with its title
    // alone; the tests look into its regions separately. An empty container ends in "[]".
    static QString Describe(IPlaylistItem* iItem)
    {
        if (Supports<IErrorPlaylistItem>(iItem))
            return u'!' + iItem->GetTitle();
        if (const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(iItem))
            return iItem->GetTitle() + u'[' + Titles(container->GetPlaylist().Get()).join(u',') + u']';
        return iItem->GetTitle();
    }

protected:
    // Declared before fAccess so that the access is released while the library's database still
    // exists.
    TTestItemLibrary fLibrary{seSQLite};
    TRef<TGeneratorBlocksAccess> fAccess;
    // Monday, 2 March 2026, 14:00.
    TDateTime fSlot = Slot(2026, 3, 2, 14);
};
