/*
 * Puts the configuration forms of several actions through their cycle: Load fills the widgets from
 * an action, the test changes widgets as a user would, and Save writes them back. The forms are
 * never shown and no event loop runs, so the widgets are read and set directly. What was not
 * edited must come back unchanged, apart from values a form cannot represent.
 */
#include "Actions/Forms/ActionConfigForms.h"

#include "Actions/ActionTestSupport.h"
#include "Actions/DownloadFileAction.h"
#include "Actions/ExecuteCommandAction.h"
#include "Actions/PlaylistActions.h"
#include "Actions/SendEmailAction.h"

#include <QApplication>

namespace {

// Adds nothing to the base; it only gives these tests a suite name of their own.
class ActionConfigFormsTest : public ActionTestBase
{
};

TEST_F(ActionConfigFormsTest, TheCommandFormLoadsAndSavesTheCommandAndTheOptions)
{
    const TRef<TExecuteCommandAction> action = MakeInstanceObject<TExecuteCommandAction>(&fInstance);
    action->SetCommand(QStringLiteral("PLAYLIST 1 NEXT"));
    action->SetTitle(QStringLiteral("Next"));
    action->SetOptions({aoIgnoreErrors});
    // No test step touches the playlist in the form, so Save has to return this value untouched.
    action->SetPlaylist(2);
    TExecuteCommandActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("Action"));
    EXPECT_EQ(form.Tabs()->tabText(1), QStringLiteral("Options"));
    EXPECT_EQ(form.CommandCombo()->currentText(), QStringLiteral("PLAYLIST 1 NEXT"));
    EXPECT_EQ(form.TitleEdit()->text(), QStringLiteral("Next"));
    // The rows of the option list follow the enum, so an option's value serves as its row number.
    EXPECT_EQ(form.OptionList()->item(aoIgnoreErrors)->checkState(), Qt::Checked);
    EXPECT_EQ(form.OptionList()->item(aoUseVariables)->checkState(), Qt::Unchecked);

    form.CommandCombo()->setCurrentText(QStringLiteral("ON AIR"));
    form.OptionList()->item(aoUseVariables)->setCheckState(Qt::Checked);
    form.OptionList()->item(aoIgnoreErrors)->setCheckState(Qt::Unchecked);
    form.Save(action.Get());
    EXPECT_EQ(action->GetCommand(), QStringLiteral("ON AIR"));
    // Save replaces the whole set: the option unticked in the form is gone, not merely joined by
    // the new one.
    EXPECT_EQ(action->GetOptions(), TActionOptions{aoUseVariables});
    EXPECT_EQ(action->GetPlaylist(), 2);
}

TEST_F(ActionConfigFormsTest, TheTimeAdjustmentAndThePlaylistLoadAndSaveBack)
{
    TPlayoutConfig playout = fInstance.GetPlayoutConfig();
    // Two players give three entries in the combo: the default playlist plus one for each player.
    // The configuration has to be in place before the form is built.
    playout.PlaybackControlCount = 2;
    fInstance.SetPlayoutConfig(playout);
    const TRef<TExecuteCommandAction> action = MakeInstanceObject<TExecuteCommandAction>(&fInstance);
    // The offset is in seconds and signed. The form splits it: -90 shows as 00:01:30, with the
    // sign in the choice between backward and forward.
    action->SetTimeOffset(-90);
    action->SetPlaylist(1);
    TExecuteCommandActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Configure Action - ")));
    EXPECT_EQ(form.TimeOffsetEdit()->time(), QTime(0, 1, 30));
    EXPECT_TRUE(form.BackwardButton()->isChecked());
    ASSERT_EQ(form.PlaylistCombo()->count(), 3);
    EXPECT_EQ(form.PlaylistCombo()->itemText(0), QStringLiteral("Default playlist"));
    // Playlists count from 0 in the action and from 1 on screen, so 1 reads "Playlist 2".
    EXPECT_EQ(form.PlaylistCombo()->currentText(), QStringLiteral("Playlist 2"));
    form.Save(action.Get());
    EXPECT_EQ(action->GetTimeOffset(), -90);
    EXPECT_EQ(action->GetPlaylist(), 1);

    // The time itself is left alone; changing the direction is enough to turn -90 into 90.
    form.ForwardButton()->setChecked(true);
    form.PlaylistCombo()->setCurrentIndex(0);
    form.Save(action.Get());
    EXPECT_EQ(action->GetTimeOffset(), 90);
    // The first entry, the default playlist, is stored as -1.
    EXPECT_EQ(action->GetPlaylist(), -1);

    // A playlist beyond the configured ones is shown and kept, never lost.
    action->SetPlaylist(7);
    form.Load(action.Get());
    // Only two playlists are configured, so the form has to provide an entry for number 7 by
    // itself.
    EXPECT_EQ(form.PlaylistCombo()->currentText(), QStringLiteral("Playlist 8"));
    form.Save(action.Get());
    EXPECT_EQ(action->GetPlaylist(), 7);
}

