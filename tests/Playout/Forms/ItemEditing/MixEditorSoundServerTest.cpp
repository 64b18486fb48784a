// The mix editor's preview heard on a real sound server: the "MixEditor"
// routing node goes to a null sink of a private PulseAudio daemon, a
// console sends MIXEDITOR commands by socat through the TCP remote, parec
// records the sink's monitor, and sox finds where B sets in.

#include "Playout/Forms/ItemEditing/MixEditorForm.h"

#include "Playout/Forms/ItemEditing/SoundServerTestSupport.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MixEditorSoundServerTest : public SoundServerTestBase
{
protected:
    void SetUp() override
    {
        StartSoundServer(QStringLiteral("kvmix"), QStringLiteral("MixEditor"), QStringLiteral("Mix Editor"));
        if (IsSkipped() || HasFatalFailure())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
            GTEST_SKIP() << "socat is needed";
        ASSERT_NO_FATAL_FAILURE(StartTCPRemote());
    }

    void TearDown() override
    {
        fForm.reset();
        fA = nullptr;
        fB = nullptr;
        SoundServerTestBase::TearDown();
    }

    // A: 10 s of a quiet hum (and a blip at its end, after B has set in),
    // start-next at 6 s; B: a loud tone.
    void Open()
    {
        fA = MakeMarkedItem(QStringLiteral("a.wav"), 10.0, 0.05);
        fA->SetCuePosition(ptStartNext, 6.0);
        fB = MakeMarkedItem(QStringLiteral("b.wav"), 0.0, 4.0);
        const TRef<IPlaylist> list = fFactory->CreatePlaylist();
        list->Add(fA.Get());
        list->Add(fB.Get());
        fForm = std::make_unique<TMixEditorForm>(nullptr, nullptr, &fInstance);
        fForm->SetPlaylist(list.Get());
        fForm->show();
        ProcessPending();
    }

    std::unique_ptr<TMixEditorForm> fForm;
    TRef<IPlaylistItem> fA;
    TRef<IPlaylistItem> fB;
};

TEST_F(MixEditorSoundServerTest, NextIsHeardThreeSecondsBeforeBAndPlayFromTheStartAtAsStartNext)
{
    struct TCase
    {
        const char* Name;
        QByteArray Command;
        double Seconds;
        double ToneAfter;
    };
    const TCase cases[] = {
        {"MIXEDITOR NEXT", "MIXEDITOR NEXT\n", 5.0, 3.0},
        {"MIXEDITOR PLAY from the start", "MIXEDITOR PLAY\n", 8.0, 6.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        ASSERT_TRUE(StartRecording(QStringLiteral("%1.raw").arg(c.ToneAfter)));
        SendByTCP(c.Command);
        ASSERT_TRUE(ProcessUntil([this] { return fForm->SourceControl() != nullptr; }));
        EXPECT_TRUE(fRoutingIDs.contains(QStringLiteral("MixEditor")));
        ProcessFor(c.Seconds);
        const QString wav = StopRecording();
        ASSERT_GT(StatValue(SoxStat(wav), "Maximum amplitude"), 0.2) << "B is heard";
        const double start = Onset(wav, cAnySound);
        const double tone = Onset(wav, cLoud);
        EXPECT_NEAR(tone - start, c.ToneAfter, 0.02) << "heard from " << start << " s, B from " << tone << " s";
        fForm.reset();
    }
}

} // namespace
