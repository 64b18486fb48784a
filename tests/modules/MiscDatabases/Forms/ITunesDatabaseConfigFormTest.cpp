// The iTunes library's settings dialog: loads and saves the four settings
// through the database's interface, shows what the pattern resolves to as
// it is typed, takes a picked file, and is the dialog the forms module
// offers for an iTunes database.

#include "modules/MiscDatabases/Forms/ITunesDatabaseConfigForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/MiscDatabases/Forms/MiscDatabasesFormsModule.h"
#include "modules/MiscDatabases/ITunesDatabase.h"
#include "modules/MiscDatabases/MiscDatabasesTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

TEST(ITunesDatabaseConfigFormTest, LoadsShowsAndSavesTheSettings)
{
    TMiscDatabasesEnvironment environment;
    // Fixes the clock, so the pattern sample below has a known result: %h at 14:30 gives 14.
    environment.Instance().SetNow(TDateTime::Encode({2017, 1, 2, 14, 30, 0, 0}));
    const TRef<TiTunesDatabase> database = MakeInstanceObject<TiTunesDatabase>(&environment.Instance());
    database->SetFilename(QStringLiteral("/srv/old.xml"));
    database->SetSubstPathFrom(QStringLiteral("/Volumes/Music"));
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TiTunesDatabaseConfigForm>(), database.Get()));

    TiTunesDatabaseConfigForm form(nullptr, nullptr, &environment.Instance());
    EXPECT_EQ(form.Pages()->tabText(0), QStringLiteral("Settings"));
    form.Load(database.Get());
    EXPECT_EQ(form.FilenameEdit()->text(), QStringLiteral("/srv/old.xml"));
    EXPECT_EQ(form.SubstPathFromEdit()->text(), QStringLiteral("/Volumes/Music"));
    // No pattern was set on the database, so this is its default.
    EXPECT_EQ(form.PlaylistPatternEdit()->text(), QStringLiteral("Kestrova-%Y-%M-%D-%h"));
    EXPECT_EQ(form.PlaylistPatternSample()->text(), QStringLiteral("Kestrova-2017-01-02-14"));
    // Setting the text alone must refresh the sample; nothing is saved in between.
    form.PlaylistPatternEdit()->setText(QStringLiteral("Hour %h"));
    EXPECT_EQ(form.PlaylistPatternSample()->text(), QStringLiteral("Hour 14"));

    QStringList asked;
    // The picker is passed in as a function, so no real dialog opens. It gets the title, the
    // filter and the file name now in the edit as preset.
    form.SelectFile([&](const QString& iTitle, const QString& iFilter, const QString& iPreset) {
        asked << iTitle << iFilter << iPreset;
        return QStringLiteral("/srv/new.xml");
    });
    EXPECT_EQ(asked, (QStringList{"Select File", "XML Files (*.xml);;All Files (*)", "/srv/old.xml"}));
    // An empty result stands for a cancelled dialog and must leave the file name picked before.
    form.SelectFile([](const QString&, const QString&, const QString&) { return QString(); });
    EXPECT_EQ(form.FilenameEdit()->text(), QStringLiteral("/srv/new.xml"));

    form.SubstPathToEdit()->setText(QStringLiteral("M:/Audio"));
    form.Save(database.Get());
    EXPECT_EQ(database->GetFilename(), QStringLiteral("/srv/new.xml"));
    // Not touched on the form, so it must come back as it was loaded.
    EXPECT_EQ(database->GetSubstPathFrom(), QStringLiteral("/Volumes/Music"));
    EXPECT_EQ(database->GetSubstPathTo(), QStringLiteral("M:/Audio"));
    // The pattern itself is stored, not the sample "Hour 14" it resolves to.
    EXPECT_EQ(database->GetPlaylistPattern(), QStringLiteral("Hour %h"));

    const TClass module = ClassOf<TMiscDatabasesFormsModule>();
    // The forms module carries the hidden mark, and its list of forms is compared as a whole, so
    // offering a second form there fails this test.
    EXPECT_FALSE(module->Attributes<HiddenModuleAttribute>().isEmpty());
    QStringList forms;
    for (const ProvidesFormAttribute* provided : module->Attributes<ProvidesFormAttribute>())
        forms.append(provided->FormClassType()->ClassName());
    EXPECT_EQ(forms, QStringList{QStringLiteral("TiTunesDatabaseConfigForm")});
}
