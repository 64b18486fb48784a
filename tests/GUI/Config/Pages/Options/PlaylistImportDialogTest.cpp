/*
 * Tests the playlist import dialog from loading a settings object to saving it back. The fixture
 * registers two file formats and one external importer, and the dialog fills its boxes from these.
 * The test switches the source from file to the external importer and back, saving after each
 * switch, and checks which settings change and which stay.
 */
#include "../ConfigPagesTestSupport.h"

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigStringList.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPagesModule.h"
#include "GUI/Config/Pages/Options/PlaylistImportSettingsConfigForm.h"
#include "Playlist/Formats/CSVPlaylistImporter.h"
#include "Playlist/Importers/PlaylistImportSettings.h"
#include "Playlist/PlaylistEnumerationTables.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

namespace {

// A music scheduler's importer that only keeps its settings, as they come.
class TTestExtImporter final : public TBaseConfigObject, public virtual IExtPlaylistImporter
{
    KV_CLASS(TTestExtImporter, TBaseConfigObject)

public:
    using TBaseConfigObject::TBaseConfigObject;
    // Importing is not part of this test, so there is never a playlist.
    TRef<IPlaylist> GetPlaylist(TDateTime, int, int, IItemLookup*, TFileImportTasks) override { return {}; }
    // Hands out a copy, so a caller cannot change the stored settings behind SetConfig. Before
    // anything is set the result is an empty list, not null.
    TRef<IConfigValues> GetConfig() const override { return fValues ? fValues->CloneValues() : MakeRef<TConfigStringList>(); }
    // Keeps a copy, so later changes to the caller's object have no effect here. Null clears the
    // settings.
    void SetConfig(IConfigValues* iConfig) override { fValues = iConfig ? iConfig->CloneValues() : nullptr; }

private:
    ~TTestExtImporter() override = default;
    TRef<IConfigValues> fValues;
};

// The class ID is what gets saved as the source, the description is what the source box shows, and
// the interface ID marks the class as an external importer.
KV_DEFINE_CLASS(TTestExtImporter, [](TClassInfoBuilder<TTestExtImporter>& b) {
    b.Implements<IExtPlaylistImporter>();
    b.Attribute(ClassIDAttribute(QStringLiteral("TestScheduler")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Test scheduler")));
    b.Attribute(FactoryClassGUIDAttribute(IExtPlaylistImporter::InterfaceID()));
})

class PlaylistImportDialogTest : public ConfigPagesTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the registrations below use the fixture's factory.
        ConfigPagesTest::SetUp();
        RegisterPlaylistEnumerationTables();
        // Two file formats and one external importer: this is why the format box has 2 entries,
        // and the source box has 2 as well, "File" and the test importer.
        ProvideClass(fFactory.get(), ClassOf<TCSVPlaylistImporter>(), 0);
        ProvideClass(fFactory.get(), ClassOf<TZaraPlaylistImporter>(), 0);
        ProvideClass(fFactory.get(), ClassOf<TTestExtImporter>(), 0);
    }
};

TEST_F(PlaylistImportDialogTest, TheDialogOffersFileAndEveryImporterAndAMissingFormatLoadsAsTheFirst)
{
    const TRef<TPlaylistImportSettings> settings = MakeInstanceObject<TPlaylistImportSettings>(&Instance());
    // No importer has this name, so the dialog must fall back to the first format instead of
    // showing no selection.
    settings->SetFileFormat(QStringLiteral("Unregistered"));
    settings->SetImportStyle(isHour);
    settings->SetFileImportTasks(TFileImportTasks{fitDuration, fitAutoCue});
    // The configuration-dialog lookup finds the dialog once the pages' module provided it.
    MakeInstanceObject<TConfigPagesModule>(&Instance())->InitializeClasses();
    // The lookup goes by the settings interface, which is how a caller finds the right dialog
    // without knowing its class.
    EXPECT_EQ(TBaseConfigForm::FindFormClass(static_cast<IPlaylistImportSettings*>(settings.Get())),
              ClassOf<TPlaylistImportSettingsConfigForm>());
    TPlaylistImportSettingsConfigForm form(nullptr, nullptr, &Instance());
    form.Load(static_cast<IPlaylistImportSettings*>(settings.Get()));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure Playlist Import"));
    ASSERT_EQ(form.SourceBox()->count(), 2);
    EXPECT_EQ(form.SourceBox()->itemText(0), QStringLiteral("File"));
    EXPECT_EQ(form.SourceBox()->itemText(1), QStringLiteral("Test scheduler"));
    EXPECT_EQ(form.SourceBox()->currentIndex(), 0);
    ASSERT_EQ(form.FormatBox()->count(), 2);
    EXPECT_EQ(form.FormatBox()->currentIndex(), 0);
    EXPECT_EQ(form.StyleBox()->currentText(), QStringLiteral("One file per hour"));
    EXPECT_EQ(form.HourSplitBox()->count(), 8);
    EXPECT_EQ(form.TasksList()->Mask(), (TFileImportTasks{fitDuration, fitAutoCue}).Mask());
    EXPECT_TRUE(form.FileGroup()->isEnabled());
    // A file source has no dialog of its own, so there is nothing to configure yet.
    EXPECT_FALSE(form.ConfigureButton()->isEnabled());

    // An external source: its own dialog edits its settings, the file groups are off.
    form.SourceBox()->setCurrentIndex(1);
    EXPECT_FALSE(form.FileGroup()->isEnabled());
    EXPECT_FALSE(form.LocationGroup()->isEnabled());
    EXPECT_FALSE(form.TasksGroup()->isEnabled());
    EXPECT_TRUE(form.ConfigureButton()->isEnabled());
    // Stands in for the importer's own dialog. It gets a bare interface, asks it for the importer,
    // stores Station = North there, and returns true as if confirmed with OK.
    form.RunImporterDialog = [](IInterface* iImporter) {
        const TRef<IExtPlaylistImporter> importer = Query<IExtPlaylistImporter>(iImporter);
        EXPECT_TRUE(importer);
        const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
        values->WriteString(QStringLiteral("Station"), QStringLiteral("North"));
        importer->SetConfig(values.Get());
        return true;
    };
    form.ConfigureButton()->click();
    // An assertion that ends the test, because the next line dereferences the settings taken over
    // from the importer.
    ASSERT_TRUE(form.ExtConfig());
    EXPECT_EQ(form.ExtConfig()->ReadString(QStringLiteral("Station"), QString()), QStringLiteral("North"));
    form.Save(static_cast<IPlaylistImportSettings*>(settings.Get()));
    // The saved value is the class ID, not the "Test scheduler" shown in the box.
    EXPECT_EQ(settings->GetExtSource(), QStringLiteral("TestScheduler"));
    // The format is saved even while an external source is chosen, so the unknown name has been
    // replaced by the first entry, CSV.
    EXPECT_EQ(settings->GetFileFormat(), QStringLiteral("CSV"));

    // Back to "File": the external settings stay with the object.
    form.SourceBox()->setCurrentIndex(0);
    form.Save(static_cast<IPlaylistImportSettings*>(settings.Get()));
    // An empty source name means "File".
    EXPECT_TRUE(settings->GetExtSource().isEmpty());
    EXPECT_EQ(settings->GetExtConfig()->ReadString(QStringLiteral("Station"), QString()), QStringLiteral("North"));
}

} // namespace
