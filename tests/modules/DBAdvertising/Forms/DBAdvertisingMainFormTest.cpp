/*
 * Drives the Advertising page against the in-memory campaign store: its weekly preview, region
 * tabs, campaign list, and the edit, copy and delete actions. A test sets AdConfig and adds
 * campaigns first and opens the form afterwards, because the form reads both when it is built.
 * Hooks stand in for the clock, the editor dialog and the yes/no question, so no window waits for
 * input. Results are read both from the form and from the store, which shows what was really
 * saved.
 */
#include "modules/DBAdvertising/Forms/DBAdvertisingMainForm.h"

#include "modules/DBAdvertising/Forms/AdvertisingFormsTestBase.h"
#include "modules/DBAdvertising/Forms/CampaignStoreTestDB.h"
#include "modules/DBAdvertising/Forms/DBEditCampaignForm.h"

#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>

namespace {

TDateTime Day(int iYear, int iMonth, int iDay)
{
    return TDateTime::FromDate(QDate(iYear, iMonth, iDay));
}

class DBAdvertisingMainFormTest : public TAdvertisingFormsTestBase
{
protected:
    void SetUp() override
    {
        TAdvertisingFormsTestBase::SetUp();
        // A second library double over the same instance; it needs the factory that the base
        // set-up has just installed, since its items are made there.
        fTabDB = MakeRef<TAdvertisingTabDB>(&fInstance, fStore);
    }

    void TearDown() override
    {
        // Released before the base clears the instance's factory, and while fStore, which it
        // refers to, still exists.
        fTabDB = nullptr;
        TAdvertisingFormsTestBase::TearDown();
    }

    // A campaign of iSpot on the stations, booked on the weekday, hour and block.
    TRef<IPersistentObject> Campaign(const QString& iSpot, const QStringList& iStations, int iWeekday, int iHour,
                                     int iBlock, const QList<int>& iRegions = {})
    {
        TDBCampaign campaign;
        campaign.Item = iSpot;
        campaign.Stations = MakeRef<TStringsAdapter>(iStations);
        campaign.SetEntry(iWeekday, iHour, iBlock, true);
        // The region number is the bit index without an offset: region 2 sets bit 2.
        for (int region : iRegions)
            campaign.Regions.set(size_t(region));
        const TRef<IPersistentObject> document = campaign.Save(true);
        // The store and the caller share this one document, so a test can still change the
        // returned object and thereby the stored campaign.
        fStore.BySpot[iSpot].append(document);
        return document;
    }

    std::unique_ptr<TDBAdvertisingMainForm> Form()
    {
        auto form = std::make_unique<TDBAdvertisingMainForm>(nullptr, QStringLiteral("S1"), fTabDB.Get(), nullptr,
                                                             &fInstance);
        // A fixed Wednesday inside the week shown below, so that the campaign states do not depend
        // on the day the tests run.
        form->Hooks.Now = [] { return Day(2025, 1, 8); };
        form->SetWeek(Day(2025, 1, 6)); // a Monday
        return form;
    }

    TCampaignStore fStore;
    TRef<TAdvertisingTabDB> fTabDB;
};

} // namespace

