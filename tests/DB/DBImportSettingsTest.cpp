// Where the import settings of a folder come from, and the smart folder's
// stored search query.

#include "DB/DBImportSettings.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/DBTools.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "DB/Support/TestDBEnvironment.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/FilePlaylistItem.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Foundation/SXMLDocument.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// Folder and station configuration by path; the database's own values.
class TImportDBAccess final : public TFakeDBAccessBase
{
public:
    // Answering with the caller's own default means that a value read through this call cannot be
    // mistaken for one a test placed in Configs or Global.
    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("KestrovaDB:test"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return {}; }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}

    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings*, IPersistentStorage*,
                                                      IProgressIndicator*) override
    {
        // The request is logged before the lookup, so a path without an entry in Configs shows up
        // in Requests as well. Folder 3 on station 5 gives "GET /folders/3/config 5".
        Requests.append(QStringLiteral("%1 %2 %3").arg(iMethod, iURL, iStation));
        const TRef<IPersistentObject> reply = CreatePersistentObject();
        // An unknown path yields an empty hash and so an empty reply, not null and not an
        // exception. The hash is a temporary; Qt's rvalue form of asKeyValueRange takes it over,
        // which keeps it alive for the whole loop.
        for (const auto& [name, value] : Configs.value(iURL).asKeyValueRange())
            reply->SetString(name, value);
        // The second reference is built from the raw pointer while the first is still alive, which
        // needs the reference count to sit in the object itself.
        return TRef<IPersistentStorage>(reply.Get());
    }
    TDBFolderInfoArray GetFolders() override { return Folders; }
    // Builds a new list from Global on each call, so a test may change Global between two loads
    // and the next load sees it.
    TRef<IConfigValues> GetAllConfigValues() override
    {
        const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
        for (const auto& [name, value] : Global.asKeyValueRange())
            values->WriteString(name, value);
        return TRef<IConfigValues>(values.Get());
    }

    // Item is tested for null first, so a test that sets no item gets "Not found" too. The
    // exception is what FormatItemIDAndTitle has to cope with for the ID "7".
    TRef<IPlaylistItem> CreatePlaylistItem(const QString& iID, bool) override
    {
        if (!Item || iID != Item->GetDatabaseID())
            throw EMessage(QStringLiteral("Not found"));
        return Item;
    }
    TRef<IStandardAttributeList> GetStandardAttributes() override { return Attributes; }

    TRef<IPlaylistItem> Item;
    TRef<IStandardAttributeList> Attributes;
    // Keyed by request path, such as "/folders/3/config", with the option names and their text
    // values inside.
    QHash<QString, QHash<QString, QString>> Configs;
    QHash<QString, QString> Global;
    TDBFolderInfoArray Folders;
    // Grows in call order over all loads of a test, so a test that compares it after a second load
    // has to clear it first.
    QStringList Requests;

private:
    // With a private destructor the object cannot be a local variable or be deleted through this
    // type; it ends when the last reference goes.
    ~TImportDBAccess() override = default;
};

// Storage and policy are filled in even when the switch is "off". If a switched-off level were
// used by mistake, its storage name or Skip would turn up in the result.
QHash<QString, QString> Override(bool iOn, const QString& iStorage)
{
    return {{QStringLiteral("ImportSettingsOverride"), iOn ? QStringLiteral("on") : QStringLiteral("off")},
            {QStringLiteral("ImportStorage"), iStorage},
            {QStringLiteral("ImportOverwritePolicy"), QStringLiteral("Skip")}};
}

class DBImportSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Folder 3 lies in 2, which lies in 1.
        fAccess->Folders = {{QStringLiteral("1"), QString(), QStringLiteral("Music"), false, 1},
                            {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("Rock"), false, 1},
                            {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("Live"), false, 0}};
        // Holds no overwrite policy and no override switch, so settings taken from here keep the
        // default opRename, while the item type becomes pitJingle.
        fAccess->Global = {{QStringLiteral("ImportStorage"), QStringLiteral("db")},
                           {QStringLiteral("ImportItemType"), QStringLiteral("Jingle")}};
    }

    // Each call fills a new settings object for station 5, so nothing carries over from an earlier
    // load. The requests it makes are added to those already logged.
    TRef<TDBImportSettings> Load(const QString& iFolder)
    {
        const TRef<TDBImportSettings> settings = MakeInstanceObject<TDBImportSettings>(&fEnvironment.Instance());
        settings->LoadForFolder(fAccess.Get(), QStringLiteral("5"), iFolder);
        return settings;
    }

    // Declared before fAccess and therefore destroyed after it, so the item and attributes that
    // fAccess holds can go while their instance still exists.
    TTestDBEnvironment fEnvironment;
    const TRef<TImportDBAccess> fAccess = MakeRef<TImportDBAccess>();
};

