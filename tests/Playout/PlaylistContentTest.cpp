/*
 * Checks the sources a playlist's content comes from, untitled or a file, and the content info
 * that holds such a source together with the base content, its version and its status flags. The
 * fixture builds a factory around fake instance data, and the tests make their playlists through
 * it, so SetUp has to finish before a helper is used. Titled turns a list of titles into a
 * playlist and Titles turns a playlist back, which lets whole lists be compared as strings in
 * order. The file tests go through a temporary folder, while the content info tests stay in memory
 * and watch messages, locks and how often a base is made.
 */
#include "Playout/PlaylistContentInfo.h"
#include "Playout/PlaylistContentProvider.h"

#include "Playout/PlayoutEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The members are destroyed in reverse order, so the instance data outlives the factory built on
// its address, and the runtime outlives both. Keep this order when adding members.
class PlaylistContentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPlayoutEnumerationTables();
        // A failed ASSERT in SetUp skips the test body but TearDown still runs; resetting the
        // empty factory pointer is harmless there.
        ASSERT_TRUE(fFolder.isValid());
        fFactory = std::make_unique<TFactory>(&fInstance, RealPlaylistConstructors());
        // The instance gets a plain pointer; the fixture's unique_ptr stays the owner.
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistStorageClasses(*fFactory);
        fFactory->RegisterClass(IPlaylistItem::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TFakePlaylistItem>()), 0);
    }

    void TearDown() override
    {
        // The instance lets go of the pointer first, so it does not point at a destroyed factory
        // in between.
        fInstance.SetFactory(nullptr);
        fFactory.reset();
    }

    // Finds the exporter by interface and the ID "KVP", so it depends on the storage classes that
    // SetUp registers.
    TRef<IPlaylistExporter> KVPExporter()
    {
        return QueryForced<IPlaylistExporter>(
            fFactory->CreateObjectByClassID(IPlaylistExporter::InterfaceID(), QStringLiteral("KVP")));
    }

    // Adds one dummy item for each title, in the order given; an empty list gives an empty
    // playlist.
    TRef<IPlaylist> Titled(const QStringList& iTitles)
    {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (const QString& title : iTitles) {
            const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
            item->SetTitle(title);
            playlist->Add(item.Get());
        }
        return playlist;
    }

    static QStringList Titles(const IPlaylist& iPlaylist)
    {
        QStringList result;
        for (int i = 0; i < iPlaylist.GetCount(); ++i)
            result.append(iPlaylist.GetItem(i)->GetTitle());
        return result;
    }

    // Without an exporter the provider can still read its file but refuses to save, which is how
    // the tests get a read-only source.
    TRef<IPlaylistContentProvider> FileProvider(const QString& iFilename, TRef<IPlaylistExporter> iExporter = {})
    {
        return MakeInstanceObject<TFilePlaylistContentProvider>(&fInstance, std::move(iExporter), iFilename);
    }

    TRealPlaylistRuntime fRuntime;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    QTemporaryDir fFolder;
};

} // namespace

// Two file providers are equal when their names match exactly, so Morning.kvp and morning.kvp are
// two sources. Null is unequal to a file instead of being an error. The test creates none of these
// files; the names alone decide.
TEST_F(PlaylistContentTest, ProvidersAreEqualWhenTheyStandForTheSameSource)
{
    const TRef<IPlaylistContentProvider> untitled = MakeInstanceObject<TUntitledPlaylistContentProvider>(&fInstance);
    const TRef<IPlaylistContentProvider> otherUntitled =
        MakeInstanceObject<TUntitledPlaylistContentProvider>(&fInstance);
    const TRef<IPlaylistContentProvider> file = FileProvider(QStringLiteral("/lists/Morning.kvp"));
    const TRef<IPlaylistContentProvider> sameFile = FileProvider(QStringLiteral("/lists/Morning.kvp"));
    const TRef<IPlaylistContentProvider> otherCase = FileProvider(QStringLiteral("/lists/morning.kvp"));

    EXPECT_TRUE(untitled->Equals(otherUntitled.Get()));
    EXPECT_FALSE(untitled->Equals(file.Get()));
    EXPECT_FALSE(file->Equals(untitled.Get()));
    EXPECT_TRUE(file->Equals(sameFile.Get()));
    EXPECT_FALSE(file->Equals(otherCase.Get()));
    EXPECT_FALSE(file->Equals(nullptr));

    EXPECT_EQ(untitled->GetShortCaption(), QStringLiteral("(Untitled)"));
    EXPECT_EQ(untitled->GetLongCaption(), QStringLiteral("(Untitled)"));
    EXPECT_EQ(file->GetShortCaption(), QStringLiteral("/lists/Morning.kvp"));
    EXPECT_EQ(file->GetLongCaption(), QStringLiteral("/lists/Morning.kvp"));
}

