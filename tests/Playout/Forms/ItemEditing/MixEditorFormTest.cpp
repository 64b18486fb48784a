/*
 * Drives the mix editor form through toolbar clicks, text commands and drag events, then reads the
 * results from the playlist items themselves. The fixture supplies a form and two audio items. A
 * test changes an item directly and then fires the waveform editor's OnAfterOperation callback,
 * which makes the form record an undo step. Undo, redo and cancel write earlier values back into
 * those same objects, so fA and fB show the outcome. The last two tests go through the hooks that
 * the module installs, instead of the fixture's form.
 */
#include "Playout/Forms/ItemEditing/MixEditorForm.h"
#include "GUI/ScreenObjects/MixEditorToolWindow.h"

#include "Foundation/Exceptions.h"
#include "GUI/Tools/ListDragDrop.h"
#include "Playlist/Containers/MultiTrackContainerPlaylistItem.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "GUI/MainWindow/MainForm.h"
#include "Playout/Forms/ItemEditing/ContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/ItemEditingModule.h"
#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shares one form and two items per test. Undo and cancel are judged against the values that SetUp
// leaves: start-next 15.0 on fA, and no padding or envelope points on fB.
class MixEditorFormTest : public ItemEditingTestBase
{
protected:
    void SetUp() override
    {
        ItemEditingTestBase::SetUp();
        fA = MakeFileItem(20.0, QStringLiteral("a.wav"));
        fB = MakeFileItem(20.0, QStringLiteral("b.wav"));
        fA->SetCuePosition(ptStartNext, 15.0);
        fForm = std::make_unique<TMixEditorForm>(nullptr, nullptr, &fInstance);
        // Replaces the confirmation prompt, so no dialog waits for a user. Each question is
        // recorded for later checks, and fAnswer decides the reply at the time of asking.
        fForm->Confirm = [this](const QString& iText) {
            fQuestions.append(iText);
            return fAnswer;
        };
        fForm->resize(1000, 500);
    }
    void TearDown() override
    {
        // The form may still hold a playlist that refers to both items, so it goes first.
        // Otherwise clearing fA and fB would not release them.
        fForm.reset();
        // The items go before the bed's message dispatchers.
        fA = nullptr;
        fB = nullptr;
        ItemEditingTestBase::TearDown();
    }

    TRef<IPlaylist> List(const QList<TRef<IPlaylistItem>>& iItems)
    {
        const TRef<IPlaylist> list = fFactory->CreatePlaylist();
        for (const TRef<IPlaylistItem>& item : iItems)
            list->Add(item.Get());
        return list;
    }
    // Opens the two items and shows the form.
    void Open()
    {
        // The temporary list may go out of scope after the call, because the form builds its own
        // list around the same item objects.
        fForm->SetPlaylist(List({fA, fB}).Get());
        fForm->show();
        ProcessPending();
    }
    // An edit as the editor commits one.
    void Edit(const std::function<void()>& iChange)
    {
        // The change comes first and the callback second. The callback carries no old values, so
        // undo depends on the state the form captured before the change. One call makes one undo
        // step, however many properties iChange touches.
        iChange();
        fForm->WaveformEditor()->OnAfterOperation(fForm->WaveformEditor());
    }
    void Command(const QString& iText)
    {
        // Runs the command through the remote interface, not by calling the form, so the routing
        // to the open form is tested too. Pending events are processed before the caller checks
        // results.
        fRemote->ExecuteCommand(iText);
        ProcessPending();
    }

    std::unique_ptr<TMixEditorForm> fForm;
    TRef<IPlaylistItem> fA;
    TRef<IPlaylistItem> fB;
    QStringList fQuestions;
    bool fAnswer = true;
};

