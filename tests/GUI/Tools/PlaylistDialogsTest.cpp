/*
 * Runs the interactive playlist open and load functions against two fake importers and a scripted
 * file dialog. The fixture installs a configuration and a factory in a test instance. Answer
 * builds the dialog: it returns preset files and a preset filter and stores the request it was
 * given, so a test can check both what the dialog was offered and what followed from the answer.
 * The chosen filter is carried from one call to the next through the configuration, so the calls
 * within a test depend on their order.
 */
#include "GUI/Tools/PlaylistDialogs.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakePlaylistImporter.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/Factory.h"
#include "GUI/GUITestSupport.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <gtest/gtest.h>

namespace {

class PlaylistDialogsTest : public testing::Test
{
protected:
    // Members are initialised in declaration order: fTest exists when its instance goes to the
    // factory, and fM3U and fCSV exist by the time the body registers them.
    PlaylistDialogsTest() : fFactory(&fTest.Instance(), RealPlaylistConstructors())
    {
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
        fFactory.RegisterClass(IPlaylistImporter::InterfaceID(), fM3U, 0);
        fFactory.RegisterClass(IPlaylistImporter::InterfaceID(), fCSV, 0);
        fTest.Instance().SetFactory(&fFactory);
    }
    ~PlaylistDialogsTest() override
    {
        // Members are destroyed in reverse order, fFactory and fConfig before fTest, so the
        // instance has to let go of both here.
        fTest.Instance().SetFactory(nullptr);
        fTest.Instance().SetConfig(nullptr);
    }

    // A dialog that answers with iFiles and iFilter and keeps the request.
    TFileDialogRunner Answer(QStringList iFiles, int iFilter)
    {
        // The files and the filter are copied into the runner, but the fixture is captured by
        // pointer and must outlive it. An empty file list makes the first field false, which is
        // how a test plays a cancelled dialog.
        return [this, iFiles, iFilter](const TFileDialogRequest& iRequest) {
            fRequest = iRequest;
            return TFileDialogResult{!iFiles.isEmpty(), iFiles, iFilter};
        };
    }

    static QString Title(const TImportedPlaylistInfo& iInfo) { return iInfo.Playlist->GetItem(0)->GetTitle(); }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    TFactory fFactory;
    TRef<TFakePlaylistImporterClass> fM3U = MakeRef<TFakePlaylistImporterClass>(QStringLiteral("M3U"), QStringList{"m3u"});
    TRef<TFakePlaylistImporterClass> fCSV = MakeRef<TFakePlaylistImporterClass>(QStringLiteral("CSV"), QStringList{"csv"});
    TFileDialogRequest fRequest;
};

TEST_F(PlaylistDialogsTest, TheChosenFilterOrTheExtensionPicksTheImporter)
{
    QList<TImportedPlaylistInfo> infos;
    ASSERT_TRUE(SelectAndLoadPlaylistFiles(&fTest.Instance(), QStringLiteral("Open"), true, nullptr, nullptr, infos,
                                           Answer({QStringLiteral("/a.m3u"), QStringLiteral("/b.csv")}, 1)));
    // The four are the combined filter, M3U, CSV and all files. The filter index counts from 1, so
    // Filters.at(1) is chosen with 2, CSV with 3 and all files with 4.
    EXPECT_EQ(fRequest.Filters.size(), 4);
    EXPECT_TRUE(fRequest.Filters.first().contains(QLatin1String("*.csv *.m3u")));
    EXPECT_EQ(fRequest.Filters.at(1), QStringLiteral("M3U (*.m3u)"));
    EXPECT_EQ(fRequest.FilterIndex, 1);
    ASSERT_EQ(infos.size(), 2);
    EXPECT_EQ(infos.at(0).Filename, QStringLiteral("/a.m3u"));
    EXPECT_EQ(Title(infos.at(1)), QStringLiteral("/b.csv"));

    // The CSV filter reads even a .m3u file with the CSV importer, and is remembered.
    // The importers note the lookup they were given: the CSV one got it.
    IItemLookup* const lookup = reinterpret_cast<IItemLookup*>(&fRequest);
    // The test only compares lookup as an address and does not call through it.
    ASSERT_TRUE(SelectAndLoadPlaylistFiles(&fTest.Instance(), QStringLiteral("Open"), false, lookup, nullptr, infos,
                                           Answer({QStringLiteral("/c.m3u")}, 3)));
    EXPECT_EQ(fCSV->LastLookup(), lookup);
    // This would be lookup too if /c.m3u had gone by its extension.
    EXPECT_EQ(fM3U->LastLookup(), nullptr);
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("preferences"), QStringLiteral("OpenPlaylist"),
                                   QStringLiteral("FilterIndex"), 0),
              3);
    // All files: by extension, and an unknown one is refused.
    EXPECT_THROW(SelectAndLoadPlaylistFiles(&fTest.Instance(), QStringLiteral("Open"), false, nullptr, nullptr, infos,
                                            Answer({QStringLiteral("/d.xyz")}, 4)),
                 EMessage);
    EXPECT_FALSE(SelectAndLoadPlaylistFiles(&fTest.Instance(), QStringLiteral("Open"), false, nullptr, nullptr, infos,
                                            Answer({}, 1)));
    // fRequest shows how the cancelled dialog was opened, so the 4 comes from the call before,
    // which stored its choice although it threw.
    EXPECT_EQ(fRequest.FilterIndex, 4) << "the last choice was kept";
}

TEST_F(PlaylistDialogsTest, SeveralFilesOpenAsOnePlaylist)
{
    TImportedPlaylistInfo info;
    ASSERT_TRUE(OpenPlaylistInteractive(&fTest.Instance(), QStringLiteral("Open"), true, nullptr, nullptr, info,
                                        Answer({QStringLiteral("/a.m3u"), QStringLiteral("/b.csv")}, 1)));
    // A playlist merged from two files has no single file name or importer to report, so both stay
    // unset.
    EXPECT_TRUE(info.Filename.isEmpty());
    EXPECT_FALSE(info.Importer);
    ASSERT_EQ(info.Playlist->GetCount(), 2);
    EXPECT_EQ(info.Playlist->GetItem(1)->GetTitle(), QStringLiteral("/b.csv"));

    const TRef<IPlaylist> target = fFactory.CreatePlaylist();
    ASSERT_TRUE(LoadPlaylistInteractive(&fTest.Instance(), target.Get(), QStringLiteral("Load"), nullptr, nullptr,
                                        false, Answer({QStringLiteral("/one.m3u")}, 2)));
    ASSERT_EQ(target->GetCount(), 1);
    EXPECT_EQ(target->GetItem(0)->GetTitle(), QStringLiteral("/one.m3u"));
}

} // namespace
