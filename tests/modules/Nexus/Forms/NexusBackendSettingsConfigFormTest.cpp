/*
 * Drives the connection settings form without showing it: settings are loaded, its widgets changed
 * and the result saved back, while a mock server supplies stations and field lists. The number of
 * requests the server has logged tells whether the form used a list it already had or fetched it
 * again. In calls that take a station index, 0 is the primary station and 1 the master.
 */
#include "modules/Nexus/Forms/NexusBackendSettingsConfigForm.h"

#include "modules/Nexus/NexusTestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class NexusBackendSettingsConfigFormTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_MOCK_NEXUS(fServer);
        // FM1 and ENT have field lists with different numbers, so a cell text shows which
        // station's list it was taken from.
        fServer.SetScenario(
            {{"stations", QJsonArray{"FM1", "FM2", "ENT"}},
             {"fieldLists", QJsonObject{{"FM1", QJsonArray{QJsonArray{102, "Artist"}, QJsonArray{103, "Title"},
                                                           QJsonArray{301, "Mood"}}},
                                        {"ENT", QJsonArray{QJsonArray{7, "Master artist"}}}}}});
        fSettings = fEnvironment.Connection(fServer.URL());
        fSettings->SetPassword(QStringLiteral("http-secret"));
        fForm = std::make_unique<TNexusBackendSettingsConfigForm>(nullptr, nullptr, &fEnvironment.Instance());
    }

    // Counts over the whole log, which is not cleared here, so the totals in a test add up from
    // Load onwards.
    int FieldListRequests()
    {
        int count = 0;
        for (const TNexusServerRequest& request : fServer.Requests())
            count += request.Command == QStringLiteral("getFieldList") ? 1 : 0;
        return count;
    }

    TNexusTestEnvironment fEnvironment;
    TMockNexusServer fServer;
    TRef<TNexusBackendSettings> fSettings;
    // Declared last and so destroyed first, before the settings and the environment it was built
    // on.
    std::unique_ptr<TNexusBackendSettingsConfigForm> fForm;
};

TEST_F(NexusBackendSettingsConfigFormTest, StationsComeFromTheServer)
{
    fForm->Load(fSettings.Get());
    fForm->RefreshStations(0);
    QComboBox* box = fForm->StationComboBox(0);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("FM1"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("ENT"));
    // Filling the box keeps the station that was loaded.
    EXPECT_EQ(box->currentText(), QStringLiteral("FM1"));
    const QList<TNexusServerRequest> requests = fServer.Requests();
    ASSERT_FALSE(requests.isEmpty());
    // Load has already asked for a field list, so the station request is looked for at the end of
    // the log.
    EXPECT_EQ(requests.last().Command, QStringLiteral("getStations"));
    fServer.SetScenario({{"errors", QJsonObject{{"getStations", "Not allowed"}}}});
    // Unlike a failed field list, a failed station refresh is passed on to the caller, and the box
    // stays empty.
    EXPECT_THROW(fForm->RefreshStations(1), Exception);
    EXPECT_EQ(fForm->StationComboBox(1)->count(), 0);
}

TEST_F(NexusBackendSettingsConfigFormTest, FieldListsAreFetchedOncePerStationAndAgainAfterAURLChange)
{
    fForm->Load(fSettings.Get());
    const int afterLoad = FieldListRequests();
    EXPECT_EQ(afterLoad, 1) << "the primary station's list for painting";
    EXPECT_EQ(fForm->FieldCellText(0, 102), QStringLiteral("102 - Artist"));
    // A number missing from the list is shown bare, while 0 stands for no field and gives an empty
    // cell.
    EXPECT_EQ(fForm->FieldCellText(0, 999), QStringLiteral("999"));
    EXPECT_EQ(fForm->FieldCellText(0, 0), QString());
    fForm->FieldList(QStringLiteral("FM1"));
    EXPECT_EQ(FieldListRequests(), 1);
    // An empty station name gives an empty list without a request: the count below rises only by
    // the one for ENT.
    EXPECT_TRUE(fForm->FieldList(QString()).isEmpty());
    fForm->FieldList(QStringLiteral("ENT"));
    EXPECT_EQ(FieldListRequests(), 2);

    // The query part changes the URL text but still reaches the same mock server. The list fetched
    // for FM1 no longer counts, so it is requested a third time.
    fForm->URLEdit()->setText(fServer.URL() + QStringLiteral("?v=2"));
    fForm->FieldList(QStringLiteral("FM1"));
    EXPECT_EQ(FieldListRequests(), 3);
    EXPECT_EQ(fForm->Table(TNexusBackendSettingsConfigForm::tSystem)->item(0, 1)->text(), QStringLiteral("102 - Artist"));
}

TEST_F(NexusBackendSettingsConfigFormTest, AFailedFieldListLeavesBareNumbersWithoutAMessage)
{
    fServer.SetScenario({{"errors", QJsonObject{{"getFieldList", "Down"}}}});
    fForm->Load(fSettings.Get());
    EXPECT_EQ(fForm->FieldCellText(0, 102), QStringLiteral("102"));
    // The failure is remembered too: painting the cells and asking for field 102 do not try again.
    EXPECT_EQ(FieldListRequests(), 1);
}