TEST_F(MixEditorFormTest, CommandItemsAreLeftOutAndEntriesThatCannotBeCuedFail)
{
    // The command item sits in the middle so that leaving it out must move fB from index 2 to
    // index 1.
    const TRef<IPlaylist> given = List({fA, MakeCommandItem(), fB});
    fForm->SetPlaylist(given.Get());
    ASSERT_EQ(fForm->GetPlaylist()->GetCount(), 2);
    // The same objects, not copies.
    EXPECT_EQ(fForm->GetPlaylist()->GetItem(0).Get(), fA.Get());
    EXPECT_EQ(fForm->GetPlaylist()->GetItem(1).Get(), fB.Get());
    EXPECT_EQ(fForm->WaveformEditor()->Info().size(), 2u);
    // Filtering must not touch the caller's list, which still has its three entries.
    EXPECT_EQ(given->GetCount(), 3);

    // A multi-playlist is taken as it is: an entry that cannot be cued stops it.
    TMixEditorForm other(nullptr, nullptr, &fInstance);
    // The mode has to be set before a playlist is loaded; changing it with one loaded throws
    // EAssertionFailed.
    other.SetMode(wemMultiPlaylist);
    const TRef<IMultiPlaylist> multi = fFactory->CreateMultiPlaylist();
    multi->Add(fA.Get());
    const TRef<IPlaylistItem> command = MakeCommandItem();
    command->SetTitle(QStringLiteral("Switch"));
    multi->Add(command.Get());
    try {
        other.SetPlaylist(multi.Get());
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Cannot handle item Switch"));
    }
    // The failure is all or nothing: fA came before the bad entry and could be cued, yet neither
    // the playlist nor a waveform row remains.
    EXPECT_FALSE(other.GetPlaylist());
    EXPECT_TRUE(other.WaveformEditor()->Info().empty());
}

TEST_F(MixEditorFormTest, UndoRedoAndANewEditEmptyingRedo)
{
    Open();
    EXPECT_FALSE(fForm->Toolbar().GetButton(tbUndo)->isEnabled());
    // Start-next goes 15.0, 14.0, 12.0. One undo must therefore give 14.0, a redo 12.0 again, and
    // two more undos the original 15.0 with both steps waiting in redo.
    Edit([this] { fA->SetCuePosition(ptStartNext, 14.0); });
    Edit([this] { fA->SetCuePosition(ptStartNext, 12.0); });
    EXPECT_EQ(fForm->UndoCount(), 2);
    EXPECT_TRUE(fForm->Toolbar().GetButton(tbUndo)->isEnabled());

    fForm->ToolbarButtonClick(nullptr, tbUndo, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), 14.0);
    EXPECT_EQ(fForm->GetPlaylist()->GetItem(0).Get(), fA.Get()) << "the items keep their identity";
    EXPECT_TRUE(fForm->Toolbar().GetButton(tbRedo)->isEnabled());
    fForm->ToolbarButtonClick(nullptr, tbRedo, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), 12.0);
    fForm->ToolbarButtonClick(nullptr, tbUndo, Qt::NoModifier);
    fForm->ToolbarButtonClick(nullptr, tbUndo, Qt::NoModifier);
    EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), 15.0);
    EXPECT_EQ(fForm->UndoCount(), 0);
    EXPECT_EQ(fForm->RedoCount(), 2);

    // A new edit after undoing starts another branch, so the two waiting redo steps are dropped,
    // even though this edit concerns the other item.
    Edit([this] { fB->SetPadding(1.0); });
    EXPECT_EQ(fForm->RedoCount(), 0);
    EXPECT_FALSE(fForm->Toolbar().GetButton(tbRedo)->isEnabled());
    // The commands reach the open form.
    Command(QStringLiteral("MIXEDITOR UNDO"));
    EXPECT_DOUBLE_EQ(fB->GetPadding(), 0.0);
    Command(QStringLiteral("MIXEDITOR REDO"));
    EXPECT_DOUBLE_EQ(fB->GetPadding(), 1.0);
}

