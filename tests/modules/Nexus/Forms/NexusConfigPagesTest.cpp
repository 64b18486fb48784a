// The Nexus configuration page and dialogs offscreen: the connections page
// writes what the module reads at its next start, the database and
// importer dialogs choose among the module's connections, and the
// multi-selection dialog of the importer run mode.

#include "modules/Nexus/Forms/NexusBackendsConfigPageForm.h"
#include "modules/Nexus/Forms/NexusDatabaseConfigForm.h"
#include "modules/Nexus/Forms/NexusExtPlaylistImporterConfigForm.h"
#include "modules/Nexus/Forms/SelectItems2Form.h"

#include "Classes/Config/DatabaseList.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Tools/SelectItemForm.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusDatabase.h"
#include "modules/Nexus/NexusExtPlaylistImporter.h"
#include "modules/Nexus/NexusTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class NexusConfigPagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fRoot.isValid());
        ProvideClass(&fEnvironment.Factory(), ClassOf<TNexusDatabase>(), 0);
        fCore = MakeInstanceObject<TNexusCoreModule>(&Instance());
        fModules = MakeRef<TModuleList>();
        fModules->Add(fCore.Get());
        Instance().SetModules(fModules.Get());
        // Two connections on one server with different primary stations, and one elsewhere.
        for (const auto& [url, station] : {std::pair{"http://nexus.test/api", "FM1"}, std::pair{"http://nexus.test/api", "FM2"},
                                           std::pair{"http://other.test/", "AM"}})
            fCore->GetBackends()->Add(
                fEnvironment.Connection(QString::fromLatin1(url), QString::fromLatin1(station)).Get());
    }

    void TearDown() override
    {
        Instance().SetDatabases(nullptr);
        Instance().SetConfig(nullptr);
        Instance().SetModules(nullptr);
        fDatabases = {};
        fModules = {};
        fCore = {};
    }

    TFakeInstanceData& Instance() { return fEnvironment.Instance(); }

    TRef<TNexusDatabase> NewDatabase(const QString& iCaption)
    {
        const TRef<TNexusDatabase> database = MakeInstanceObject<TNexusDatabase>(&Instance());
        database->SetCustomCaption(iCaption);
        // Distinct unique IDs.
        database->SetNexusStation(iCaption);
        return database;
    }

    // Answers the "Select Item" dialog with row iRow (cancel for -1), noting what it offered.
    std::function<int(TSelectItemForm&)> Answer(int iRow)
    {
        return [this, iRow](TSelectItemForm& iForm) {
            fOffered.clear();
            fOfferedTitle = iForm.windowTitle();
            for (int i = 0; i < iForm.Items()->count(); ++i)
                fOffered.append(iForm.Items()->item(i)->text());
            if (iRow < 0)
                return int(QDialog::Rejected);
            iForm.Items()->setCurrentRow(iRow);
            return int(QDialog::Accepted);
        };
    }

    QTemporaryDir fRoot;
    TNexusTestEnvironment fEnvironment;
    TRef<TNexusCoreModule> fCore;
    TRef<TModuleList> fModules;
    TRef<TDatabaseList> fDatabases;
    QStringList fOffered;
    QString fOfferedTitle;
};

TEST_F(NexusConfigPagesTest, TheConnectionsPageWritesTheSectionsTheModuleReads)
{
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(fRoot.path());
    Instance().SetConfig(config.Get());
    TNexusBackendsConfigPageForm page(nullptr, &Instance());
    EXPECT_EQ(page.List(), static_cast<IConfigObjectList*>(fCore->GetBackends().Get()))
        << "the module's own list, not a copy";
    fCore->GetBackends()->GetItem(1)->SetPassword(QStringLiteral("s3cret"));
    page.SaveConfig();
    config->Flush();

    QStringList files = QDir(fRoot.path()).entryList({QStringLiteral("*.ini")});
    ASSERT_EQ(files.size(), 1) << files.join(u',').toStdString();
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import configparser,sys\n"
                                 "c=configparser.RawConfigParser(strict=False)\nc.optionxform=str\n"
                                 "c.read(sys.argv[1],encoding='utf-8-sig')\n"
                                 "for s in c.sections():\n"
                                 "  if s.startswith('NexusBackend'): print(s, c[s]['URL'], c[s]['Default_ID'], c[s].get('Password',''))\n"),
                  QDir(fRoot.path()).filePath(files.first())});
    ASSERT_TRUE(python.waitForFinished(30000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << QString::fromUtf8(python.readAllStandardError()).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("http://nexus.test/api FM1"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("http://other.test/ AM")));
    EXPECT_FALSE(lines[1].contains(QStringLiteral("s3cret"))) << "a password is never stored in the clear";

    // The module reads them back at its next start.
    const TRef<TNexusCoreModule> next = MakeInstanceObject<TNexusCoreModule>(&Instance());
    next->Initialize();
    ASSERT_EQ(next->GetBackends()->GetCount(), 3);
    EXPECT_EQ(next->GetBackends()->GetItem(1)->GetStationConfig(nstDefault).ID, QStringLiteral("FM2"));
    EXPECT_EQ(next->GetBackends()->GetItem(1)->GetPassword(), QStringLiteral("s3cret"));
}

