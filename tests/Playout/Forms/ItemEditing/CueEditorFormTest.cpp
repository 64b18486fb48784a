/*
 * Drives the graphical cue editor through its buttons, its methods and text commands, and checks
 * the item's cue points, the PFL control and the waveform display. Commands go through the remote
 * controller or arrive by TCP, and reach the editor the fixture has made. The editor gets its
 * player from a host callback when playback is first wanted, and the fixture keeps that control so
 * that tests can read its state and position. Configuration has to be written before MakeEditor,
 * since the tests make a new editor to see a change. The last test covers the dialog page that
 * embeds the editor.
 */
#include "GUI/ItemEditing/GraphicalCueEditorForm.h"

#include "DB/DBAccessIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PFLCommands.h"
#include "Foundation/Vocabularies.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/ItemEditing/CueEditorEditPlaylistItemPageForm.h"
#include "GUI/Waveform/CueMarkerTreeView.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"
#include "Playlist/Sources/AudioSourceIntf.h"

#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CueEditorFormTest : public ItemEditingTestBase
{
protected:
    void TearDown() override
    {
        // The editor goes first, because its callbacks use the fixture's members and it may still
        // be attached to the control. The base class cleans up last.
        fEditor.reset();
        fControl = nullptr;
        ItemEditingTestBase::TearDown();
    }

    // An editor whose host hands out a PFL control over the item, counting
    // how often it is asked.
    TGraphicalCueEditorForm& MakeEditor(IPlaylistItem* iItem)
    {
        // Any editor from an earlier call is destroyed here, so references to it become invalid.
        // The new one is built before the old one goes.
        fEditor = std::make_unique<TGraphicalCueEditorForm>(nullptr, nullptr, &fInstance);
        // Error messages are collected in a list, where the tests can compare them.
        fEditor->ShowError = [this](const QString& iMessage) { fErrors.append(iMessage); };
        fEditor->OnGetPFLSourceControl = [this] {
            ++fHostAsked;
            // The control is made on the first request and reused afterwards, even for a later
            // editor, until a test clears fControl. Without an item the result is null.
            if (!fControl && fEditor->GetItem())
                fControl = MakePFL(fEditor->GetItem());
            return fControl;
        };
        fEditor->resize(1000, 800);
        fEditor->SetItem(iItem);
        fEditor->show();
        return *fEditor;
    }

    // A command through the remote controller, as a console sends it.
    void Command(const QString& iText)
    {
        // Events the command has queued are processed before returning, so a test can check the
        // effect on the next line.
        fRemote->ExecuteCommand(iText);
        ProcessPending();
    }

    std::unique_ptr<TGraphicalCueEditorForm> fEditor;
    TRef<ISourceControl> fControl;
    // MakeEditor does not reset this count; it runs on for the whole test.
    int fHostAsked = 0;
    QStringList fErrors;
};

TEST_F(CueEditorFormTest, PFLCommandsSetNudgeAndClearCuePointsAtThePlayingPosition)
{
    // With two favourites configured, the favourites list has a row for CueIn that can be selected
    // below.
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("CueEditor"), QStringLiteral("FavoriteMarkers"),
                         QStringLiteral("CueIn,FadeOut"));
    const TRef<IPlaylistItem> item = MakeFileItem(30.0);
    TGraphicalCueEditorForm& editor = MakeEditor(item.Get());
    Command(QStringLiteral("PFL PLAY"));
    ASSERT_TRUE(fControl);
    EXPECT_EQ(fControl->GetState(), scsPlaying);
    PlayFor(12.5);
    EXPECT_NEAR(fControl->GetPosition(), 12.5, 0.02);

    Command(QStringLiteral("PFL CUEIN SET"));
    // The cue point must match the control's own position closely; the wider tolerance on the next
    // line allows for the playback time.
    EXPECT_NEAR(item->GetCuePosition(ptCueIn), fControl->GetPosition(), 1e-6);
    EXPECT_NEAR(item->GetCuePosition(ptCueIn), 12.5, 0.02);
    // Starts with a kind that is not expected, so a value left unchanged cannot pass as the
    // answer.
    TCuePositionType selected = ptAnchor;
    ASSERT_TRUE(editor.AllMarkersList()->GetSelectedPositionType(selected));
    EXPECT_EQ(selected, ptCueIn);
    ASSERT_TRUE(editor.FavoritesList()->GetSelectedPositionType(selected));
    EXPECT_EQ(selected, ptCueIn);

    // The rows below run in order on the same cue point: PLUS adds 0.01 s, MINUS takes it back,
    // the unknown or incomplete commands change nothing, and DELETE returns it to 0.
    const double cueIn = item->GetCuePosition(ptCueIn);
    const struct
    {
        const char* Command;
        double Expected;
    } rows[] = {
        {"PFL CUEIN PLUS", cueIn + 0.01},
        {"PFL CUEIN MINUS", cueIn},
        {"PFL CUEIN BOGUS", cueIn},
        {"PFL BOGUS SET", cueIn},
        {"PFL CUEIN", cueIn},
        {"PFLCUEIN SET", cueIn},
        {"PFL CUEIN DELETE", 0.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Command);
        Command(QString::fromLatin1(row.Command));
        EXPECT_NEAR(item->GetCuePosition(ptCueIn), row.Expected, 1e-9);
    }
    // A kind that matches with no action still selects it.
    Command(QStringLiteral("PFL FADEOUT"));
    ASSERT_TRUE(editor.AllMarkersList()->GetSelectedPositionType(selected));
    EXPECT_EQ(selected, ptFadeOut);
    // Commands that are not understood are ignored without an error message.
    EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
}

