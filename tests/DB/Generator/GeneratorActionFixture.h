/*
 * Gives the tests a generate-playlists action whose library, generator and clock are all under
 * their control. The fixture puts one access object behind an active connection in the instance's
 * database list and keeps a reference to it, so a test prepares hours in that object and
 * afterwards reads from it what was saved and requested. The action's overridden factory method
 * makes generators that write into a journal owned by the fixture, through plain pointers, so the
 * fixture must outlive the actions and generators. Hours are passed around as plain numbers
 * counted from midnight of one fixed day.
 */
#pragma once

// The generate-playlists action over a library connection whose access
// keeps its hour playlists in memory and serves one hour template ("7",
// "Morning") and one music template ("8", "Pop") for every hour but 16:00,
// with a generator that records what it is asked.

#include "Actions/ActionEnumerationTables.h"
#include "Actions/DBGeneratePlaylistsAction.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeSystemLog.h"
#include "Classes/Objects/InstanceObject.h"
#include "DB/DBPlaylistGeneratorIntf.h"
#include "DB/DBTools.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace GeneratorAction {

// Keeps the slots on one fixed day so that HourOf can turn them back into a number: At(10, 20) is
// 10:20 on that day, and HourOf gives 10 for it.
inline TDateTime At(int iHour, int iMinute = 0)
{
    TDateTimeParts parts;
    parts.Year = 2025;
    parts.Month = 3;
    parts.Day = 5; // a Wednesday
    parts.Hour = iHour;
    parts.Minute = iMinute;
    return TDateTime::Encode(parts);
}

// Minutes are dropped. The day after the fixed one continues the count, so 01:00 on the 6th is 25
// and does not collide with 01:00 on the 5th, which is 1. The result is meaningful for these two
// days alone, because any day other than the 5th gets the same 24 added.
inline int HourOf(TDateTime iSlot)
{
    const TDateTimeParts parts = iSlot.Decode();
    return parts.Day == 5 ? parts.Hour : 24 + parts.Hour;
}

class TMemoryLibraryAccess final : public TFakeDBAccessBase
{
public:
    explicit TMemoryLibraryAccess(IInstanceData* iInstance) : fInstance(iInstance) {}

    // Every setting reads as unset, so callers run with the defaults they pass in.
    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    // Has to stay equal to the ID that TMemoryLibraryConnection hands to its base class, as both
    // describe the same library.
    QString GetDatabaseUniqueID() override { return QStringLiteral("{LIB}"); }
    QString GetDatabaseID() override { return DatabaseID; }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return {}; }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    // The three numbers differ on purpose of comparison: a value taken from the wrong sub-playlist
    // shows up as 1800 or 900 instead of 3600.
    TDBSubPlaylistInfoArray GetSubPlaylists() override
    {
        return {{QStringLiteral("Main"), 3600}, {QStringLiteral("Second"), 1800}, {QStringLiteral("Third"), 900}};
    }
    // Returns a new playlist on each call, filled from the stored one if there is one. An hour
    // without an entry therefore gives an empty playlist, not null, and the caller works on an
    // object other than the stored one. The version info is left as it came in.
    TRef<IPlaylist> GetPlaylist(TDateTime iSlot, const QString& iStation, int iSubPlaylist,
                                TPlaylistVersionInfo&) override
    {
        EXPECT_EQ(iStation, Station);
        const TRef<IPlaylist> result = fInstance->GetFactory()->CreatePlaylist();
        // QMap::value yields a null reference for a missing key and does not insert one, so asking
        // for an hour leaves Stored unchanged.
        if (const TRef<IPlaylist> stored = Stored.value({HourOf(iSlot), iSubPlaylist}))
            result->AssignCopy(stored.Get());
        return result;
    }
    void SavePlaylist(const QString& iStation, TDateTime iSlot, int iSubPlaylist, IPlaylist* iPlaylist) override
    {
        EXPECT_EQ(iStation, Station);
        // Stores a separate playlist object, so that what the caller later adds to or removes from
        // its own does not show up in Stored.
        const TRef<IPlaylist> copy = fInstance->GetFactory()->CreatePlaylist();
        copy->AssignCopy(iPlaylist);
        // A second save of the same hour and sub-playlist replaces the first here, while Saved
        // gets another line, so repeated saves can still be counted.
        Stored.insert({HourOf(iSlot), iSubPlaylist}, copy);
        Saved.append(QStringLiteral("%1/%2").arg(HourOf(iSlot)).arg(iSubPlaylist));
    }
    // Answers the template lists and the assignment tables by URL. Any other URL gets an empty
    // array, and since the URL is recorded before it is examined, such a request can be found in
    // Requests as well.
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings*, IPersistentStorage*,
                                                      IProgressIndicator*) override
    {
        EXPECT_EQ(iMethod, QStringLiteral("GET"));
        EXPECT_EQ(iStation, Station);
        Requests.append(iURL);
        const TRef<IPersistentArray> reply = CreatePersistentArray();
        const auto entry = [&](const char* iID, const char* iName) {
            const TRef<IPersistentObject> object = reply->AddObject();
            object->SetString(QStringLiteral("ID"), QString::fromLatin1(iID));
            object->SetString(QStringLiteral("Name"), QString::fromLatin1(iName));
        };
        if (iURL == QLatin1String("/templates/hour/items"))
            entry("7", "Morning");
        else if (iURL == QLatin1String("/templates/music/items"))
            entry("8", "Pop");
        else if (iURL.startsWith(QLatin1String("/templates/hour/assignment/")) ||
                 iURL.startsWith(QLatin1String("/templates/music/assignment/"))) {
            TDBTemplateAssignmentArray table;
            // Both assignment URLs share this branch, so the template ID is picked by the word in
            // the URL: 7 for hour templates, 8 for music templates.
            const QString id = iURL.contains(QLatin1String("hour")) ? QStringLiteral("7") : QStringLiteral("8");
            // Fills 7 days of 23 hours, 161 cells in all. Hour 16 keeps its default cell, which
            // gives the tests an hour without an assigned template on whatever weekday they use.
            for (int day = 1; day <= 7; ++day)
                for (int hour = 0; hour < 24; ++hour)
                    if (hour != 16)
                        table.At(tacDefault, day, hour) = id;
            return SaveTemplateAssignments(table);
        }
        return reply;
    }

    QString Station = QStringLiteral("S1");
    QString DatabaseID = QStringLiteral("lib1");
    // The hour is the number from HourOf, so an entry for the following day has a key of 24 or
    // more.
    QMap<std::pair<int, int>, TRef<IPlaylist>> Stored; // (hour, sub-playlist)
    QStringList Saved;                                 // "hour/sub-playlist"
    QStringList Requests;