TEST_F(NexusConfigPagesTest, TheDatabaseDialogChoosesAConnectionAndNeverOffersItself)
{
    const TRef<TNexusDatabase> edited = NewDatabase(QStringLiteral("Edited"));
    const TRef<TNexusDatabase> library = NewDatabase(QStringLiteral("Library"));
    const TRef<TNexusDatabase> archive = NewDatabase(QStringLiteral("Archive"));
    fDatabases = MakeInstanceObject<TDatabaseList>(&Instance(), false);
    for (TNexusDatabase* database : {library.Get(), edited.Get(), archive.Get()})
        fDatabases->Add(database);
    Instance().SetDatabases(fDatabases.Get());
    // Its stored connection is no longer in the list.
    edited->SetNexusURL(QStringLiteral("http://gone.test/"));
    edited->SetNexusStation(QStringLiteral("OLD"));
    edited->SetMetadataDatabase(archive->GetUniqueID());
    edited->SetOptions(TNexusOptions{noReconciliation});

    TNexusDatabaseConfigForm form(nullptr, nullptr, &Instance());
    form.Load(edited.Get());
    EXPECT_EQ(form.NexusAPIText()->text(), QStringLiteral("http://gone.test/ - OLD"));
    QStringList offered;
    for (int i = 0; i < form.DatabaseBox()->count(); ++i)
        offered.append(form.DatabaseBox()->itemText(i));
    EXPECT_EQ(offered, (QStringList{"(First active connection)", "Library", "Archive"}));
    EXPECT_EQ(form.DatabaseBox()->currentText(), QStringLiteral("Archive"));
    EXPECT_EQ(form.OptionsList()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form.OptionsList()->item(1)->checkState(), Qt::Unchecked);

    // Cancel changes nothing; a choice replaces URL and station.
    form.SelectNexusAPI(Answer(-1));
    EXPECT_EQ(fOfferedTitle, QStringLiteral("Select Nexus API"));
    EXPECT_EQ(fOffered, (QStringList{"http://nexus.test/api - FM1", "http://nexus.test/api - FM2", "http://other.test/ - AM"}));
    EXPECT_EQ(form.NexusAPIText()->text(), QStringLiteral("http://gone.test/ - OLD"));
    form.SelectNexusAPI(Answer(1));
    EXPECT_EQ(form.NexusAPIText()->text(), QStringLiteral("http://nexus.test/api - FM2"));

    form.DatabaseBox()->setCurrentIndex(0);
    form.OptionsList()->item(1)->setCheckState(Qt::Checked);
    form.RegionTable()->item(2, 1)->setText(QStringLiteral("_north"));
    form.ColorsEdit()->setPlainText(QStringLiteral("Rock=#ff0000\nPop=#00ff00"));
    form.Save(edited.Get());
    EXPECT_EQ(edited->GetNexusURL(), QStringLiteral("http://nexus.test/api"));
    EXPECT_EQ(edited->GetNexusStation(), QStringLiteral("FM2"));
    EXPECT_EQ(edited->GetMetadataDatabase(), QString());
    EXPECT_EQ(edited->GetOptions(), (TNexusOptions{noReconciliation, noDisableFieldUpdate}));
    EXPECT_EQ(edited->GetRegionSuffixes().value(2), QStringLiteral("_north"));
    EXPECT_EQ(edited->GetColors()->GetValue(QStringLiteral("Pop")), QStringLiteral("#00ff00"));
}