TEST_F(CueEditorFormTest, EveryCueKindIsNamedInCommandsByItsVocabularyKey)
{
    // The loop relies on the cue kinds being numbered from 0 without gaps, so a new kind is
    // covered as soon as the count includes it.
    for (int ordinal = 0; ordinal < cCuePositionCount; ++ordinal) {
        const auto kind = TCuePositionType(ordinal);
        SCOPED_TRACE(CuePositionTypeToStr(kind).toStdString());
        const TPFLCommand command = ParsePFLCommand(QStringLiteral("PFL %1 TEST").arg(CuePositionTypeToStr(kind)));
        EXPECT_EQ(int(command.Action), int(TPFLCommandAction::Test));
        EXPECT_EQ(command.Kind, kind);
    }
}

// A console's lines through the TCP remote, sent by socat.
TEST_F(CueEditorFormTest, CommandsFromATCPClientCueTheItem)
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is needed";
    // A fatal failure inside the helper returns from the helper only; this macro makes it end the
    // test too.
    ASSERT_NO_FATAL_FAILURE(StartTCPRemote());
    const auto send = [this](const QByteArray& iLines) { SendByTCP(iLines); };

    const TRef<IPlaylistItem> item = MakeFileItem(180.0, QStringLiteral("long.wav"));
    TGraphicalCueEditorForm& editor = MakeEditor(item.Get());
    send("PFL PLAY\n");
    // The lines arrive while events are processed, so the test has to wait for an effect. fControl
    // is null until PLAY has been handled, hence the check before its state is read.
    ASSERT_TRUE(ProcessUntil([&] { return fControl && fControl->GetState() == scsPlaying; }));
    PlayFor(12.5);
    send("PFL CUEIN SET\n");
    ASSERT_TRUE(ProcessUntil([&] { return item->GetCuePosition(ptCueIn) != 0.0; }));
    EXPECT_NEAR(item->GetCuePosition(ptCueIn), 12.5, 0.02);

    // The last line of each batch shows that the ones before it arrived.
    editor.Pause();
    const double paused = fControl->GetPosition();
    // The first two lines must change nothing. The third selects the fade-in marker, and waiting
    // for that selection proves that the first two were handled.
    send("PFL JUMP x\nPFL BOGUS SET\nPFL FADEIN\n");
    ASSERT_TRUE(ProcessUntil([&] {
        TCuePositionType selected = ptCueIn;
        return editor.AllMarkersList()->GetSelectedPositionType(selected) && selected == ptFadeIn;
    }));
    EXPECT_NEAR(fControl->GetPosition(), paused, 1e-6);
    EXPECT_EQ(fControl->GetState(), scsPaused);
    EXPECT_NEAR(item->GetCuePosition(ptCueIn), 12.5, 0.02);
    // -2000 ms moves the position back by 2 s and also starts the paused player, which is what the
    // wait looks for.
    send("PFL JUMP -2000\n");
    ASSERT_TRUE(ProcessUntil([&] { return fControl->GetState() == scsPlaying; }));
    EXPECT_NEAR(fControl->GetPosition(), paused - 2.0, 0.02);

    TWaveformDisplay* display = editor.WaveformDisplay();
    // Each step doubles the zoom, 1 to 2 to 4, so that a full zoom out can be told from a single
    // step.
    display->ZoomIn(-1);
    display->ZoomIn(-1);
    ASSERT_EQ(display->ZoomLevel(), 4);
    send("CUEEDITOR ZOOM OUT FULL\n");
    ASSERT_TRUE(ProcessUntil([&] { return display->ZoomLevel() != 4; }));
    EXPECT_EQ(display->ZoomLevel(), 1);
}

