#pragma once

// What the tests of a console remote in front of the real playout share:
// playlist 1 with two players, a real playback control behind the
// program's engine as the remotes see it, its players' mixer playing on
// the no-audio device (paced by the system's clock on its own pull thread,
// as in the program) and the remote controller running. A fixture makes
// its remote and lets it go in ReleaseRemote, which runs after the
// controller stopped and before the players' mixer goes.

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Playout/PlaybackControlTestSupport.h"

class TRemotePlayoutTestBase : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterActionEnumerationTables();
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        fInstance.SetPlayoutConfig(playout);
        fControl = &MakeControl();
        fEngine = MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{TRef<IPlaybackControl>(fControl)});
        fModules->Add(MakeInstanceObject<TFakePlayoutModule>(&fInstance, fEngine).Get());
        fNoAudio = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance);
        fNoAudioOutput = fNoAudio->Open();
        ASSERT_TRUE(AlMixerAddChannel(fNoAudioOutput->GetHandle(), fMixerChannel, 0));
        fController->SetActive(true);
    }

    void TearDown() override
    {
        fController->SetActive(false);
        fController->Clear();
        ReleaseRemote();
        if (fNoAudioOutput)
            AlMixerRemoveChannel(fMixerChannel);
        // The control goes with the fixture, before the factory it was built by.
        if (fEngine)
            fEngine->Forget();
        DropTestModules();
        fControl = nullptr;
        PlaybackControlTestBase::TearDown();
    }

    virtual void ReleaseRemote() = 0;

    TPlaybackControl* fControl = nullptr;
    TRef<TFakePlayoutEngine> fEngine;
};