TEST_F(DBImportSettingsTest, DefaultsOfNewSettings)
{
    const TRef<TDBImportSettings> settings = MakeInstanceObject<TDBImportSettings>(&fEnvironment.Instance());
    EXPECT_EQ(settings->GetItemType(), pitUnknown);
    EXPECT_EQ(settings->GetOverwritePolicy(), opRename);
    EXPECT_EQ(settings->GetTranscodeCondition(), tcNever);
    EXPECT_EQ(settings->GetImportTasks(), TEnumSet<TFileImportTasks>::AllValues());
    // The factory's encoder settings, the same object every time.
    ASSERT_TRUE(settings->GetTranscodeSettings());
    // Compares pointers, not contents: a getter that made a new object per call would lose
    // whatever a caller changes in the encoder settings.
    EXPECT_EQ(settings->GetTranscodeSettings().Get(), settings->GetTranscodeSettings().Get());
    EXPECT_EQ(settings->GetTranscodeSettings()->GetBitrate(), 128);
}

// Folder 3 has its switch off, folders 2 and 1 and the station have it on. Folder 2 is the nearest
// of these to folder 3, so "parent" is expected.
TEST_F(DBImportSettingsTest, NearestAncestorWithTheOverrideWinsOverTheStation)
{
    fAccess->Configs.insert(QStringLiteral("/folders/3/config"), Override(false, QStringLiteral("own")));
    fAccess->Configs.insert(QStringLiteral("/folders/2/config"), Override(true, QStringLiteral("parent")));
    fAccess->Configs.insert(QStringLiteral("/folders/1/config"), Override(true, QStringLiteral("grandparent")));
    fAccess->Configs.insert(QStringLiteral("/stations/5/config"), Override(true, QStringLiteral("station")));
    const TRef<TDBImportSettings> settings = Load(QStringLiteral("3"));
    EXPECT_EQ(settings->GetStorage(), QStringLiteral("parent"));
    EXPECT_EQ(settings->GetOverwritePolicy(), opSkip);
    // Two requests show that the walk stops at the first override: folder 1 and the station are
    // not asked at all.
    EXPECT_EQ(fAccess->Requests, (QStringList{"GET /folders/3/config 5", "GET /folders/2/config 5"}));

    // Replaces the "off" entry of folder 3. The search begins at the folder itself, so its own
    // values now beat those of folder 2.
    fAccess->Configs[QStringLiteral("/folders/3/config")] = Override(true, QStringLiteral("own"));
    EXPECT_EQ(Load(QStringLiteral("3"))->GetStorage(), QStringLiteral("own"));
}

// Folders 2 and 1 have no entry in Configs, so their replies are empty, and a missing switch has
// to count as no override.
TEST_F(DBImportSettingsTest, StationThenDatabaseWithoutAnyOverride)
{
    fAccess->Configs.insert(QStringLiteral("/folders/3/config"), Override(false, QStringLiteral("own")));
    fAccess->Configs.insert(QStringLiteral("/stations/5/config"), Override(true, QStringLiteral("station")));
    EXPECT_EQ(Load(QStringLiteral("3"))->GetStorage(), QStringLiteral("station"));
    // An empty folder starts at the station; an unknown one skips the ancestors.
    fAccess->Requests.clear();
    EXPECT_EQ(Load(QString())->GetStorage(), QStringLiteral("station"));
    EXPECT_EQ(fAccess->Requests, QStringList{"GET /stations/5/config 5"});

    // With the station switched off too, only the database's values are left. They apply although
    // their own switch says "off", because no further level follows.
    fAccess->Configs[QStringLiteral("/stations/5/config")] = Override(false, QStringLiteral("station"));
    fAccess->Global.insert(QStringLiteral("ImportSettingsOverride"), QStringLiteral("off"));
    fAccess->Global.insert(QStringLiteral("ImportTranscodeSettingsBitrate"), QStringLiteral("192"));
    // Folder 99 is not in Folders, so there is no parent chain to follow from it.
    const TRef<TDBImportSettings> settings = Load(QStringLiteral("99"));
    EXPECT_EQ(settings->GetStorage(), QStringLiteral("db"));
    EXPECT_EQ(settings->GetTranscodeSettings()->GetBitrate(), 192);
    EXPECT_EQ(settings->GetItemType(), pitJingle);
    // The station's entry carries Skip, so opRename shows that nothing from a switched-off level
    // is mixed into the database's values.
    EXPECT_EQ(settings->GetOverwritePolicy(), opRename);
}

