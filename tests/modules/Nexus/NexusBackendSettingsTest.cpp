#include "modules/Nexus/NexusBackendSettings.h"

#include "Classes/Config/ConfigStringList.h"
#include "modules/Nexus/NexusTestSupport.h"

#include <gtest/gtest.h>

namespace {

class NexusBackendSettingsTest : public testing::Test
{
protected:
    TNexusTestEnvironment fEnvironment;
};

TEST_F(NexusBackendSettingsTest, ShipsTheDefaultFieldIDsForBothStations)
{
    const TRef<TNexusBackendSettings> settings = MakeInstanceObject<TNexusBackendSettings>(&fEnvironment.Instance());
    EXPECT_EQ(settings->GetURL(), QStringLiteral("http://127.0.0.1:8080/"));
    for (const TNexusStationType type : {nstDefault, nstMaster}) {
        const TNexusStationConfig station = settings->GetStationConfig(type);
        EXPECT_EQ(station.FixedFields[nffArtist], 102);
        EXPECT_EQ(station.FixedFields[nffTitleKeywords], 105);
        EXPECT_EQ(station.FixedFields[nffColorKey], 3);
        EXPECT_EQ(station.FixedFields[nffFilename], 0);
        EXPECT_TRUE(station.AttributeFields.isEmpty());
    }
}

TEST_F(NexusBackendSettingsTest, ConfigurationReadsBackWithStationsFormatsAndAttributes)
{
    const TRef<TNexusBackendSettings> settings = fEnvironment.Connection(QStringLiteral("http://nexus.test/api"));
    settings->SetPassword(QStringLiteral("http-secret"));
    settings->SetNexusPassword(QStringLiteral("nexus-secret"));
    settings->SetAbsoluteFilenames(true);
    TCuePositionFormats formats;
    formats[ptCueIn] = QStringLiteral("nn:ss.zzz");
    settings->SetCuePositionFormats(formats);
    TNexusStationConfig master = settings->GetStationConfig(nstMaster);
    master.ID = QStringLiteral("ENT");
    master.FixedFields[nffFilename] = 77;
    master.CuePositionFields[ptOutro] = 88;
    master.AttributeFields = {{QStringLiteral("Mood"), 301}, {QStringLiteral("Tempo"), 302}};
    settings->SetStationConfig(nstMaster, master);

    const TRef<IConfigValues> config = settings->GetConfig();
    EXPECT_EQ(config->GetValue(QStringLiteral("Master_Attribute_Mood")), QStringLiteral("301"));
    EXPECT_EQ(config->GetValue(QStringLiteral("Default_FixedField_Artist")), QStringLiteral("102"));
    EXPECT_EQ(config->GetValue(QStringLiteral("CuePositionFormat_CueIn")), QStringLiteral("nn:ss.zzz"));
    EXPECT_FALSE(config->GetText().contains(QStringLiteral("http-secret")));
    EXPECT_FALSE(config->GetText().contains(QStringLiteral("nexus-secret")));

    const TRef<TNexusBackendSettings> copy = MakeInstanceObject<TNexusBackendSettings>(&fEnvironment.Instance());
    copy->SetConfig(config.Get());
    EXPECT_EQ(copy->GetStationConfig(nstMaster), master);
    EXPECT_EQ(copy->GetStationConfig(nstDefault), settings->GetStationConfig(nstDefault));
    EXPECT_EQ(copy->GetCuePositionFormats(), formats);
    EXPECT_EQ(copy->GetPassword(), QStringLiteral("http-secret"));
    EXPECT_EQ(copy->GetNexusPassword(), QStringLiteral("nexus-secret"));
    EXPECT_TRUE(copy->GetAbsoluteFilenames());
    EXPECT_EQ(copy->GetAttributeFieldID(nstMaster, QStringLiteral("Tempo")), 302);
    EXPECT_EQ(copy->GetAttributeFieldID(nstMaster, QStringLiteral("tempo")), 0);
}

TEST_F(NexusBackendSettingsTest, UserInformationGoesIntoTheURLButNeverIntoTheCaption)
{
    const TRef<TNexusBackendSettings> settings = fEnvironment.Connection(QStringLiteral("http://nexus.test:81/api"));
    EXPECT_EQ(settings->GetFullURL(), QStringLiteral("http://nexus.test:81/api"));
    settings->SetUser(QStringLiteral("web user"));
    settings->SetPassword(QStringLiteral("p@ss"));
    EXPECT_EQ(settings->GetFullURL(), QStringLiteral("http://web%20user:p%40ss@nexus.test:81/api"));

    settings->SetURL(QStringLiteral("http://admin:hidden@nexus.test/api"));
    EXPECT_FALSE(settings->GetCaption().contains(QStringLiteral("hidden")));
    EXPECT_TRUE(settings->GetCaption().endsWith(QStringLiteral(" - FM1")));
}

TEST_F(NexusBackendSettingsTest, ListFindsConnectionsByURLAndPrimaryStation)
{
    const TRef<TNexusBackendSettingsList> list =
        MakeInstanceObject<TNexusBackendSettingsList>(&fEnvironment.Instance(), true);
    const QString url = QStringLiteral("http://nexus.test/api");
    list->Add(fEnvironment.Connection(url, QStringLiteral("FM1")).Get());
    list->Add(fEnvironment.Connection(url, QStringLiteral("FM2")).Get());
    EXPECT_EQ(list->FindByURLAndStation(url, QStringLiteral("FM2"))->GetStationConfig(nstDefault).ID,
              QStringLiteral("FM2"));
    EXPECT_EQ(list->FindByURLAndStation(url, QStringLiteral("FM1"))->GetStationConfig(nstDefault).ID,
              QStringLiteral("FM1"));
    try {
        list->FindByURLAndStation(url, QStringLiteral("fm1"));
        FAIL() << "found";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown Nexus API: http://nexus.test/api, fm1"));
    }

    // The list goes to the configuration and back as one section per connection.
    const TRef<TNexusBackendSettingsList> copy =
        MakeInstanceObject<TNexusBackendSettingsList>(&fEnvironment.Instance(), true);
    copy->SetConfig(list->GetConfig().Get());
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(copy->GetItem(1)->GetStationConfig(nstDefault).ID, QStringLiteral("FM2"));
    EXPECT_EQ(list->GetSectionPrefix(), QStringLiteral("NexusBackend"));
}

} // namespace
