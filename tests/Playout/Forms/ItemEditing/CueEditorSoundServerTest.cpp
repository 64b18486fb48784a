// The item dialog's audition heard on a real sound server: the "CueEditor"
// routing node goes to a null sink of a private PulseAudio daemon, parec
// records the sink's monitor, and sox finds where the sound sets in.

#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"

#include "GUI/ItemEditing/BaseCueEditorForm.h"
#include "GUI/ItemEditing/CueEditorEditPlaylistItemPageForm.h"
#include "GUI/ItemEditing/GraphicalCueEditorForm.h"
#include "Playout/Forms/ItemEditing/SoundServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Times are measured within the recording, between two thresholds: cAnySound finds where playback
// begins, cLoud where the tone sets in. The gap between the two doesn't depend on how long the
// recorder ran before the first sound.
class CueEditorSoundServerTest : public SoundServerTestBase
{
protected:
    void SetUp() override
    {
        StartSoundServer(QStringLiteral("kvcue"), QStringLiteral("CueEditor"), QStringLiteral("Cue editor"));
        RegisterItemPageOnce(ClassOf<TCueEditorEditPlaylistItemPageForm>());
    }

    void TearDown() override
    {
        // Dialogs left open by a test are deleted outright here, so none is still alive when the
        // base class's TearDown runs.
        for (TEditPlaylistItemForm* dialog : TEditPlaylistItemForm::OpenDialogs())
            delete dialog;
        SoundServerTestBase::TearDown();
    }

    TEditPlaylistItemForm* Make(IPlaylistItem* iItem)
    {
        // The dialog is opened writable, with the omFirst page mode. An error it would show counts
        // as a test failure instead.
        auto* dialog = new TEditPlaylistItemForm(nullptr, &fInstance, nullptr, iItem, omFirst, false, false, true);
        dialog->ShowError = [](const QString& iMessage) { ADD_FAILURE() << iMessage.toStdString(); };
        dialog->show();
        return dialog;
    }

    static TBaseCueEditorForm* CueEditorOf(TEditPlaylistItemForm& iDialog)
    {
        // The page is found by its type, so its place among the tabs doesn't matter. Null means
        // that the item's dialog holds no cue page.
        for (TBaseEditPlaylistItemPageForm* page : iDialog.Pages())
            if (auto* cuePage = dynamic_cast<TCueEditorEditPlaylistItemPageForm*>(page))
                return cuePage->CueEditor();
        return nullptr;
    }

};

TEST_F(CueEditorSoundServerTest, ThePlayIsHeardFromTheSetPosition)
{
    const TRef<IPlaylistItem> item = MakeMarkedItem(QStringLiteral("late.wav"), 5.0, 3.0);
    TEditPlaylistItemForm* dialog = Make(item.Get());
    TBaseCueEditorForm* editor = CueEditorOf(*dialog);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(StartRecording(QStringLiteral("from-point.raw")));
    // The tone begins 5.0 s into the file, so play from 4.5 should give 5.0 - 4.5 = 0.5 s of the
    // quiet lead before it. The 1.5 s of processing below leaves about 1 s of tone to measure.
    editor->SetCurrentPosition(4.5);
    editor->Play();
    EXPECT_EQ(fRoutingIDs, QStringList{QStringLiteral("CueEditor")});
    ProcessFor(1.5);
    const QString wav = StopRecording();
    ASSERT_GT(StatValue(SoxStat(wav), "Maximum amplitude"), 0.2) << "the tone is heard";
    const double start = Onset(wav, cAnySound);
    const double tone = Onset(wav, cLoud);
    EXPECT_NEAR(tone - start, 0.5, 0.02) << "play heard from " << start << " s, the tone from " << tone << " s";
}

TEST_F(CueEditorSoundServerTest, EndMonStartsTenSecondsBeforeTheEnd)
{
    const TRef<IPlaylistItem> item = MakeMarkedItem(QStringLiteral("tail.wav"), 20.0, 10.0);
    TEditPlaylistItemForm* dialog = Make(item.Get());
    ASSERT_TRUE(StartRecording(QStringLiteral("end-mon.raw")));
    dialog->EndMon();
    ASSERT_NE(dialog->SourceControl(), nullptr);
    // The file lasts 20 + 10 = 30 s, so ten seconds before its end is position 20.0, just where
    // the tone starts. The first sound and the loud one must then coincide.
    EXPECT_NEAR(dialog->SourceControl()->GetPosition(), 20.0, 0.2);
    ProcessFor(1.0);
    const QString wav = StopRecording();
    ASSERT_GT(StatValue(SoxStat(wav), "Maximum amplitude"), 0.2) << "the tone is heard";
    const double start = Onset(wav, cAnySound);
    EXPECT_NEAR(Onset(wav, cLoud) - start, 0.0, 0.02) << "the first sound heard is the last 10 s' tone";
}

TEST_F(CueEditorSoundServerTest, LoopModeRepeatsAShortItem)
{
    const TRef<IPlaylistItem> item = MakeMarkedItem(QStringLiteral("short.wav"), 0.0, 1.0);
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        TEditPlaylistItemForm* dialog = Make(item.Get());
        TBaseCueEditorForm* editor = CueEditorOf(*dialog);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(StartRecording(QStringLiteral("loop-%1.raw").arg(loop)));
        editor->Play();
        editor->SetLoopMode(loop);
        // 2.5 s is enough for two rounds of the 1 s item.
        ProcessFor(2.5);
        const QString wav = StopRecording();
        ASSERT_GT(StatValue(SoxStat(wav), "Maximum amplitude"), 0.2) << "the item is heard";
        const double start = Onset(wav, cAnySound);
        // The second second after the start: the item again, or silence.
        const double again = PeakOf(wav, start + 1.2, 0.6);
        if (loop)
            EXPECT_GT(again, 0.2);
        else
            EXPECT_LT(again, 0.01);
        // The second pass needs a dialog and player of its own, so nothing of the first pass
        // sounds in its recording.
        delete dialog;
    }
}

} // namespace
