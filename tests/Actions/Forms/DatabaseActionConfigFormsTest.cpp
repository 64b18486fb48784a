/*
 * Checks how the config forms of the database actions carry settings from an action into their
 * widgets on Load and back on Save. The tests load an action, compare the widgets, change some of
 * them, save, and read the action again. The later tests also give the instance two stub
 * databases, one of which is an IDBConnection, to see which connections a form offers and what it
 * does with values that its combos cannot show.
 */
#include "Actions/Forms/DatabaseActionConfigForms.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/DBGeneratePlaylistsAction.h"
#include "Actions/DatabaseActions.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "DB/DBAccessIntf.h"

using namespace DatabaseAction;

namespace {

using DatabaseActionConfigFormsTest = ActionTestBase;

TEST_F(DatabaseActionConfigFormsTest, LoadsAndSavesOptionsScriptAndHours)
{
    const TRef<TDatabaseInsertPlaylistAction> action = MakeInstanceObject<TDatabaseInsertPlaylistAction>(&fInstance);
    action->SetPlaylistOptions({paoFixedTime, paoSystemLogWarnings});
    action->SetPostprocessingScript(QStringLiteral("/scripts/hour.kvs"));
    action->SetHours(3);
    action->SetTitle(QStringLiteral("Prepare"));
    TDatabasePlaylistActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("Database"));
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("General"));
    EXPECT_EQ(form.Tabs()->tabText(2), QStringLiteral("Options"));
    // Asserted before the items are read, because item() returns null for a row that does not
    // exist. The option values serve as row numbers, so the rows must keep the order of the
    // enumeration.
    ASSERT_EQ(form.PlaylistOptionList()->count(), 12);
    EXPECT_EQ(form.PlaylistOptionList()->item(paoNextPlaylist)->text(),
              QStringLiteral("Load the playlist for the next hour (instead of the current hour)"));
    EXPECT_EQ(form.PlaylistOptionList()->item(paoFixedTime)->checkState(), Qt::Checked);
    EXPECT_EQ(form.PlaylistOptionList()->item(paoSystemLogWarnings)->checkState(), Qt::Checked);
    EXPECT_EQ(form.PlaylistOptionList()->item(paoNextPlaylist)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.PostprocessingScriptEdit()->text(), QStringLiteral("/scripts/hour.kvs"));
    EXPECT_EQ(form.HoursEdit()->value(), 3);
    EXPECT_EQ(form.TitleEdit()->text(), QStringLiteral("Prepare"));

    // One option goes off, one comes on and paoSystemLogWarnings is left alone, so the saved set
    // must hold the new option and the untouched one.
    form.PlaylistOptionList()->item(paoFixedTime)->setCheckState(Qt::Unchecked);
    form.PlaylistOptionList()->item(paoSkipExistingHours)->setCheckState(Qt::Checked);
    form.PostprocessingScriptEdit()->setText(QString());
    // Beyond the range the edit keeps to its limit.
    form.HoursEdit()->setValue(5000);
    form.Save(action.Get());
    EXPECT_EQ(action->GetPlaylistOptions(), (TPlaylistActionOptions{paoSkipExistingHours, paoSystemLogWarnings}));
    // Qt treats a null and an empty string as equal here, so either passes as a cleared script.
    EXPECT_EQ(action->GetPostprocessingScript(), QString());
    // The edit has already cut 5000 down to 3600, and Save stores what the edit holds.
    EXPECT_EQ(action->GetHours(), 3600);
}

// A library connection as far as the forms look: it is one.
class TLibraryStub final : public TStubDatabase, public virtual IDBConnection
{
public:
    using TStubDatabase::TStubDatabase;
    TRef<IDBAccess> CreateAccess(bool) override { return {}; }
    QString GetDefaultStation() override { return QStringLiteral("1"); }
};

// Gives the instance a plain database "itunes" and a library connection "library", so that a form
// can be seen to list both or only the second.
class DatabaseActionFormsTest : public ActionTestBase
{
protected:
    // The order of adding is the order in the combo. After the fixed first entry, "itunes" is
    // index 1 and "library" index 2 where both are offered.
    DatabaseActionFormsTest()
    {
        fDatabases.Add(MakeInstanceObject<TStubDatabase>(&fInstance, QStringLiteral("itunes")));
        fDatabases.Add(MakeInstanceObject<TLibraryStub>(&fInstance, QStringLiteral("library")));
        fInstance.SetDatabases(&fDatabases);
    }
    // fDatabases belongs to this class and is destroyed before the members of the base. The
    // instance must let go of it here, or it would keep a pointer to a dead list while the base is
    // torn down.
    ~DatabaseActionFormsTest() override { fInstance.SetDatabases(nullptr); }

