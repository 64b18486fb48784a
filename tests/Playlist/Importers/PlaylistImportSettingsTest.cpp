#include "Playlist/Importers/PlaylistImportSettings.h"

#include "Classes/Objects/InstanceObject.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/PlaylistStorageTestSupport.h"
#include "Support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Counts what the manager asks of it.
class TFakeExtImporter final : public TBaseConfigObject, public virtual IExtPlaylistImporter
{
    KV_CLASS(TFakeExtImporter, TBaseConfigObject)

public:
    using TBaseConfigObject::TBaseConfigObject;

    TRef<IPlaylist> GetPlaylist(TDateTime, int iBlock, int iRegion, IItemLookup*, TFileImportTasks) override
    {
        ++sCalls;
        const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
        const TRef<IPlaylistItem> item = Instance()->GetFactory()->CreateBreakPlaylistItem();
        item->SetTitle(QStringLiteral("block %1 region %2").arg(iBlock).arg(iRegion));
        playlist->Add(item.Get());
        return playlist;
    }

    static inline int sCreated = 0;
    static inline int sCalls = 0;

protected:
    void AfterConstruction() override
    {
        TBaseConfigObject::AfterConstruction();
        ++sCreated;
    }

private:
    ~TFakeExtImporter() override = default;
};

} // namespace

KV_DEFINE_CLASS(TFakeExtImporter, [](TClassInfoBuilder<TFakeExtImporter>& b) {
    b.Implements<IExtPlaylistImporter>();
    b.Attribute(ClassIDAttribute(QStringLiteral("FakeScheduler")));
})

class PlaylistImportSettingsTest : public testing::Test
{
protected:
    TRef<TPlaylistImportSettings> NewSettings()
    {
        return MakeInstanceObject<TPlaylistImportSettings>(&fEnvironment.Instance());
    }

    TPlaylistStorageEnvironment fEnvironment;
};

TEST_F(PlaylistImportSettingsTest, DefaultsAndStoredKeys)
{
    const TRef<TPlaylistImportSettings> settings = NewSettings();
    EXPECT_EQ(settings->GetSummary(), QStringLiteral("not configured"));
    EXPECT_EQ(settings->GetImportStyle(), isDay);
    EXPECT_EQ(settings->GetHourSplitMode(), smNone);
    EXPECT_EQ(settings->GetDefaultItemType(), pitUnknown);
    EXPECT_TRUE(settings->GetFileImportTasks().Contains(fitAutoCue));
    settings->SetSourceFolder(QStringLiteral("/imports"));
    settings->SetImportStyle(isHour);
    settings->SetBlockSplitMode(smFixedTime);
    const TRef<IConfigValues> ext = settings->GetExtConfig();
    ext->AddValue(QStringLiteral("Station"), QStringLiteral("North"));
    settings->SetExtConfig(ext.Get());
    EXPECT_EQ(settings->GetSummary(), QStringLiteral("/imports"));
    const QString xml = settings->GetXML(false);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ImportStyle>Hour</ImportStyle>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<BlockSplitMode>FixedTime</BlockSplitMode>"))) << xml.toStdString();
    const TRef<TPlaylistImportSettings> back = NewSettings();
    back->LoadFromXML(settings->GetXMLDoc()->GetDocumentElement().Get());
    EXPECT_EQ(back->GetImportStyle(), isHour);
    EXPECT_EQ(back->GetBlockSplitMode(), smFixedTime);
    EXPECT_EQ(back->GetExtConfig()->GetValue(QStringLiteral("Station")), QStringLiteral("North"));
}