TEST_F(NexusConfigPagesTest, TheImporterDialogPicksAConnectionOrConfiguresItsOwn)
{
    const TRef<TNexusExtPlaylistImporter> importer = MakeInstanceObject<TNexusExtPlaylistImporter>(&Instance());
    importer->GetBackendSettings()->SetURL(QStringLiteral("http://own.test/"));
    struct TCase
    {
        QString URL;
        QString Station;
        int Row;
    };
    // "Configure here" first, then the module's connections; a URL whose station differs matches none.
    for (const TCase& c : {TCase{QString(), QString(), 0}, TCase{"http://nexus.test/api", "FM2", 2},
                           TCase{"http://nexus.test/api", "FM9", 0}, TCase{"http://other.test/", "AM", 3}}) {
        importer->SetBackendURL(c.URL);
        importer->SetBackendStation(c.Station);
        TNexusExtPlaylistImporterConfigForm form(nullptr, nullptr, &Instance());
        ASSERT_EQ(form.ConnectionBox()->count(), 4);
        EXPECT_EQ(form.ConnectionBox()->itemText(0), QStringLiteral("Configure here"));
        form.Load(importer.Get());
        EXPECT_EQ(form.ConnectionBox()->currentIndex(), c.Row) << c.URL.toStdString() << ' ' << c.Station.toStdString();
        EXPECT_EQ(form.ConfigureButton()->isEnabled(), c.Row == 0);
    }

    // A chosen connection is stored by URL and station; the importer's own settings stay as they were.
    importer->SetBackendURL(QString());
    importer->SetBackendStation(QString());
    {
        TNexusExtPlaylistImporterConfigForm form(nullptr, nullptr, &Instance());
        form.Load(importer.Get());
        form.LocalSettings()->SetURL(QStringLiteral("http://edited.test/"));
        form.ConnectionBox()->setCurrentIndex(1);
        EXPECT_FALSE(form.ConfigureButton()->isEnabled());
        form.Save(importer.Get());
    }
    EXPECT_EQ(importer->GetBackendURL(), QStringLiteral("http://nexus.test/api"));
    EXPECT_EQ(importer->GetBackendStation(), QStringLiteral("FM1"));
    EXPECT_EQ(importer->GetBackendSettings()->GetURL(), QStringLiteral("http://own.test/"));

    // "Configure here" clears both and takes the edited copy.
    {
        TNexusExtPlaylistImporterConfigForm form(nullptr, nullptr, &Instance());
        form.Load(importer.Get());
        form.ConnectionBox()->setCurrentIndex(0);
        form.ConfigureHere([](INexusBackendSettings* iSettings) {
            iSettings->SetURL(QStringLiteral("http://edited.test/"));
            return true;
        });
        EXPECT_EQ(importer->GetBackendSettings()->GetURL(), QStringLiteral("http://own.test/")) << "only a save assigns";
        form.Save(importer.Get());
    }
    EXPECT_EQ(importer->GetBackendURL(), QString());
    EXPECT_EQ(importer->GetBackendStation(), QString());
    EXPECT_EQ(importer->GetBackendSettings()->GetURL(), QStringLiteral("http://edited.test/"));
}

TEST(SelectItems2FormTest, SelectAllFollowsTheRowsAndSetsThem)
{
    TSelectItems2Form form;
    form.SetItems({"a", "b", "c"});
    EXPECT_EQ(form.SelectAllBox()->checkState(), Qt::Unchecked);
    form.SelectAll();
    EXPECT_TRUE(form.GetSelected(0) && form.GetSelected(1) && form.GetSelected(2));
    EXPECT_EQ(form.SelectAllBox()->checkState(), Qt::Checked);
    form.Items()->item(1)->setSelected(false);
    EXPECT_EQ(form.SelectAllBox()->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(form.GetSelected(1));
    // A click on the grayed box selects every row, a second clears them.
    form.SelectAllBox()->click();
    EXPECT_TRUE(form.GetSelected(1));
    EXPECT_EQ(form.SelectAllBox()->checkState(), Qt::Checked);
    form.SelectAllBox()->click();
    EXPECT_FALSE(form.GetSelected(0) || form.GetSelected(1) || form.GetSelected(2));
    EXPECT_EQ(form.SelectAllBox()->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form.GetSelected(7));
}

} // namespace