TEST_F(DBAdvertisingMainFormTest, ThePreviewShowsWhatTheSchedulerPlacesCellByCell)
{
    // Two internal blocks and a third with an import source, which gets no preview rows.
    fTabDB->AdConfig = QStringLiteral("{\"Blocks\":[{\"AlwaysContainer\":false},{\"AlwaysContainer\":false},"
                                      "{\"Source\":1}]}");
    Campaign(QStringLiteral("10"), {QStringLiteral("S1")}, 1, 8, 1);
    Campaign(QStringLiteral("11"), {QStringLiteral("S1")}, 1, 8, 1);
    Campaign(QStringLiteral("12"), {QStringLiteral("S1")}, 3, 17, 2);
    Campaign(QStringLiteral("13"), {QStringLiteral("S2")}, 3, 17, 2);
    // The 75 rows are 24 hours with a separator and two blocks each, which is 72, plus two spot
    // rows for Monday 08h and one for Wednesday 17h. Spot 13 is booked on S2 only and adds
    // nothing.
    const auto form = Form();
    // Per hour a separator and the two internal blocks, with spot rows where the week has spots.
    EXPECT_EQ(form->PreviewRowCount(), 24 * 3 + 2 + 1);

    // The expected spots come from the scheduler itself, run on the same library and station, so
    // preview and actual placement cannot drift apart unnoticed.
    TDBAdvertisingScheduler scheduler(&fInstance, fTabDB.Get(), QStringLiteral("S1"));
    int spots = 0;
    for (int day = 1; day <= 7; ++day)
        for (int hour = 0; hour < 24; ++hour)
            for (int block = 1; block <= 2; ++block) {
                // Day 1 is 6 January, a Monday, and day 7 is the 12th. A TDateTime counts days, so
                // 08h is added as 8/24.
                const TRef<IPlaylist> playlist = scheduler.GetAdBlock(block, Day(2025, 1, 5 + day) + hour / 24.0);
                QStringList placed;
                // GetAdBlock may return null; the loop is then skipped and the cell is expected to
                // be empty too.
                for (int index = 0; playlist && index < playlist->GetCount(); ++index)
                    placed.append(playlist->GetItem(index)->GetDatabaseID());
                QStringList shown;
                for (const TAdScheduleResultItem& spot : form->Cell(day, hour, block).Spots(0))
                    shown.append(spot.ID);
                EXPECT_EQ(shown, placed) << day << " " << hour << " " << block;
                spots += int(shown.size());
            }
    // Without this total the comparison above would also pass if both sides were empty everywhere.
    // The three are spots 10, 11 and 12.
    EXPECT_EQ(spots, 3);

    // The texts of Monday 08h, block 1.
    int blockRow = -1;
    // Found by its text because spot rows shift the rows below them. If it is missing, blockRow
    // stays -1 and the assertion stops the test before that index is used.
    for (int row = 0; row < form->PreviewRowCount(); ++row)
        if (form->PreviewText(row, 0) == QStringLiteral("Block 1 - 08:00"))
            blockRow = row;
    ASSERT_GE(blockRow, 0);
    // Column 0 holds the labels and column 1 is Monday, so column 2, Tuesday, is empty here. Two
    // spots of 30 s give 00:01:00.
    EXPECT_EQ(form->PreviewText(blockRow, 1), QStringLiteral("2 (00:01:00)"));
    EXPECT_TRUE(form->PreviewText(blockRow, 2).isEmpty());
    // Only the common start of "Spot 10" and "Spot 11" is compared, which leaves the order of the
    // two open.
    EXPECT_TRUE(form->PreviewText(blockRow + 1, 1).startsWith(QStringLiteral("Spot 1")));
    EXPECT_TRUE(form->PreviewText(blockRow + 1, 1).endsWith(u')'));
    // The next week has nothing of the weekly bookings' week missing.
    form->NextWeek();
    EXPECT_EQ(form->Week(), Day(2025, 1, 13));
    // The booking is for a weekday without an end, so Monday 08h again holds both spots a week
    // later.
    EXPECT_EQ(form->Cell(1, 8, 1).Spots(0).size(), 2u);
}

TEST_F(DBAdvertisingMainFormTest, RegionTabsPreviewEachRegionsSpots)
{
    // The tab count comes from the first block's 3; the 9 belongs to a block with an import
    // source.
    fTabDB->AdConfig = QStringLiteral("{\"Blocks\":[{\"RegionCount\":3},{\"Source\":2,\"RegionCount\":9}]}");
    // Spot 20 runs in regions 1 to 3 and spot 21 in region 2 only, so region 2 is the one with two
    // spots.
    Campaign(QStringLiteral("20"), {QStringLiteral("S1")}, 2, 6, 1, {1, 2, 3});
    Campaign(QStringLiteral("21"), {QStringLiteral("S1")}, 2, 6, 1, {2});
    const auto form = Form();
    ASSERT_EQ(form->RegionTabs()->count(), 3); // import blocks do not count
    const auto ids = [&](int iRegion) {
        QStringList result;
        for (const TAdScheduleResultItem& spot : form->Cell(2, 6, 1).Spots(iRegion))
            result.append(spot.ID);
        return result;
    };
    EXPECT_EQ(ids(1), QStringList{QStringLiteral("20")});
    EXPECT_EQ(ids(2).size(), 2);
    EXPECT_EQ(ids(3), QStringList{QStringLiteral("20")});
    EXPECT_EQ(form->SelectedRegion(), 1);
    const int rowsRegion1 = form->PreviewRowCount();
    // Tabs count from 0 and regions from 1, so tab 1 selects region 2. Its second spot needs one
    // more row than region 1 did.
    form->SelectRegionTab(1);
    EXPECT_EQ(form->SelectedRegion(), 2);
    EXPECT_EQ(form->PreviewRowCount(), rowsRegion1 + 1);

    // Without regional blocks there are no tabs and region 0 is previewed.
    fTabDB->AdConfig = QStringLiteral("{\"Blocks\":[{}]}");
    // The string was changed behind the open form, which has to reread the configuration before
    // the page is rebuilt from it.
    form->ReloadAdConfig();
    form->ReloadAll();
    EXPECT_EQ(form->RegionTabs()->count(), 0);
    EXPECT_EQ(form->SelectedRegion(), 0);
}

