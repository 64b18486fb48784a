/*
 * Implements the IAudioSource operations as stubs on top of TFakeUpdateObject, which gets a fixed
 * name. No state is kept between calls: a setter drops its value and the getter goes on giving its
 * constant, so GetVolume() is still 0.0 after SetVolume(0.5), and GetIsPlaying() is still false
 * after Start(). A derived fake that needs such a value to last has to replace both the setter and
 * the getter.
 */
#pragma once

// A source that does nothing, for tests that need an IAudioSource without
// an instance: every operation is empty or answers a neutral value (not
// cueable, not playing, position and duration 0). Tests derive from it and
// replace what they look at.

#include "FakeUpdateObject.h"
#include "Foundation/Interface.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"

class TFakeAudioSourceBase : public TFakeUpdateObject<IAudioSource>
{
public:
    TFakeAudioSourceBase() : TFakeUpdateObject(QStringLiteral("FakeAudioSource")) {}

    // IAudioSource
    void Attach(IAudioSink*) override {}
    void Detach() override {}
    // An empty reference, as is the one from GetLevelInfo; code that uses the result without a
    // check needs a fake that overrides this.
    TRef<IPlaylistItem> GetItem() const override { return {}; }
    quint8 GetRegion() const override { return 0; }
    void SetRegion(quint8) override {}
    // The empty set: code that branches on a capability takes its "not supported" path unless a
    // test overrides this.
    TAudioSourceCapabilities GetCapabilities() const override { return {}; }
    TAudioSourceOptions GetOptions() const override { return {}; }
    void SetOptions(TAudioSourceOptions) override {}
    double GetAmplification() const override { return 0.0; }
    void SetAmplification(double) override {}
    double GetVolume() const override { return 0.0; }
    void SetVolume(double) override {}
    double GetPreroll() const override { return 0.0; }
    void SetPreroll(double) override {}
    double GetNextItemPreroll() const override { return 0.0; }
    void SetNextItemPreroll(double) override {}
    bool GetIsPlaying() const override { return false; }
    void Start() override {}
    void Pause() override {}
    void Stop() override {}
    void FadeOut(double) override {}
    void Reset() override {}
    // The pointer is neither used nor kept, so the device need not outlive the call. The same
    // holds for the cue data and the envelope.
    void ChangeDevice(IPlaybackDevice*) override {}
    void SetCueData(const ICueData*) override {}
    double GetDuration() const override { return 0.0; }
    double GetPosition() const override { return 0.0; }
    void SetPosition(double) override {}
    double GetPitch() const override { return 0.0; }
    void SetPitch(double) override {}
    double GetTempo() const override { return 0.0; }
    void SetTempo(double) override {}
    void SetVolumeEnvelope(IEnvelope*) override {}
    TRef<ILevelInfo> GetLevelInfo() const override { return {}; }
    QString GetDynamicTitle() const override { return QString(); }
    bool IsCueable() const override { return false; }
    bool IsGrowing() const override { return false; }
    void CueModeOn(double) override {}
    void CueModeOff() override {}

protected:
    ~TFakeAudioSourceBase() override = default;
};