TEST_F(ActionConfigFormsTest, AStreamDurationIsTypedAsATime)
{
    const TRef<TPlayStreamAction> action = MakeInstanceObject<TPlayStreamAction>(&fInstance);
    action->SetURL(QStringLiteral("http://127.0.0.1:8000/live"));
    TStreamActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    // A new action has no limit on its duration, so the field for it starts out disabled.
    EXPECT_TRUE(form.UnlimitedButton()->isChecked());
    EXPECT_FALSE(form.DurationEdit()->isEnabled());
    EXPECT_EQ(form.URLEdit()->text(), QStringLiteral("http://127.0.0.1:8000/live"));

    form.LimitedButton()->setChecked(true);
    EXPECT_TRUE(form.DurationEdit()->isEnabled());
    // Read as minutes and seconds, 1:30 is saved as 90 and comes back in the full form 00:01:30.
    form.DurationEdit()->setText(QStringLiteral("1:30"));
    form.Save(action.Get());
    EXPECT_DOUBLE_EQ(action->GetDuration(), 90);
    form.Load(action.Get());
    EXPECT_TRUE(form.LimitedButton()->isChecked());
    EXPECT_EQ(form.DurationEdit()->text(), QStringLiteral("00:01:30"));
    // Text that is no time is saved as 0; the earlier 90 is not kept.
    form.DurationEdit()->setText(QStringLiteral("soon"));
    form.Save(action.Get());
    EXPECT_DOUBLE_EQ(action->GetDuration(), 0);
}

TEST_F(ActionConfigFormsTest, TheDownloadFormHidesThePassword)
{
    const TRef<TDownloadFileAction> action = MakeInstanceObject<TDownloadFileAction>(&fInstance);
    action->SetPassword(QStringLiteral("secret"));
    TDownloadFileActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    // The echo mode hides the characters on screen only. text() still returns the real password,
    // which Save needs to write it back.
    EXPECT_EQ(form.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.PasswordEdit()->text(), QStringLiteral("secret"));
    EXPECT_EQ(form.DownloadTypeCombo()->count(), 2);
    form.URLEdit()->setText(QStringLiteral("https://example.org/feed.xml"));
    // The entries follow the enum, so its value can be used as the index.
    form.DownloadTypeCombo()->setCurrentIndex(dtAtom);
    form.Save(action.Get());
    EXPECT_EQ(action->GetURL(), QStringLiteral("https://example.org/feed.xml"));
    EXPECT_EQ(action->GetDownloadType(), dtAtom);
}

TEST_F(ActionConfigFormsTest, TheEmailFormEditsRecipientSubjectAndAMultiLineBody)
{
    const TRef<TSendEmailAction> action = MakeInstanceObject<TSendEmailAction>(&fInstance);
    // $TIME has to pass through the form as plain text, since loading and saving must not replace
    // it.
    action->SetSubject(QStringLiteral("On air at $TIME"));
    action->SetBody(QStringLiteral("first line\nsecond line"));
    // SupportsObject returns a rank, not a yes or no. The base form also fits this action, so the
    // special form must rank higher to be preferred.
    EXPECT_GT(TBaseConfigForm::SupportsObject(ClassOf<TSendEmailActionConfigForm>(), action.Get()),
              TBaseConfigForm::SupportsObject(ClassOf<TBaseActionConfigForm>(), action.Get()))
        << "the action opens this form, not the bare options";
    TSendEmailActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.Tabs()->tabText(0), QStringLiteral("E-mail"));
    EXPECT_TRUE(form.RecipientEdit()->text().isEmpty()) << "empty: the default recipient";
    EXPECT_EQ(form.SubjectEdit()->text(), QStringLiteral("On air at $TIME"));
    EXPECT_EQ(form.BodyEdit()->toPlainText(), QStringLiteral("first line\nsecond line"));

    form.RecipientEdit()->setText(QStringLiteral("studio@example.org"));
    // Three lines replace two, and the line breaks must come back as plain \n.
    form.BodyEdit()->setPlainText(QStringLiteral("one\ntwo\nthree"));
    form.Save(action.Get());
    EXPECT_EQ(action->GetRecipient(), QStringLiteral("studio@example.org"));
    EXPECT_EQ(action->GetSubject(), QStringLiteral("On air at $TIME"));
    EXPECT_EQ(action->GetBody(), QStringLiteral("one\ntwo\nthree"));
}

TEST_F(ActionConfigFormsTest, AnImporterThatIsGoneShowsAsAutomaticAndSavesEmpty)
{
    const TRef<TLoadPlaylistAction> action = MakeInstanceObject<TLoadPlaylistAction>(&fInstance);
    action->SetFilename(QStringLiteral("/data/show.kvp"));
    // No importer bears this name, so the combo has no entry for it and falls back to the first
    // one.
    action->SetFileFormat(QStringLiteral("NoSuchImporter"));
    action->SetFileImportTasks({fitTags, fitDuration});
    action->SetPlaylistOptions({PlaylistAction::paoCurrentHourOnly});
    TPlaylistActionConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(action.Get());
    EXPECT_EQ(form.FilenameEdit()->text(), QStringLiteral("/data/show.kvp"));
    EXPECT_EQ(form.FormatCombo()->currentIndex(), 0);
    EXPECT_EQ(form.FormatCombo()->itemText(0), QStringLiteral("(automatic)"));
    EXPECT_EQ(form.TaskList()->item(fitTags)->checkState(), Qt::Checked);
    EXPECT_EQ(form.TaskList()->item(fitKMD)->checkState(), Qt::Unchecked);
    // Row 0 is the option for the current hour only, the one set above.
    EXPECT_EQ(form.PlaylistOptionList()->item(0)->checkState(), Qt::Checked);
    form.TaskList()->item(fitKMD)->setCheckState(Qt::Checked);
    form.PlaylistOptionList()->item(0)->setCheckState(Qt::Unchecked);
    form.Save(action.Get());
    // Nobody touched the combo, yet the unknown name is not kept: saving the automatic entry
    // stores an empty format.
    EXPECT_EQ(action->GetFileFormat(), QString());
    // The newly ticked task joins the two that were loaded, so ticking one row must not disturb
    // the others.
    EXPECT_EQ(action->GetFileImportTasks(), (TFileImportTasks{fitKMD, fitTags, fitDuration}));
    EXPECT_TRUE(action->GetPlaylistOptions().IsEmpty());
}

} // namespace