TEST_F(MixEditorFormTest, CancelAsksAndRestoresEveryItem)
{
    // Added before opening, so this point belongs to the state that Cancel must bring back.
    fA->GetVolumeEnvelope()->AddPoint(2.0, -3.0, QString());
    Open();
    // Touches cue positions, padding and both envelopes in one step, so the restore has to cover
    // every kind of value and both directions: a removed point returns and an added one
    // disappears.
    Edit([this] {
        fA->SetCuePosition(ptStartNext, 10.0);
        fA->SetCuePosition(ptCueIn, 1.0);
        fB->SetPadding(2.5);
        fA->GetVolumeEnvelope()->Clear();
        fB->GetVolumeEnvelope()->AddPoint(1.0, -6.0, QStringLiteral("x"));
    });
    // Answering no must leave the form open and the edits in place.
    fAnswer = false;
    fForm->ToolbarButtonClick(nullptr, tbCancel, Qt::NoModifier);
    EXPECT_EQ(fQuestions, QStringList{QStringLiteral("Discard all changes?")});
    EXPECT_TRUE(fForm->isVisible());
    EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), 10.0);

    fAnswer = true;
    Command(QStringLiteral("MIXEDITOR CANCEL"));
    EXPECT_FALSE(fForm->isVisible());
    EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), 15.0);
    EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptCueIn), 0.0);
    EXPECT_DOUBLE_EQ(fB->GetPadding(), 0.0);
    ASSERT_EQ(fA->GetVolumeEnvelope()->GetCount(), 1);
    EXPECT_DOUBLE_EQ(fA->GetVolumeEnvelope()->GetPosition(0), 2.0);
    EXPECT_EQ(fB->GetVolumeEnvelope()->GetCount(), 0);
    EXPECT_EQ(fForm->result(), int(QDialog::Rejected));

    // Closed, the form lets its items go and can be reused in another mode.
    EXPECT_FALSE(fForm->GetPlaylist());
    EXPECT_NO_THROW(fForm->SetMode(wemPlaylistExpanded));
    EXPECT_EQ(fForm->WaveformEditor()->GetMode(), wemPlaylistExpanded);
    fForm->SetPlaylist(List({fA, fB}).Get());
    // The mode change that succeeded on the closed form is refused now that a playlist is loaded
    // again.
    EXPECT_THROW(fForm->SetMode(wemPlaylist), EAssertionFailed);
}

TEST_F(MixEditorFormTest, OKMarksItemsCustomizedOnlyAfterAnEdit)
{
    struct TCase
    {
        const char* Name;
        bool Flag;
        bool EditMade;
        bool Customized;
    };
    const TCase cases[] = {
        {"flag, no edit", true, false, false},
        {"flag and an edit", true, true, true},
        {"an edit without the flag", false, true, false},
    };
    // All passes reuse the same form, so each starts by clearing the flags and ends by resetting
    // the cue position.
    for (const TCase& c : cases) {
        fA->SetCustomized(false);
        fB->SetCustomized(false);
        fForm->SetSetCustomizedFlag(c.Flag);
        Open();
        if (c.EditMade)
            Edit([this] { fA->SetCuePosition(ptStartNext, 11.0); });
        Command(QStringLiteral("MIXEDITOR CLOSE"));
        EXPECT_FALSE(fForm->isVisible()) << c.Name;
        EXPECT_EQ(fForm->result(), int(QDialog::Accepted)) << c.Name;
        EXPECT_EQ(fA->GetCustomized(), c.Customized) << c.Name;
        // fB is never edited, yet it follows fA: an edit anywhere marks the whole list.
        EXPECT_EQ(fB->GetCustomized(), c.Customized) << c.Name;
        // OK keeps the edits.
        EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), c.EditMade ? 11.0 : 15.0) << c.Name;
        // OK keeps 11.0 on the item. Without this reset the third pass would set 11.0 over 11.0
        // and no longer make a real change.
        fA->SetCuePosition(ptStartNext, 15.0);
    }
}

TEST_F(MixEditorFormTest, NextBuildsThePreviewAndPlaysThreeSecondsBeforeTheTransition)
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is needed";
    // A fatal assertion inside the helper only returns from the helper, so this wrapper is needed
    // to stop the test as well.
    ASSERT_NO_FATAL_FAILURE(StartTCPRemote());
    Open();
    EXPECT_FALSE(fForm->SourceControl());
    // A hidden form does not answer.
    fForm->hide();
    SendByTCP("MIXEDITOR NEXT\n");
    ProcessPending();
    EXPECT_FALSE(fForm->SourceControl());
    fForm->show();
    SendByTCP("MIXEDITOR NEXT\n");
    // The command arrives over a socket, so the test waits for the preview to appear instead of
    // checking at once.
    ASSERT_TRUE(ProcessUntil([this] { return fForm->SourceControl() != nullptr; }));
    EXPECT_TRUE(fRoutingIDs.contains(QStringLiteral("MixEditor")));
    EXPECT_EQ(fForm->SourceControl()->GetState(), scsPlaying);
    // B starts at A's start-next, 15 s into the preview.
    EXPECT_NEAR(fForm->SourceControl()->GetPosition(), 12.0, 0.05);
    // One second on from 12.0 gives 13.0; the wider tolerance allows for timing during real
    // playback.
    PlayFor(1.0);
    EXPECT_NEAR(fForm->SourceControl()->GetPosition(), 13.0, 0.1);

    SendByTCP("MIXEDITOR PAUSE\n");
    ASSERT_TRUE(ProcessUntil([this] { return fForm->SourceControl()->GetState() == scsPaused; }));
    // From about 13 s the jump goes to the start of the first item, not to the transition at 15 s,
    // and it also resumes the paused preview.
    fForm->ToolbarButtonClick(nullptr, tbJumpPrevious, Qt::NoModifier);
    EXPECT_NEAR(fForm->SourceControl()->GetPosition(), 0.0, 0.05);
    EXPECT_EQ(fForm->SourceControl()->GetState(), scsPlaying);
    // An undo rebuilds the preview at the same place.
    Edit([this] { fA->SetCuePosition(ptStartNext, 10.0); });
    fForm->ToolbarButtonClick(nullptr, tbUndo, Qt::NoModifier);
    ASSERT_TRUE(fForm->SourceControl());
    EXPECT_EQ(fForm->SourceControl()->GetState(), scsPlaying);
    // Hiding stops the preview.
    fForm->hide();
    EXPECT_FALSE(fForm->SourceControl());
}