TEST_F(PlaylistImportSettingsTest, HourFilesAreReadOnceForAllTheirBlocks)
{
    const QString folder = fEnvironment.Path(QStringLiteral("in"));
    // The block number goes into the name: plan03.csv for block 3.
    WriteTestFile(folder + QStringLiteral("/plan03.csv"), "07:00,1,,\r\n07:10,2,,\r\n08:00,3,,\r\n09:00,4,,\r\n");
    const TRef<TPlaylistImportSettings> settings = NewSettings();
    settings->SetSourceFolder(folder);
    settings->SetFilenameFormat(QStringLiteral("plan%2B.csv"));
    settings->SetFileFormat(QStringLiteral("CSV"));
    settings->SetImportStyle(isHour);
    settings->SetBlockSplitMode(smFixedTime);
    const TRef<TFakeItemLookup> lookup = MakeRef<TFakeItemLookup>();
    for (const char* id : {"1", "2", "3", "4"})
        lookup->Add(QString::fromLatin1(id), fEnvironment.BreaksTitled({QStringLiteral("item %1").arg(id)})->GetItem(0));
    TPlaylistImportManager manager(&fEnvironment.Instance(), lookup.Get(), settings.Get());
    const TDateTime slot = TDateTime::FromQDateTime(QDateTime(QDate(2024, 3, 15), QTime(7, 0)));
    EXPECT_EQ(manager.SourceFilename(3, 0, slot), folder + QStringLiteral("/plan03.csv"));

    // The third fixed-time part: the hour file's items fix each new hour.
    EXPECT_EQ(TitlesOf(*manager.GetPlaylist(3, 0, slot)), QStringList({"item 4"}));
    const int lookups = lookup->Calls().size();
    // The same file again: its importer answers from its cache.
    EXPECT_EQ(TitlesOf(*manager.GetPlaylist(3, 0, slot)), QStringList({"item 4"}));
    EXPECT_EQ(lookup->Calls().size(), lookups);
    // A later change of the settings does not reach the manager.
    settings->SetFileFormat(QStringLiteral("NoSuchFormat"));
    EXPECT_EQ(manager.GetPlaylist(3, 0, slot)->GetCount(), 1);

    // A day file: two blocks of one hour read and split the file once.
    WriteTestFile(folder + QStringLiteral("/day.csv"), "00:00,1,,\r\n00:10,BREAK,,\r\n00:20,2,,\r\n01:00,3,,\r\n");
    lookup->Add(QStringLiteral("BREAK"), fEnvironment.BreaksTitled({"BREAK"})->GetItem(0));
    const TRef<TPlaylistImportSettings> day = NewSettings();
    day->SetSourceFolder(folder);
    day->SetFilenameFormat(QStringLiteral("day.csv"));
    day->SetFileFormat(QStringLiteral("CSV"));
    day->SetHourSplitMode(smFixedTime);
    day->SetBlockSplitMode(smExactTitleRemove);
    day->SetBlockSplitParameter(QStringLiteral("BREAK"));
    TPlaylistImportManager dayManager(&fEnvironment.Instance(), lookup.Get(), day.Get());
    // Hours are the parts of the day file counted from 0.
    const TDateTime midnight = TDateTime::FromQDateTime(QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    const int before = lookup->Calls().size();
    EXPECT_EQ(TitlesOf(*dayManager.GetPlaylist(1, 0, midnight)), QStringList({"item 1"}));
    EXPECT_EQ(TitlesOf(*dayManager.GetPlaylist(2, 0, midnight)), QStringList({"item 2"}));
    EXPECT_EQ(lookup->Calls().size(), before + 4);

    // Block files ignore the split modes.
    const TRef<TPlaylistImportSettings> blocks = NewSettings();
    blocks->SetSourceFolder(folder);
    blocks->SetFilenameFormat(QStringLiteral("plan%2B.csv"));
    blocks->SetFileFormat(QStringLiteral("CSV"));
    blocks->SetImportStyle(isBlock);
    blocks->SetBlockSplitMode(smTitle);
    TPlaylistImportManager blockManager(&fEnvironment.Instance(), lookup.Get(), blocks.Get());
    EXPECT_EQ(blockManager.GetPlaylist(3, 0, slot)->GetCount(), 4);
    // An unknown format raises to the caller.
    TPlaylistImportManager unknown(&fEnvironment.Instance(), lookup.Get(), settings.Get());
    EXPECT_THROW(unknown.GetPlaylist(3, 0, slot), Exception);
}

TEST_F(PlaylistImportSettingsTest, ExternalImportersAreMadeOncePerManager)
{
    fEnvironment.Factory().RegisterClass(IExtPlaylistImporter::InterfaceID(),
                                         TInstanceObject::CreateAdapter(ClassOf<TFakeExtImporter>()), 0);
    const TRef<TPlaylistImportSettings> settings = NewSettings();
    settings->SetExtSource(QStringLiteral("FakeScheduler"));
    settings->SetFileFormat(QStringLiteral("NoSuchFormat"));
    TFakeExtImporter::sCreated = 0;
    TFakeExtImporter::sCalls = 0;
    TPlaylistImportManager manager(&fEnvironment.Instance(), nullptr, settings.Get());
    EXPECT_EQ(TitlesOf(*manager.GetPlaylist(2, 1, TDateTime(45000.25))), QStringList({"block 2 region 1"}));
    EXPECT_EQ(TitlesOf(*manager.GetPlaylist(3, 1, TDateTime(45000.25))), QStringList({"block 3 region 1"}));
    EXPECT_EQ(TFakeExtImporter::sCreated, 1);
    EXPECT_EQ(TFakeExtImporter::sCalls, 2);
}