private:
    ~TMemoryLibraryAccess() override = default;
    // Not owned; the instance has to outlive the access.
    IInstanceData* fInstance;
};

class TMemoryLibraryConnection final : public TStubDatabase, public IDBConnection
{
public:
    TMemoryLibraryConnection(IInstanceData* iInstance, TRef<TMemoryLibraryAccess> iAccess)
        : TStubDatabase(iInstance, QStringLiteral("{LIB}"))
        , fAccess(std::move(iAccess))
    {
    }
    // Hands out the same object each time, whatever the argument. This is what lets a test see
    // through its own reference everything the action did to the library.
    TRef<IDBAccess> CreateAccess(bool) override { return fAccess; }
    // Read from the access at the time of the call, so a test that changes Station there changes
    // the default station and the expected one together.
    QString GetDefaultStation() override { return fAccess->Station; }
    QString GetCaption() const override { return QStringLiteral("Library"); }

private:
    ~TMemoryLibraryConnection() override = default;
    TRef<TMemoryLibraryAccess> fAccess;
};

// What the generators of the runs were asked.
struct TGeneratorJournal
{
    // With templates 7 and 8, no transition template and a target of 3600, the entry for 10:00
    // reads "7/8/ 10 3600".
    QStringList Calls;        // "hour template/music template/transition template hour target"
    QStringList LogFileNames; // one per generator made
    QList<int> ReferenceHours;
    // Goes up in the generator's constructor and down in its destructor, so 0 after a run means
    // that none of its generators is still held.
    int Alive = 0;
    QList<int> ErrorHours; // their playlists get an error item
    // The default -1 matches no slot, because HourOf does not return negative numbers.
    int FailAtHour = -1;   // its generation raises
};

class TRecordingGenerator final : public TRefCounted, public IDBPlaylistGenerator
{
public:
    TRecordingGenerator(IInstanceData* iInstance, TGeneratorJournal* iJournal)
        : fInstance(iInstance)
        , fJournal(iJournal)
    {
        ++fJournal->Alive;
    }
    TRef<IPlaylist> GenerateSinglePlaylist(const QString& iTemplateID, const QString& iMusicTemplateID,
                                           const QString& iTransitionTemplateID, TDateTime iSlot,
                                           double iTargetDuration, IProgressIndicator* iProgress) override
    {
        EXPECT_EQ(iProgress, nullptr);
        const int hour = HourOf(iSlot);
        // Recorded before the failure below is raised, so an hour that fails still appears among
        // the calls.
        fJournal->Calls.append(QStringLiteral("%1/%2/%3 %4 %5")
                                   .arg(iTemplateID, iMusicTemplateID, iTransitionTemplateID)
                                   .arg(hour)
                                   .arg(iTargetDuration));
        if (hour == fJournal->FailAtHour)
            throw EMessage(QStringLiteral("generation failed"));
        const TRef<IPlaylist> playlist = fInstance->GetFactory()->CreatePlaylist();
        const TRef<IPlaylistItem> item = fInstance->GetFactory()->CreateDummyPlaylistItem();
        item->SetTitle(QStringLiteral("generated %1").arg(hour));
        playlist->Add(item.Get());
        // The error item comes after the ordinary one, so such a playlist has two items and still
        // carries its "generated" title in front.
        if (fJournal->ErrorHours.contains(hour)) {
            const TRef<IPlaylistItem> error = QueryForced<IPlaylistItem>(
                fInstance->GetFactory()->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("Error")));
            playlist->Add(error.Get());
        }
        return playlist;
    }