TEST_F(MixEditorFormTest, CueButtonsShowTheSelectedItemAndADroppedButtonSetsItsKind)
{
    // 4.5 s is displayed as 00:00:04, so the caption drops the fraction and does not round up.
    fB->SetCuePosition(ptRamp1, 4.5);
    fB->SetCuePosition(ptCueOut, -2.0);
    Open();
    TALGraphicCueButton* ramp = fForm->CueButton(ptRamp1);
    EXPECT_FALSE(ramp->isEnabled());
    EXPECT_EQ(ramp->toolTip(), QStringLiteral("No item selected"));
    // Selects fB, the second row. The buttons stay disabled until some item is selected.
    fForm->WaveformEditor()->SetItemIndex(1);
    EXPECT_TRUE(ramp->isEnabled());
    EXPECT_EQ(ramp->text(), QStringLiteral("00:00:04"));
    // A kind that already has a position cannot be dragged in again; only unset kinds can.
    EXPECT_FALSE(ramp->IsDraggable());
    // Stored from the end: shown as not set.
    TALGraphicCueButton* cueOut = fForm->CueButton(ptCueOut);
    EXPECT_EQ(cueOut->text(), TEnum<TCuePositionType>::ToCaption(ptCueOut));
    EXPECT_EQ(cueOut->toolTip(), TEnum<TCuePositionType>::ToCaption(ptCueOut) + QStringLiteral(": drag to set"));
    EXPECT_TRUE(cueOut->IsDraggable());

    // The grab below paints the editor before its geometry is read, so the row rectangle and the
    // time scale come from a finished paint.
    TMultiWaveformEditor* editor = fForm->WaveformEditor();
    (void)editor->grab();
    const TWaveformInfo& row = *editor->Info().at(1);
    // PlaybackOffset places the item on the editor's shared time axis, so adding 6.0 aims at 6 s
    // within fB itself.
    const QPoint at(editor->TimeToX(row.PlaybackOffset + 6.0), row.DrawRect.top() + 30);
    TALGraphicCueButton* hook = fForm->CueButton(ptHookIn);
    QMimeData data;
    // Imitates a drag from the button by packing its token in the drag format; no mouse movement
    // is needed.
    data.setData(DragSourceFormat(), DragSourceBlock(hook->DragToken()));
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor, &drop);
    // The time passed through a whole pixel on its way to the drop, hence the tolerance of 0.1 s.
    EXPECT_NEAR(fB->GetCuePosition(ptHookIn), 6.0, 0.1);
    // The drop records its own undo step, without the fixture's Edit helper.
    EXPECT_EQ(fForm->UndoCount(), 1);
    ProcessPending();
    EXPECT_FALSE(hook->IsDraggable());
}