TEST_F(NexusBackendSettingsConfigFormTest, AttributeRowsAndStationsAreKeptOnSave)
{
    TNexusStationConfig primary = fSettings->GetStationConfig(nstDefault);
    primary.AttributeFields = {{QStringLiteral("Mood"), 301}, {QStringLiteral("Tempo"), 302}};
    fSettings->SetStationConfig(nstDefault, primary);
    TNexusStationConfig master = fSettings->GetStationConfig(nstMaster);
    // Rows are merged by name across both stations. Mood (301) comes first, Tempo (302 and 402)
    // shares the second row, and Era, known to the master alone, is added last.
    master.AttributeFields = {{QStringLiteral("Tempo"), 402}, {QStringLiteral("Era"), 403}};
    fSettings->SetStationConfig(nstMaster, master);
    fForm->Load(fSettings.Get());

    QTableWidget* attributes = fForm->Table(TNexusBackendSettingsConfigForm::tAttributes);
    EXPECT_EQ(attributes->item(0, 0)->text(), QStringLiteral("Mood"));
    EXPECT_EQ(attributes->item(1, 0)->text(), QStringLiteral("Tempo"));
    EXPECT_EQ(attributes->item(2, 0)->text(), QStringLiteral("Era"));
    EXPECT_EQ(attributes->item(0, 1)->text(), QStringLiteral("301 - Mood"));
    // Without a master only one field column shows; the master's values stay.
    EXPECT_TRUE(attributes->isColumnHidden(2));
    EXPECT_EQ(attributes->horizontalHeaderItem(0)->text(), QStringLiteral("Kestrova"));
    EXPECT_EQ(attributes->horizontalHeaderItem(1)->text(), QStringLiteral("MusicMaster"));
    EXPECT_FALSE(fForm->CopyFieldsAction()->isEnabled());

    // A cleared name drops the row for both stations.
    attributes->item(1, 0)->setText(QString());
    fForm->SetFieldNumber(TNexusBackendSettingsConfigForm::tSystem, nffFilename, 0, 50);
    fForm->Save(fSettings.Get());
    EXPECT_EQ(fSettings->GetStationConfig(nstDefault).AttributeFields,
              (QList<TNexusAttributeField>{{QStringLiteral("Mood"), 301}}));
    EXPECT_EQ(fSettings->GetStationConfig(nstMaster).AttributeFields,
              (QList<TNexusAttributeField>{{QStringLiteral("Era"), 403}}));
    EXPECT_EQ(fSettings->GetStationConfig(nstDefault).FixedFields[nffFilename], 50);
    // The station box was never refreshed from the server, yet the loaded ID is saved back
    // unchanged.
    EXPECT_EQ(fSettings->GetStationConfig(nstDefault).ID, QStringLiteral("FM1"));
    EXPECT_EQ(fSettings->GetPassword(), QStringLiteral("http-secret"));
}

TEST_F(NexusBackendSettingsConfigFormTest, AMasterShowsItsColumnAndTakesTheChildsFields)
{
    fForm->Load(fSettings.Get());
    // Typing a name is enough to make it the master; the list need not be fetched first.
    fForm->StationComboBox(1)->setEditText(QStringLiteral("ENT"));
    QTableWidget* system = fForm->Table(TNexusBackendSettingsConfigForm::tSystem);
    EXPECT_FALSE(system->isColumnHidden(2));
    EXPECT_EQ(system->horizontalHeaderItem(1)->text(), QStringLiteral("Child"));
    ASSERT_TRUE(fForm->CopyFieldsAction()->isEnabled());
    // Changed in the form only and not yet saved. The 88 found in the master below shows that the
    // action copies what the tables hold at that moment.
    fForm->SetFieldNumber(TNexusBackendSettingsConfigForm::tCueMarkers, ptOutro, 0, 88);
    fForm->CopyFieldsAction()->trigger();
    fForm->Save(fSettings.Get());
    const TNexusStationConfig master = fSettings->GetStationConfig(nstMaster);
    EXPECT_EQ(master.ID, QStringLiteral("ENT"));
    EXPECT_EQ(master.CuePositionFields[ptOutro], 88);
    EXPECT_EQ(master.FixedFields, fSettings->GetStationConfig(nstDefault).FixedFields);
}

TEST_F(NexusBackendSettingsConfigFormTest, PasswordsAreMasked)
{
    fForm->Load(fSettings.Get());
    int masked = 0;
    for (QLineEdit* edit : fForm->findChildren<QLineEdit*>())
        if (edit->echoMode() == QLineEdit::Password) {
            ++masked;
            // Of the masked boxes, one may hold the password set in SetUp, and one without a
            // stored password has to be empty.
            EXPECT_TRUE(edit->text() == QStringLiteral("http-secret") || edit->text().isEmpty());
        }
    // Without this count the loop would also pass if no box were masked at all.
    EXPECT_EQ(masked, 2);
}

} // namespace