TEST_F(DBAdvertisingMainFormTest, TheListShowsPeriodsAndFiltersByState)
{
    fTabDB->AdConfig = QStringLiteral("{\"Blocks\":[{}]}");
    Campaign(QStringLiteral("30"), {QStringLiteral("S1")}, 1, 1, 1);
    const TRef<IPersistentObject> disabled = Campaign(QStringLiteral("31"), {QStringLiteral("S1")}, 1, 1, 1);
    // Changes the stored document itself, and has to happen before the form below reads the
    // campaigns.
    disabled->SetBoolean(QStringLiteral("Enabled"), false);
    const auto form = Form();
    ASSERT_EQ(form->Campaigns().size(), 2u);
    // Filtered rows are hidden, not taken out of the list, so the texts of the unhidden rows are
    // what counts as shown.
    const auto visible = [&] {
        QStringList texts;
        for (int row = 0; row < form->CampaignList()->count(); ++row)
            if (!form->CampaignList()->item(row)->isHidden())
                texts.append(form->CampaignList()->item(row)->text());
        return texts;
    };
    // The filter a new form starts with already leaves out the disabled campaign; cfAll brings it
    // back.
    EXPECT_EQ(visible(), QStringList{QStringLiteral("Spot 30 (30)\n    permanent")});
    for (const TCampaignFilter filter : {cfFuture, cfExpired}) {
        form->SetFilter(filter);
        EXPECT_TRUE(visible().isEmpty()) << int(filter);
    }
    form->SetFilter(cfAll);
    EXPECT_EQ(visible(), (QStringList{QStringLiteral("Spot 30 (30)\n    permanent"),
                                      QStringLiteral("Spot 31 (31) - (disabled)\n    permanent")}));
}

TEST_F(DBAdvertisingMainFormTest, ChangingTheSpotSavesBothSpotsAndKeepsOtherStationsCampaigns)
{
    fTabDB->AdConfig = QStringLiteral("{\"Blocks\":[{}]}");
    Campaign(QStringLiteral("40"), {QStringLiteral("S1")}, 1, 1, 1);
    Campaign(QStringLiteral("40"), {QStringLiteral("S2")}, 2, 2, 1); // not read by this station
    Campaign(QStringLiteral("41"), {QStringLiteral("S2")}, 3, 3, 1);
    const auto form = Form();
    ASSERT_EQ(form->Campaigns().size(), 1u);
    form->SelectCampaign(0);
    // Takes the place of showing the dialog. The return value of Accept tells the form whether the
    // edit is to be saved.
    form->Hooks.RunEditor = [](TDBEditCampaignForm& iEditor) {
        iEditor.SetSpotID(QStringLiteral("41"));
        return iEditor.Accept();
    };
    form->EditSelected();
    // One PUT replaces one spot's list, so moving a campaign takes two: the old spot without it,
    // then the new spot with it.
    EXPECT_EQ(fStore.Puts, (QStringList{QStringLiteral("40"), QStringLiteral("41")}));
    // Spot 40 keeps only the other station's campaign; spot 41 has both.
    ASSERT_EQ(fStore.BySpot.value(QStringLiteral("40")).size(), 1);
    // The form never listed this S2 campaign, yet the PUT replaced the whole list of spot 40. It
    // survives only if the upload carried it along.
    EXPECT_EQ(fStore.BySpot.value(QStringLiteral("40"))[0]->FindArrayOrEmpty(QStringLiteral("Stations"))->GetItem(0)
                  ->AsString()->GetValue(),
              QStringLiteral("S2"));
    EXPECT_EQ(fStore.BySpot.value(QStringLiteral("41")).size(), 2);
    EXPECT_EQ(form->Campaigns()[0]->Item, QStringLiteral("41"));
}