    // Collects the texts in display order, the fixed first entry included, so one comparison
    // covers content, count and order.
    static QStringList Entries(const QComboBox* iCombo)
    {
        QStringList entries;
        for (int index = 0; index < iCombo->count(); ++index)
            entries << iCombo->itemText(index);
        return entries;
    }

    TFakeDatabaseList fDatabases;
};

TEST_F(DatabaseActionFormsTest, ConnectionAndSubPlaylistOfAnyDatabaseAction)
{
    const TRef<TDatabaseInsertPlaylistAction> action = MakeInstanceObject<TDatabaseInsertPlaylistAction>(&fInstance);
    action->SetDatabaseID(QStringLiteral("itunes"));
    // Beyond what the combo offers: 65 entries are the master playlist at index 0 and
    // sub-playlists 1 to 64.
    action->SetSubPlaylist(80);
    TDatabasePlaylistActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(Entries(form.DatabaseCombo()), (QStringList{"(First active connection)", "itunes", "library"}));
    EXPECT_EQ(form.DatabaseCombo()->currentIndex(), 1);
    ASSERT_EQ(form.SubPlaylistCombo()->count(), 65);
    EXPECT_EQ(form.SubPlaylistCombo()->itemText(0), QStringLiteral("Master Playlist"));
    EXPECT_EQ(form.SubPlaylistCombo()->currentText(), QStringLiteral("Sub-playlist 64")) << "80 is shown as the last";
    form.Save(action.Get());
    // Opening and saving is enough to change the value: 80 was shown as 64, and 64 is what gets
    // stored.
    EXPECT_EQ(action->GetSubPlaylist(), 64);
    EXPECT_EQ(action->GetDatabaseID(), QStringLiteral("itunes"));

    // A connection that was removed opens as the first active one, and is cleared on saving.
    action->SetDatabaseID(QStringLiteral("gone"));
    // The same form is loaded a second time, so Load has to replace the earlier choice at index 1
    // rather than keep it.
    form.Load(action.Get());
    EXPECT_EQ(form.DatabaseCombo()->currentIndex(), 0);
    form.Save(action.Get());
    EXPECT_EQ(action->GetDatabaseID(), QString());
}

TEST_F(DatabaseActionFormsTest, GeneratingPlaylistsOffersOnlyLibrariesAndItsOptions)
{
    const TRef<TDBGeneratePlaylistsAction> action = MakeInstanceObject<TDBGeneratePlaylistsAction>(&fInstance);
    // Of the registered forms, the one with the most interfaces is chosen.
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TDBGeneratePlaylistsActionConfigForm>(), action.Get()));
    // Both forms can open this action, so the more specific one needs the higher score to be
    // picked.
    EXPECT_GT(TBaseConfigForm::SupportsObject(ClassOf<TDBGeneratePlaylistsActionConfigForm>(), action.Get()),
              TBaseConfigForm::SupportsObject(ClassOf<TDatabaseActionConfigForm>(), action.Get()));
    // An action that inserts playlists lacks what this form needs, so the form must refuse it.
    EXPECT_FALSE(TBaseConfigForm::Supports(ClassOf<TDBGeneratePlaylistsActionConfigForm>(),
                                           MakeInstanceObject<TDatabaseInsertPlaylistAction>(&fInstance).Get()));
    action->SetDatabaseID(QStringLiteral("library"));
    action->SetHours(48);
    action->SetOverwriteErrors(true);
    TDBGeneratePlaylistsActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(Entries(form.DatabaseCombo()), (QStringList{"(First active connection)", "library"}))
        << "no database of another kind";
    // "library" is index 1 here but index 2 in a form that lists both databases. A combo index is
    // therefore no position in the instance's database list, and the connection has to be found by
    // its ID.
    EXPECT_EQ(form.DatabaseCombo()->currentIndex(), 1);
    EXPECT_EQ(form.HoursEdit()->value(), 48);
    EXPECT_TRUE(form.OverwriteErrorsCheck()->isChecked());
    EXPECT_FALSE(form.IncludeCurrentCheck()->isChecked());
    form.IncludeCurrentCheck()->setChecked(true);
    form.DebugLogCheck()->setChecked(true);
    form.HoursEdit()->setValue(5);
    form.Save(action.Get());
    EXPECT_TRUE(action->GetIncludeCurrent());
    EXPECT_TRUE(action->GetDebugLog());
    // Overwrite and OverwriteErrors are separate settings: the second was set on the action above,
    // and the first must stay off through Load and Save.
    EXPECT_FALSE(action->GetOverwrite());
    EXPECT_EQ(action->GetHours(), 5);
    EXPECT_EQ(action->GetDatabaseID(), QStringLiteral("library"));
}

} // namespace