TEST_F(PlaylistContentTest, OnlyAFileWithAnExporterCanBeSaved)
{
    const TRef<IPlaylistContentProvider> untitled = MakeInstanceObject<TUntitledPlaylistContentProvider>(&fInstance);
    EXPECT_FALSE(untitled->CanSaveContent());
    TPlaylistVersionInfo version;
    // A try block instead of EXPECT_THROW, because the message text is checked too. ADD_FAILURE
    // reports a save that goes through without an exception.
    try {
        untitled->SaveContent(Titled({"a"}).Get(), nullptr, version);
        ADD_FAILURE() << "saved to Untitled";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot save to Untitled"));
    }
    TRef<IPlaylist> content;
    // Reading untitled content succeeds even though saving fails: it fills the empty reference
    // with a list of no items.
    untitled->GetCurrentContent(content, version);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->GetCount(), 0);

    const QString path = fFolder.filePath(QStringLiteral("list.kvp"));
    const TRef<IPlaylistContentProvider> readOnly = FileProvider(path);
    EXPECT_FALSE(readOnly->CanSaveContent());
    EXPECT_THROW(readOnly->SaveContent(Titled({"a"}).Get(), nullptr, version), Exception);
    // An exporter alone is not enough either; with an empty filename there is nowhere to save to.
    EXPECT_FALSE(FileProvider(QString(), KVPExporter())->CanSaveContent());

    const TRef<IPlaylistContentProvider> file = FileProvider(path, KVPExporter());
    ASSERT_TRUE(file->CanSaveContent());
    version.Version = QStringLiteral("7");
    file->SaveContent(Titled({"one", "two"}).Get(), nullptr, version);
    // A file keeps no version: what was given comes back unchanged.
    EXPECT_EQ(version.Version, QStringLiteral("7"));
    // The version still holds "7" from the save, so the comparison with a default one below shows
    // that reading overwrites it.
    file->GetCurrentContent(content, version);
    ASSERT_TRUE(content);
    EXPECT_EQ(Titles(*content), QStringList({"one", "two"}));
    EXPECT_EQ(version, TPlaylistVersionInfo());

    // Reading a file that went passes the loader's error on.
    QFile::remove(path);
    EXPECT_THROW(file->GetCurrentContent(content, version), Exception);
}

// The message counts run on through the whole test: two provider changes, two version changes and
// one flag change make 5. A step added in the middle shifts the numbers after it.
TEST_F(PlaylistContentTest, ContentInfoAnnouncesOnlyRealChanges)
{
    const TRef<TPlaylistContentInfo> info = MakeInstanceObject<TPlaylistContentInfo>(&fInstance, TRef<IMutex>());
    TPostRecorder recorder(fInstance.Dispatcher());
    info->AddObserver(recorder.Handle());
    // A new content info is usable at once: it has an untitled provider, a default version, no
    // flags and a base content that is not null.
    ASSERT_TRUE(Supports<IUntitledPlaylistContentProvider>(info->GetProvider()));
    EXPECT_EQ(info->GetBaseVersionInfo(), TPlaylistVersionInfo());
    EXPECT_TRUE(info->GetStatusFlags().IsEmpty());
    ASSERT_TRUE(info->GetBaseContent());

    const auto changes = [&] { return recorder.MessagesOf(MSG_CONTENTINFO_CHANGE).size(); };
    const TRef<IPlaylistContentProvider> provider = FileProvider(QStringLiteral("/a.kvp"));
    info->SetProvider(provider.Get());
    EXPECT_EQ(changes(), 1);
    // Setting the very same object again announces nothing, so the count stays at 1.
    info->SetProvider(provider.Get());
    EXPECT_EQ(changes(), 1);
    // An equal provider is still another object, and another source object.
    info->SetProvider(FileProvider(QStringLiteral("/a.kvp")).Get());
    EXPECT_EQ(changes(), 2);

    TPlaylistVersionInfo version;
    version.Version = QStringLiteral("3");
    version.EditUser = QStringLiteral("ann");
    version.EditTime = TDateTime(46000.5);
    info->SetBaseVersionInfo(version);
    // The second call carries an equal version and stays silent, so two calls raise the count only
    // from 2 to 3. Changing EditComputer alone then raises it to 4, so that field takes part in
    // the comparison.
    info->SetBaseVersionInfo(version);
    EXPECT_EQ(changes(), 3);
    version.EditComputer = QStringLiteral("studio");
    info->SetBaseVersionInfo(version);
    EXPECT_EQ(changes(), 4);
    EXPECT_EQ(info->GetBaseVersionInfo(), version);

    info->SetStatusFlags(TPlaylistContentStatusFlags{pcsfModifiedLocally});
    info->SetStatusFlags(TPlaylistContentStatusFlags{pcsfModifiedLocally});
    EXPECT_EQ(changes(), 5);
    EXPECT_TRUE(info->GetStatusFlags().Contains(pcsfModifiedLocally));
}