TEST_F(DBImportSettingsTest, SmartFolderKeepsItsQueryThroughXML)
{
    const TRef<TDBSmartFolderConfig> config = MakeInstanceObject<TDBSmartFolderConfig>(&fEnvironment.Instance());
    const TRef<IItemSearchQuery> query = config->GetSearchQuery();
    // The edits below go through this pointer, and GetXML sees them only if the getter hands out
    // the object that the configuration itself holds.
    EXPECT_EQ(query.Get(), config->GetSearchQuery().Get());
    query->SetTerm(QStringLiteral("summer <hits> & \"more\""));
    query->SetLimit(25);
    query->GetAdvancedFilters()->GetArtist()->SetValue(QStringLiteral("Band"));
    const QString xml = config->GetXML(false);
    EXPECT_TRUE(xml.contains(QStringLiteral("<SmartFolderConfig"))) << xml.toStdString();

    const TRef<TDBSmartFolderConfig> copy = MakeInstanceObject<TDBSmartFolderConfig>(&fEnvironment.Instance());
    // The parsed document is a temporary that lives until the end of this statement, so the
    // element is valid just for the duration of the load.
    copy->LoadFromXML(CreateXMLDocFromXML(xml)->GetDocumentElement().Get());
    EXPECT_EQ(copy->GetSearchQuery()->GetTerm(), QStringLiteral("summer <hits> & \"more\""));
    EXPECT_EQ(copy->GetSearchQuery()->GetLimit(), 25);
    EXPECT_EQ(copy->GetSearchQuery()->GetAdvancedFilters()->GetArtist()->GetValue(), QStringLiteral("Band"));
}

TRef<IStandardAttributeList> AttributeList(IInstanceData* iInstance, const QStringList& iNames)
{
    const TRef<TStandardAttributeList> list = MakeInstanceObject<TStandardAttributeList>(iInstance, true);
    for (const QString& name : iNames) {
        const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(iInstance);
        attribute->SetName(name);
        list->Add(attribute.Get());
    }
    return TRef<IStandardAttributeList>(list.Get());
}

TEST_F(DBImportSettingsTest, ItemTitlesAndCombinedAttributesThroughTheAccess)
{
    const TRef<TFilePlaylistItem> item = MakeInstanceObject<TFilePlaylistItem>(&fEnvironment.Instance());
    item->SetTitle(QStringLiteral("Song"));
    item->SetDatabaseID(QStringLiteral("5"));
    fAccess->Item = TRef<IPlaylistItem>(item.Get());
    EXPECT_EQ(FormatItemIDAndTitle(fAccess.Get(), QStringLiteral("5")), QStringLiteral("5: Song"));
    // The fake throws for "7", so the formatter has to catch that and put "?" in place of the
    // title.
    EXPECT_EQ(FormatItemIDAndTitle(fAccess.Get(), QStringLiteral("7")), QStringLiteral("7: ?"));
    EXPECT_EQ(FormatItemIDAndTitle(fAccess.Get(), QString()), QString());

    IInstanceData* instance = &fEnvironment.Instance();
    const TRef<IStandardAttributeList> own = AttributeList(instance, {"Genre", "Year"});
    fEnvironment.Instance().SetStandardAttributes(own.Get());
    // "year" differs from "Year" only in case. The combined list keeps the instance's spelling and
    // order and appends what is new: Genre, Year, Mood.
    fAccess->Attributes = AttributeList(instance, {"year", "Mood"});
    const TRef<IStandardAttributeList> combined = GetCombinedStandardAttributes(instance, fAccess.Get());
    EXPECT_EQ(combined->GetNames()->ToStringArray(), (QStringList{"Genre", "Year", "Mood"}));
    // Still two names, so combining builds a separate list and does not add "Mood" to the
    // instance's own.
    EXPECT_EQ(own->GetCount(), 2);
    EXPECT_EQ(GetCombinedStandardAttributes(instance, nullptr)->GetCount(), 2);
    // The list is a local of this test, while the environment belongs to the fixture and lives
    // longer, so it is detached before the local reference ends.
    fEnvironment.Instance().SetStandardAttributes(nullptr);
}

} // namespace
