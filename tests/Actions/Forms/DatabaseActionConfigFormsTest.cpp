#include "Actions/Forms/DatabaseActionConfigForms.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/DatabaseActions.h"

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
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("Options"));
    ASSERT_EQ(form.PlaylistOptionList()->count(), 12);
    EXPECT_EQ(form.PlaylistOptionList()->item(paoNextPlaylist)->text(),
              QStringLiteral("Load the playlist for the next hour (instead of the current hour)"));
    EXPECT_EQ(form.PlaylistOptionList()->item(paoFixedTime)->checkState(), Qt::Checked);
    EXPECT_EQ(form.PlaylistOptionList()->item(paoSystemLogWarnings)->checkState(), Qt::Checked);
    EXPECT_EQ(form.PlaylistOptionList()->item(paoNextPlaylist)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.PostprocessingScriptEdit()->text(), QStringLiteral("/scripts/hour.kvs"));
    EXPECT_EQ(form.HoursEdit()->value(), 3);
    EXPECT_EQ(form.TitleEdit()->text(), QStringLiteral("Prepare"));

    form.PlaylistOptionList()->item(paoFixedTime)->setCheckState(Qt::Unchecked);
    form.PlaylistOptionList()->item(paoSkipExistingHours)->setCheckState(Qt::Checked);
    form.PostprocessingScriptEdit()->setText(QString());
    // Beyond the range the edit keeps to its limit.
    form.HoursEdit()->setValue(5000);
    form.Save(action.Get());
    EXPECT_EQ(action->GetPlaylistOptions(), (TPlaylistActionOptions{paoSkipExistingHours, paoSystemLogWarnings}));
    EXPECT_EQ(action->GetPostprocessingScript(), QString());
    EXPECT_EQ(action->GetHours(), 3600);
}

} // namespace