TEST_F(CueEditorFormTest, PFLJumpMovesByMillisecondsAndPlaysAndIgnoresWhatIsNoNumber)
{
    const TRef<IPlaylistItem> item = MakeFileItem(30.0);
    TGraphicalCueEditorForm& editor = MakeEditor(item.Get());
    // Play obtains the control from the host, which is what sets fControl for the lines below.
    editor.Play();
    PlayFor(5.0);
    editor.Pause();
    ASSERT_EQ(fControl->GetState(), scsPaused);
    const double before = fControl->GetPosition();

    // No number, an empty argument, a lone minus sign, a fraction and trailing text are all
    // refused. The state is checked as well, because an accepted jump would start playback.
    for (const char* ignored : {"PFL JUMP x", "PFL JUMP ", "PFL JUMP -", "PFL JUMP 1.5", "PFL JUMP 2000 x"}) {
        SCOPED_TRACE(ignored);
        Command(QString::fromLatin1(ignored));
        EXPECT_NEAR(fControl->GetPosition(), before, 1e-6);
        EXPECT_EQ(fControl->GetState(), scsPaused);
    }
    Command(QStringLiteral("PFL JUMP -2000"));
    EXPECT_NEAR(fControl->GetPosition(), before - 2.0, 0.02);
    EXPECT_EQ(fControl->GetState(), scsPlaying);
    // Jumps are relative to the current position: from about 5 s, -2000 leads to 3 s and +1500
    // from there to 4.5 s, which is before - 0.5.
    Command(QStringLiteral("PFL JUMP 1500"));
    EXPECT_NEAR(fControl->GetPosition(), before - 0.5, 0.02);

    Command(QStringLiteral("PFL PLAY/PAUSE"));
    EXPECT_EQ(fControl->GetState(), scsPaused);
    Command(QStringLiteral("PFL PLAY/PAUSE"));
    EXPECT_EQ(fControl->GetState(), scsPlaying);
    // This goes back to the start of the item.
    Command(QStringLiteral("PFL 0"));
    EXPECT_NEAR(fControl->GetPosition(), 0.0, 0.02);
}

// A point chosen before the first play is where playback starts: whether a
// control was attached is decided before one is obtained.
TEST_F(CueEditorFormTest, APositionChosenBeforeTheFirstPlayIsWherePlaybackStarts)
{
    const TRef<IPlaylistItem> item = MakeFileItem(30.0);
    TGraphicalCueEditorForm& editor = MakeEditor(item.Get());
    // No control is attached yet, so the editor has to remember the position itself and apply it
    // when Play obtains one.
    editor.SetCurrentPosition(7.25);
    EXPECT_DOUBLE_EQ(editor.GetCurrentPosition(), 7.25);
    editor.Play();
    ASSERT_TRUE(fControl);
    EXPECT_NEAR(fControl->GetPosition(), 7.25, 0.02);
    EXPECT_EQ(fControl->GetState(), scsPlaying);
    // Once attached, Play continues from where the control is.
    PlayFor(1.0);
    editor.Pause();
    editor.Play();
    // 7.25 s plus 1 s of playing gives 8.25 s; jumping back to the remembered position would give
    // 7.25 again.
    EXPECT_NEAR(fControl->GetPosition(), 8.25, 0.05);
}

TEST_F(CueEditorFormTest, PlaybackAsksTheHostAndFailsClearlyWithoutOne)
{
    // "PFL PLAY" with no item still asks the host.
    TGraphicalCueEditorForm& editor = MakeEditor(nullptr);
    // The callback is called and counted, but returns null because the editor has no item.
    Command(QStringLiteral("PFL PLAY"));
    EXPECT_EQ(fHostAsked, 1);
    // This host has nothing to hand out without an item.
    EXPECT_EQ(fErrors, QStringList{QStringLiteral("Unable to get PFL source control")});
    fErrors.clear();

    // Now there is an item but no callback. A direct call to Play throws, while the same failure
    // during a command ends up in ShowError.
    editor.OnGetPFLSourceControl = nullptr;
    editor.SetItem(MakeFileItem(5.0).Get());
    try {
        editor.Play();
        // Reached only if Play returns normally, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Unable to get PFL source control"));
    }
    // This command needs a control too, so it reports the same message as playing does.
    Command(QStringLiteral("PFL END MON"));
    EXPECT_EQ(fErrors, QStringList{QStringLiteral("Unable to get PFL source control")});
}