TEST_F(PlaylistContentTest, BaseContentSharesTheLockTheContentInfoIsGiven)
{
    const TRef<IMutex> shared = MakeRef<TMutex>();
    const TRef<TPlaylistContentInfo> info = MakeInstanceObject<TPlaylistContentInfo>(&fInstance, shared);
    const TRef<IPlaylist> base = info->GetBaseContent();
    base->Assign(Titled({"x", "y"}).Get());
    EXPECT_EQ(Titles(*info->GetBaseContent()), QStringList({"x", "y"}));
    // The same object comes back, not just an equal list, so a caller may keep the reference and
    // see later content through it.
    EXPECT_EQ(info->GetBaseContent(), base);

    // Held on another thread, the shared mutex keeps both the info and its base content.
    shared->Lock();
    bool infoFree = true;
    bool baseFree = true;
    // Both attempts are made while this thread holds the mutex, since join returns before Unlock
    // is called. The join also makes it correct to read the two flags afterwards without a lock.
    // An attempt that does succeed is paired with its EndUpdate, so a failing test leaves no
    // update open.
    std::thread([&] {
        infoFree = info->BeginUpdateWithTimeout(10);
        if (infoFree)
            info->EndUpdate();
        baseFree = base->BeginUpdateWithTimeout(10);
        if (baseFree)
            base->EndUpdate();
    }).join();
    // Released before the results are judged, so the info and its base are free again when they
    // are destroyed.
    shared->Unlock();
    EXPECT_FALSE(infoFree);
    EXPECT_FALSE(baseFree);
}

// A load may hand over only how to make the base: made once, at the first
// read or when its owner asks for it before changing what it reads; a base
// handed over later replaces it unmade.
TEST_F(PlaylistContentTest, ABaseContentSourceRunsOnceAtTheFirstNeedAndALaterBaseReplacesItUnrun)
{
    const TRef<TPlaylistContentInfo> info = MakeInstanceObject<TPlaylistContentInfo>(&fInstance, TRef<IMutex>());
    const TRef<IPlaylist> base = info->GetBaseContent();
    int runs = 0;
    // Returns the function that makes the base. The titles are copied into it because it runs
    // after this call has returned, when the argument may be gone; the run counter is taken by
    // reference so that the test sees it change.
    const auto source = [&](const QStringList& iTitles) {
        return [&, iTitles] {
            ++runs;
            return Titled(iTitles)->Save(0);
        };
    };
    struct TRow
    {
        const char* Name;
        std::function<void()> FirstNeed;
    };
    const QList<TRow> rows{
        {"a read", [&] { info->GetBaseContent(); }},
        {"its owner's call", [&] { info->MakeStoredBaseContent(); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        runs = 0;
        info->SetStoredBaseContentSource(source({"a", "b"}));
        // Handing over the source must not run it.
        EXPECT_EQ(runs, 0);
        row.FirstNeed();
        EXPECT_EQ(runs, 1);
        // By now the source is used up, so asking again and reading twice more must leave the
        // count at 1.
        info->MakeStoredBaseContent();
        EXPECT_EQ(info->GetBaseContent(), base);
        EXPECT_EQ(Titles(*base), QStringList({"a", "b"}));
        EXPECT_EQ(runs, 1);
    }

    // Neither source for "x" may run from here on. The first is replaced by the stored "y", which
    // the next read puts into the list. The second is dropped by the null, so the explicit request
    // has nothing to make and the list keeps "y".
    runs = 0;
    info->SetStoredBaseContentSource(source({"x"}));
    info->SetStoredBaseContent(Titled({"y"})->Save(0));
    EXPECT_EQ(Titles(*info->GetBaseContent()), QStringList({"y"}));
    info->SetStoredBaseContentSource(source({"x"}));
    info->SetStoredBaseContent(nullptr);
    info->MakeStoredBaseContent();
    EXPECT_EQ(Titles(*info->GetBaseContent()), QStringList({"y"}));
    EXPECT_EQ(runs, 0);
}

TEST_F(PlaylistContentTest, AStoredBaseContentIsReadIntoTheSameListWhenFirstAskedFor)
{
    const TRef<TPlaylistContentInfo> info = MakeInstanceObject<TPlaylistContentInfo>(&fInstance, TRef<IMutex>());
    const TRef<IPlaylist> base = info->GetBaseContent();
    base->Assign(Titled({"old"}).Get());
    const TRef<IPlaylist> loaded = Titled({"a", "b"});
    info->SetStoredBaseContent(loaded->Save(0));
    // Changes the playlist after it was saved. The extra item must not turn up in the base, so
    // what is stored is a snapshot.
    loaded->Add(fFactory->CreateDummyPlaylistItem().Get());
    EXPECT_EQ(info->GetBaseContent(), base);
    EXPECT_EQ(Titles(*base), QStringList({"a", "b"}));
    // Read once: edits of the base content stay.
    base->Delete(0);
    EXPECT_EQ(Titles(*info->GetBaseContent()), QStringList({"b"}));

    // Dropped before it was read: the list keeps what it holds.
    info->SetStoredBaseContent(Titled({"x"})->Save(0));
    info->SetStoredBaseContent(nullptr);
    EXPECT_EQ(Titles(*info->GetBaseContent()), QStringList({"b"}));
}