private:
    ~TRecordingGenerator() override { --fJournal->Alive; }
    IInstanceData* fInstance;
    // Not owned. The destructor writes to it, so the journal must still exist when the last
    // generator is released.
    TGeneratorJournal* fJournal;
};

class TTestGeneratePlaylistsAction final : public TDBGeneratePlaylistsAction
{
    KV_CLASS(TTestGeneratePlaylistsAction, TDBGeneratePlaylistsAction)

public:
    using TDBGeneratePlaylistsAction::TDBGeneratePlaylistsAction;

    // Must be set before the action makes its first generator, because CreateGenerator uses it
    // without a null check; NewAction does this.
    TGeneratorJournal* Journal = nullptr;

protected:
    ~TTestGeneratePlaylistsAction() override = default;

    // Adds one log file name and one reference hour per generator, so the entries at the same
    // index of the two lists belong to the same generator.
    TRef<IDBPlaylistGenerator> CreateGenerator(IDBAccess*, const QString&, TDateTime iReferenceSlot,
                                               const TDBSeasonConfigArray&, const QString& iLogFileName) override
    {
        Journal->LogFileNames.append(iLogFileName);
        Journal->ReferenceHours.append(HourOf(iReferenceSlot));
        return MakeRef<TRecordingGenerator>(Instance(), Journal);
    }
    // A fixed clock at 10:20:05. TDateTime counts in days, so five seconds are 5/86400.
    TDateTime LocalNow() const override { return At(10, 20) + 5.0 / 86400; }
};

class GeneratorActionFixture : public ::testing::Test
{
protected:
    GeneratorActionFixture()
    {
        RegisterDatabaseEnumerationTables();
        RegisterActionEnumerationTables();
        Instance().SetSystemLog(&fLog);
        Instance().SetDatabases(&fDatabases);
        // QTemporaryDir::path() has no slash at its end, so one is added to make it a folder
        // prefix.
        Instance().SetRootFolder(fRoot.path() + u'/');
        fConfig = MakeRef<TIniFileConfiguration>(fRoot.path());
        Instance().SetConfig(fConfig.Get());
        fAccess = MakeRef<TMemoryLibraryAccess>(&Instance());
        const TRef<TMemoryLibraryConnection> connection = MakeInstanceObject<TMemoryLibraryConnection>(&Instance(), fAccess);
        connection->SetActive(true);
        fDatabases.Add(connection);
    }
    // The members are destroyed after this body has run, and fEnvironment last of them. Without
    // the resets the instance would for a while hold pointers to a log and a database list that
    // are already gone.
    ~GeneratorActionFixture() override
    {
        Instance().SetConfig(nullptr);
        Instance().SetDatabases(nullptr);
        Instance().SetSystemLog(nullptr);
    }

    TFakeInstanceData& Instance() { return fEnvironment.Instance(); }

    TRef<TTestGeneratePlaylistsAction> NewAction()
    {
        const TRef<TTestGeneratePlaylistsAction> action = MakeInstanceObject<TTestGeneratePlaylistsAction>(&Instance());
        action->Journal = &fJournal;
        return action;
    }

    // A stored hour: one item, erroneous by its options when iWithErrors.
    void Store(int iHour, bool iWithErrors = false, int iSubPlaylist = 0)
    {
        const TRef<IPlaylist> playlist = Instance().GetFactory()->CreatePlaylist();
        const TRef<IPlaylistItem> item = Instance().GetFactory()->CreateDummyPlaylistItem();
        item->SetTitle(QStringLiteral("stored %1").arg(iHour));
        // Marks the stored item itself through an option, unlike the hours in ErrorHours, where a
        // separate error item is added.
        if (iWithErrors)
            item->SetOptions({pioErrorCheckError});
        playlist->Add(item.Get());
        // Goes straight into the map and past SavePlaylist, so Saved lists just what the action
        // wrote and not what the test prepared.
        fAccess->Stored.insert({iHour, iSubPlaylist}, playlist);
    }

    QStringList LogTexts() const
    {
        QStringList texts;
        for (const TFakeLogEntry& entry : fLog.Entries())
            texts.append(entry.Message);
        return texts;
    }

    // Declared first so that it is destroyed last; the objects below are created from this
    // instance or registered with it.
    TItemTestEnvironment fEnvironment;
    QTemporaryDir fRoot;
    TRef<IConfiguration> fConfig;
    TFakeSystemLog fLog;
    TFakeDatabaseList fDatabases;
    TRef<TMemoryLibraryAccess> fAccess;
    TGeneratorJournal fJournal;
};

} // namespace GeneratorAction