TEST_F(CueEditorFormTest, ButtonsShowThePlayerStateAndLoopModeReachesTheControl)
{
    const TRef<IPlaylistItem> item = MakeFileItem(30.0);
    TGraphicalCueEditorForm& editor = MakeEditor(item.Get());
    EXPECT_TRUE(TBaseCueEditorForm::IsDrawnActive(editor.PauseButton())) << "no control: paused";
    EXPECT_FALSE(TBaseCueEditorForm::IsDrawnActive(editor.PlayButton()));
    // Drawn active and enabled are separate: with no control the pause button looks pressed but
    // cannot be clicked.
    EXPECT_FALSE(editor.PauseButton()->isEnabled());
    EXPECT_TRUE(editor.PlayButton()->isEnabled());

    editor.PlayButton()->click();
    // The drawing follows the player's state through event processing, so the test waits for it
    // here.
    ASSERT_TRUE(ProcessUntil([&] { return TBaseCueEditorForm::IsDrawnActive(editor.PlayButton()); }));
    EXPECT_FALSE(TBaseCueEditorForm::IsDrawnActive(editor.PauseButton()));
    EXPECT_TRUE(editor.PauseButton()->isEnabled());

    editor.LoopButton()->click();
    EXPECT_TRUE(editor.LoopMode());
    // The loop option must reach the control that is already playing, not just the next one.
    EXPECT_TRUE(fControl->GetOptions().Contains(scoLoop));
    EXPECT_TRUE(TBaseCueEditorForm::IsDrawnActive(editor.LoopButton()));
    editor.LoopButton()->click();
    EXPECT_FALSE(fControl->GetOptions().Contains(scoLoop));

    // The space key toggles, so it pauses the running player.
    editor.KeyPressed(u' ');
    ASSERT_TRUE(ProcessUntil([&] { return TBaseCueEditorForm::IsDrawnActive(editor.PauseButton()); }));
    EXPECT_EQ(fControl->GetState(), scsPaused);

    // In the 30 s item, 12.5 s elapsed leaves 30 - 12.5 = 17.5 s.
    editor.SetCurrentPosition(12.5);
    EXPECT_EQ(editor.ElapsedButton()->GetDynamicCaption(), QStringLiteral("00:00:12.500"));
    EXPECT_EQ(editor.RemainButton()->GetDynamicCaption(), QStringLiteral("00:00:17.500"));
    editor.SetItem(nullptr);
    // Refreshes the captions at once; with no item both times have nothing to show.
    editor.UpdateTimeDisplay();
    EXPECT_TRUE(editor.ElapsedButton()->GetDynamicCaption().isEmpty());
    EXPECT_FALSE(editor.PlayButton()->isEnabled());
    EXPECT_EQ(editor.GetSourceControl(), nullptr) << "a new item drops the control";
}