TEST_F(MixEditorFormTest, EmbeddedModeHidesOKAndCancel)
{
    fForm->show();
    fForm->SetEmbeddedMode(true);
    EXPECT_FALSE(fForm->Toolbar().IsVisible(tbOK));
    EXPECT_FALSE(fForm->Toolbar().IsVisible(tbCancel));
    fForm->SetEmbeddedMode(false);
    EXPECT_TRUE(fForm->Toolbar().IsVisible(tbOK));
    EXPECT_TRUE(fForm->Toolbar().IsVisible(tbCancel));
    // Without items only the times show, and Cancel asks nothing.
    EXPECT_FALSE(fForm->Toolbar().GetButton(tbPlay)->isEnabled());
    // With nothing loaded the total is unknown and shows dashes, while the elapsed time is a real
    // zero.
    fForm->UpdateTimes();
    EXPECT_EQ(fForm->Toolbar().GetButton(tbTotal)->GetDynamicCaption(), QStringLiteral("--:--:--.---"));
    EXPECT_EQ(fForm->Toolbar().GetButton(tbElapsed)->GetDynamicCaption(), QStringLiteral("00:00:00.000"));
    fForm->ToolbarButtonClick(nullptr, tbCancel, Qt::NoModifier);
    EXPECT_TRUE(fQuestions.isEmpty());
}

TEST_F(MixEditorFormTest, TheModuleOpensTheSharedWindowForContainerPagesAndThePlayoutWindow)
{
    const TRef<TItemEditingModule> module = MakeInstanceObject<TItemEditingModule>(&fInstance);
    module->Initialize();
    ASSERT_TRUE(bool(MixEditorRunner()));
    EXPECT_TRUE(bool(MainFormWindowOpener(mfwMixEditor)));
    const TRef<IPlaylist> items = List({fA, MakeCommandItem(), fB});
    // Starts at -1 so that finding no visible form differs from finding one without a playlist,
    // which gives 0.
    int shown = -1;
    // Queued before the runner is called, because the runner returns only after its window closes.
    // The timer fires in the event loop running meanwhile, edits the first item and closes the
    // window. The fixture's own form is also a top-level widget, but it is hidden and so passed
    // over.
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* form = dynamic_cast<TMixEditorForm*>(window); form && form->isVisible()) {
                shown = form->GetPlaylist() ? form->GetPlaylist()->GetCount() : 0;
                form->GetPlaylist()->GetItem(0)->SetCuePosition(ptStartNext, 9.0);
                form->WaveformEditor()->OnAfterOperation(form->WaveformEditor());
                form->ExecuteCommand(QStringLiteral("MIXEDITOR CLOSE"));
            }
    });
    // Cleared beforehand so that the flag found afterwards must come from this run.
    fA->SetCustomized(false);
    MixEditorRunner()(nullptr, &fInstance, items.Get(), true);
    EXPECT_EQ(shown, 2);
    EXPECT_DOUBLE_EQ(fA->GetCuePosition(ptStartNext), 9.0);
    EXPECT_TRUE(fA->GetCustomized());
    // Finalize has to withdraw both hooks, or they would outlive the module.
    module->Finalize();
    EXPECT_FALSE(bool(MixEditorRunner()));
    EXPECT_FALSE(bool(MainFormWindowOpener(mfwMixEditor)));
    ProcessPending();
}

// The mix editor screen object embeds the real window once the module
// provided its classes: a plain child without OK and Cancel that takes the
// items it is given, and goes with its owner.
TEST_F(MixEditorFormTest, TheModuleLetsTheScreenObjectEmbedTheWindow)
{
    const TRef<TItemEditingModule> module = MakeInstanceObject<TItemEditingModule>(&fInstance);
    module->InitializeClasses();
    ASSERT_TRUE(bool(EmbeddedMixEditorMaker()));
    // QPointer turns null when the widget is destroyed, which lets the test check its lifetime
    // after the inner scope ends without touching a dead object.
    QPointer<TMixEditorForm> form;
    {
        QWidget owner;
        // Declared after owner, so it is destroyed first, while the parent widget still exists.
        std::unique_ptr<IEmbeddedMixEditor> editor = EmbeddedMixEditorMaker()(&owner, nullptr, &fInstance);
        form = dynamic_cast<TMixEditorForm*>(editor->Widget());
        ASSERT_TRUE(form);
        EXPECT_EQ(form->parentWidget(), &owner);
        EXPECT_FALSE(form->isWindow());
        EXPECT_TRUE(form->GetEmbeddedMode());
        const TRef<IPlaylist> items = List({fA, fB});
        editor->SetPlaylist(items.Get());
        ASSERT_TRUE(form->GetPlaylist());
        EXPECT_EQ(form->GetPlaylist()->GetCount(), 2);
        editor->ZoomToFirstMixPoint();
    }
    EXPECT_TRUE(form.isNull());
    module->Finalize();
    EXPECT_FALSE(bool(EmbeddedMixEditorMaker()));
    ProcessPending();
}

} // namespace