TEST_F(DBAdvertisingMainFormTest, NewCopyAndDeleteStoreTheSpotsList)
{
    fTabDB->AdConfig = QStringLiteral("{\"Blocks\":[{}]}");
    Campaign(QStringLiteral("50"), {QStringLiteral("S1")}, 1, 1, 1);
    const auto form = Form();
    form->Hooks.RunEditor = [](TDBEditCampaignForm& iEditor) {
        // Swallows the editor's message, since the refusal of an empty spot below would otherwise
        // have to be shown to someone.
        iEditor.Hooks.ShowMessage = [](const QString&) {};
        return iEditor.Accept();
    };
    form->SelectCampaign(0);
    form->CopySelected();
    // The copy is stored under the same spot, next to the original.
    EXPECT_EQ(fStore.BySpot.value(QStringLiteral("50")).size(), 2);
    EXPECT_EQ(form->Campaigns().size(), 2u);

    // A new campaign without a spot is refused by the editor and stores nothing.
    fStore.Puts.clear();
    // The log was emptied just before because the copy above had already caused a PUT.
    form->CreateCampaignForItem(QString());
    EXPECT_TRUE(fStore.Puts.isEmpty());
    form->CreateCampaignForItem(QStringLiteral("51"));
    ASSERT_EQ(fStore.BySpot.value(QStringLiteral("51")).size(), 1);
    TDBCampaign made;
    made.Load(*fStore.BySpot.value(QStringLiteral("51"))[0]);
    // A new campaign starts with the form's own station and with 255 regions set.
    EXPECT_EQ(made.Stations->ToStringArray(), QStringList{QStringLiteral("S1")});
    EXPECT_EQ(made.Regions.count(), 255u);

    form->SelectCampaign(0);
    // Answering no must leave all three campaigns: spot 50 twice and spot 51 once. Answering yes
    // removes just the selected one.
    form->Hooks.AskYesNo = [](const QString&) { return false; };
    form->DeleteSelected();
    EXPECT_EQ(form->Campaigns().size(), 3u);
    form->Hooks.AskYesNo = [](const QString&) { return true; };
    form->DeleteSelected();
    EXPECT_EQ(form->Campaigns().size(), 2u);
}

TEST_F(DBAdvertisingMainFormTest, MultiSelectionEnablesDeleteButNotEdit)
{
    fTabDB->AdConfig = QStringLiteral("{\"Blocks\":[{}]}");
    Campaign(QStringLiteral("60"), {QStringLiteral("S1")}, 1, 1, 1);
    Campaign(QStringLiteral("61"), {QStringLiteral("S1")}, 1, 1, 1);
    const auto form = Form();
    form->SelectCampaign(0);
    EXPECT_TRUE(form->EditAction()->isEnabled());
    EXPECT_TRUE(form->DeleteAction()->isEnabled());
    // With both campaigns selected there is no single one to edit or copy, while delete can take
    // several.
    form->CampaignList()->selectAll();
    EXPECT_FALSE(form->EditAction()->isEnabled());
    EXPECT_FALSE(form->CopyAction()->isEnabled());
    EXPECT_TRUE(form->DeleteAction()->isEnabled());
}

TEST_F(DBAdvertisingMainFormTest, BlocksOfImportSourcesOnlyGiveNoBlockRows)
{
    fTabDB->AdConfig = QStringLiteral("{\"Blocks\":[{\"Source\":1},{\"Source\":8}]}");
    const auto form = Form();
    EXPECT_EQ(form->AdConfig().GetInternalBlockCount(), 0);
    // What remains are the 24 hour separators.
    EXPECT_EQ(form->PreviewRowCount(), 24);
}