TEST_F(CueEditorFormTest, TheFavoritesTabAndTheExportButtonsFollowConfigurationAndItem)
{
    {
        // The inner block ends the life of this reference before the next MakeEditor destroys the
        // editor behind it.
        TGraphicalCueEditorForm& editor = MakeEditor(nullptr);
        QTabWidget* tabs = editor.PageControl();
        EXPECT_FALSE(tabs->isTabVisible(0)) << "no favourites";
        EXPECT_EQ(tabs->tabText(1), QStringLiteral("Markers"));
        EXPECT_EQ(tabs->currentIndex(), 1);
        EXPECT_TRUE(editor.FavoriteMarkers().IsEmpty());
    }
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("CueEditor"), QStringLiteral("FavoriteMarkers"),
                         QStringLiteral("All"));
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("CueEditor"), QStringLiteral("Stutter"), true);
    TGraphicalCueEditorForm& editor = MakeEditor(nullptr);
    EXPECT_TRUE(editor.PageControl()->isTabVisible(0));
    // Once the favourites tab is visible, the second tab is called All instead of Markers.
    EXPECT_EQ(editor.PageControl()->tabText(1), QStringLiteral("All"));
    // One bit per cue kind: shifting 1 by the count and subtracting 1 sets all bits below it, for
    // instance 3 kinds give binary 111.
    EXPECT_EQ(editor.FavoriteMarkers().Mask(), (1u << cCuePositionCount) - 1);
    EXPECT_TRUE(editor.Options().Contains(ceoStutter));

    // A real file is generated, so the first row differs from the others in being a local file.
    const QString local = MakeTone(QStringLiteral("local.wav"), 1.0, 440, -6);
    const struct
    {
        const char* Name;
        TRef<IPlaylistItem> Item;
        bool FileExports;
    } rows[] = {
        {"a local file", MakeNamedFileItem(local, 1.0), true},
        {"a file on a web server", MakeNamedFileItem(QStringLiteral("http://127.0.0.1:1/a.mp3"), 1.0), false},
        {"a file in memory", MakeNamedFileItem(QStringLiteral("ram:VoiceTrack-1.wav"), 1.0), false},
        {"a database server's file", MakeNamedFileItem(QStringLiteral("dbserver:1/a.mp3"), 1.0), false},
        {"an item that is no file", TRef<IPlaylistItem>(fFactory->CreateSilencePlaylistItem()), false},
        {"no item", {}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // The same editor takes each row in turn, so the buttons must also be switched off again
        // after the local file, and cope with a null item at the end.
        editor.SetItem(row.Item.Get());
        EXPECT_EQ(editor.ExportTagButton()->isEnabled(), row.FileExports);
        EXPECT_EQ(editor.ExportKMDButton()->isEnabled(), row.FileExports);
        EXPECT_FALSE(editor.ExportDatabaseButton()->isEnabled()) << "from no database";
    }
    editor.SetItem(rows[0].Item.Get());
    // The base caption is still empty, so the title begins with the separator.
    EXPECT_EQ(editor.windowTitle(), QStringLiteral(" - Tone - Sox"));
    editor.SetBaseCaption(QStringLiteral("Cue Editor"));
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Cue Editor - Tone - Sox"));
}

TEST_F(CueEditorFormTest, ZoomCommandsAndTheCueListsZoomButton)
{
    const TRef<IPlaylistItem> item = MakeFileItem(180.0, QStringLiteral("long.wav"));
    // The cue-out lies well away from both ends, so the zoomed window can be centred on it.
    item->SetCuePosition(ptCueOut, 170.0);
    TGraphicalCueEditorForm& editor = MakeEditor(item.Get());
    TWaveformDisplay* display = editor.WaveformDisplay();
    // The zoom is checked in pixels, so the display needs its width from the layout first.
    ASSERT_TRUE(ProcessUntil([&] { return display->width() > 100; }));

    editor.AllMarkersList()->SelectPositionType(ptCueOut);
    editor.AllMarkersList()->ExecuteButton(btZoom, Qt::NoModifier);
    // The button shows a window of 4 s, hence level 45 for 180 s.
    EXPECT_EQ(display->ZoomLevel(), 45) << "180 s / 4 s";
    // The window is centred on the marker, so its left edge is at 170 - 2 = 168 s. The tolerance
    // is two pixels: with a width of 800, one pixel is 4 / 800 = 0.005 s.
    EXPECT_NEAR(display->XToTime(0), 168.0, 180.0 / (45.0 * display->WaveformRect().width()) * 2);

    Command(QStringLiteral("CUEEDITOR ZOOM OUT FULL"));
    EXPECT_EQ(display->ZoomLevel(), 1);
    Command(QStringLiteral("CUEEDITOR ZOOM IN"));
    Command(QStringLiteral("CUEEDITOR ZOOM IN"));
    Command(QStringLiteral("CUEEDITOR ZOOM IN"));
    // Three doublings from level 1 give 8.
    EXPECT_EQ(display->ZoomLevel(), 8);
    Command(QStringLiteral("CUEEDITOR ZOOM OUT"));
    EXPECT_EQ(display->ZoomLevel(), 4);
    Command(QStringLiteral("CUEEDITOR ZOOM OUT FULL"));
    EXPECT_EQ(display->ZoomLevel(), 1) << "full, not one more step";
    // Without a direction the command changes nothing.
    Command(QStringLiteral("CUEEDITOR ZOOM"));
    EXPECT_EQ(display->ZoomLevel(), 1);
}

TEST_F(CueEditorFormTest, WaveformOptionsInTheCueEditorSectionOverrideTheDefaults)
{
    {
        TGraphicalCueEditorForm& editor = MakeEditor(nullptr);
        EXPECT_EQ(editor.WaveformDisplay()->GetOptions().Mask(), TGraphicalCueEditorForm::cDefaultOptionMask);
    }
    const TWaveformOptions defaults = TWaveformOptions::FromMask(TGraphicalCueEditorForm::cDefaultOptionMask);
    // The two options must start out the opposite of what is configured below, or the overrides
    // would have no visible effect.
    ASSERT_FALSE(defaults.Contains(woLiveUpdate));
    ASSERT_TRUE(defaults.Contains(woCurrentPositionLine));
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("CueEditor"), QStringLiteral("WaveformLiveUpdate"), true);
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("CueEditor"),
                        QStringLiteral("WaveformCurrentPositionLine"), false);
    TGraphicalCueEditorForm& editor = MakeEditor(nullptr);
    TWaveformOptions expected = defaults;
    expected.Include(woLiveUpdate);
    expected.Exclude(woCurrentPositionLine);
    // Comparing the whole mask also shows that the options not configured keep their defaults.
    EXPECT_EQ(editor.WaveformDisplay()->GetOptions().Mask(), expected.Mask());
}

TEST_F(CueEditorFormTest, StutterModeCuesTheSourceOnlyWhenSet)
{
    const TRef<IPlaylistItem> item = MakeFileItem(30.0);
    for (const bool stutter : {false, true}) {
        SCOPED_TRACE(stutter);
        fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("CueEditor"), QStringLiteral("Stutter"), stutter);
        // The new editor needs a new control; otherwise the callback would hand out the one from
        // the previous round.
        fControl = nullptr;
        TGraphicalCueEditorForm& editor = MakeEditor(item.Get());
        editor.Play();
        editor.Pause();
        // Held separately, because the check below reads the source's own position, not the
        // control's.
        const TRef<IAudioSource> source = fControl->GetSource();
        item->SetCuePosition(ptCueIn, 4.0);
        editor.AllMarkersList()->SelectPositionType(ptCueIn);
        editor.AllMarkersList()->ExecuteButton(btPlus, Qt::ControlModifier);
        // With Ctrl the plus button moves by a whole second, 4 to 5, where the plain PLUS command
        // moves by 0.01.
        EXPECT_DOUBLE_EQ(item->GetCuePosition(ptCueIn), 5.0);
        // In cue mode the paused source plays its snippet.
        PlayFor(0.3);
        // One comparison covers both rounds: with stutter the source has moved to the new cue-in
        // and lies between 5.0 and 5.5 s, without it the source must be outside that range.
        EXPECT_EQ(source->GetPosition() > 5.0 - 1e-6 && source->GetPosition() < 5.5, stutter)
            << source->GetPosition();
    }
}

TEST_F(CueEditorFormTest, ThePageIsForCueableItemsAndAsksTheDialogForItsPlayer)
{
    TCueEditorEditPlaylistItemPageForm page(nullptr, nullptr, &fInstance);
    const TRef<IPlaylistItem> file = MakeFileItem(10.0);
    EXPECT_TRUE(page.SupportsItem({file, file, {}}));
    // A command item has no cue points to edit, and an empty selection has no item at all.
    EXPECT_FALSE(page.SupportsItem({MakeCommandItem(), {}, {}}));
    EXPECT_FALSE(page.SupportsItem({}));

    page.LoadItem({file, file, {}});
    EXPECT_EQ(page.CueEditor()->GetItem(), file.Get());
    // The page installs its own callback in the editor, so the message names the page's missing
    // handler, not the editor's missing control.
    try {
        page.CueEditor()->Play();
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("WantSourceControl not set"));
    }
    int asked = 0;
    page.SetOnWantSourceControl([&] {
        ++asked;
        // The handler returns nothing; it must pass the control to the page, which shares it with
        // the editor.
        page.SetSourceControl(MakePFL(file.Get()).Get());
    });
    page.KeyPressReceived(u' ');
    EXPECT_EQ(asked, 1);
    ASSERT_NE(page.SourceControl(), nullptr);
    EXPECT_EQ(page.CueEditor()->GetSourceControl(), page.SourceControl());
    EXPECT_EQ(page.SourceControl()->GetState(), scsPlaying);
    // The second key press uses the control already attached: it pauses, and the handler is not
    // asked again.
    page.KeyPressReceived(u' ');
    EXPECT_EQ(page.SourceControl()->GetState(), scsPaused);
    EXPECT_EQ(asked, 1);

    // Releasing the item must drop the control as well, so no player is left behind for an item
    // the page no longer shows.
    page.ReleaseItem();
    EXPECT_EQ(page.CueEditor()->GetItem(), nullptr);
    EXPECT_EQ(page.SourceControl(), nullptr);
}

} // namespace
