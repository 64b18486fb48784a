#pragma once

// Finds cue in, fade out and cue out of a file item from level thresholds:
// forward from the start to the first sample above the cue-in threshold,
// backward from the end to the last samples above the fade-out and cue-out
// thresholds.

#include "Classes/Objects/InstanceObject.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"

#include <array>

struct TAutoCueResult
{
    double CueIn = 0.0;
    double FadeOut = 0.0;
    double CueOut = 0.0;
};

struct TAutoCueSearch
{
    bool CueIn = false;
    bool FadeOut = false;
    bool CueOut = false;
    // Linear magnitudes a sample must exceed.
    float CueInLevel = 0.0f;
    float FadeOutLevel = 0.0f;
    float CueOutLevel = 0.0f;
    // Seconds; 0: no limit.
    double MaxFadeLength = 0.0;
    quint32 BufferSamples = 262144;
    bool Prescan = true;
};

class TBassAutoCueEngine : public TInstanceObject, public virtual IAutoCueEngine, public virtual IAutoCueAnalysisQueue
{
    KV_CLASS(TBassAutoCueEngine, TInstanceObject)

public:
    // Reads "Kestrova"/"AutoCue".
    explicit TBassAutoCueEngine(IInstanceData* iInstance);

    void PerformAutoCue(IFilePlaylistItem* iItem);
    void PerformAutoCueSelective(IFilePlaylistItem* iItem, TCuePositionTypes iTypes, bool iForce) override;
    // Through the process-wide pool (AutoCueAnalysisPool.h): local files
    // only; any other is detected at once, as PerformAutoCueSelective does.
    bool QueueAutoCue(IFilePlaylistItem* iItem, TCuePositionTypes iTypes, bool iSaveKMD) override;
    void HurryAutoCue(const QList<IPlaylistItem*>& iItems) override;
    bool AutoCuePending() const override;
    // The search of every marker the configuration switches on.
    TAutoCueSearch ConfiguredSearch(TCuePositionTypes iTypes, bool iForce) const;

    // Raises EBassAudio when the file cannot be decoded.
    static TAutoCueResult Detect(IFileData* iData, const TAutoCueSearch& iSearch);

protected:
    ~TBassAutoCueEngine() override = default;

private:
    struct TMarkerSetting
    {
        bool Enabled = true;
        int Threshold = -200;
    };
    // Cue in, fade out, cue out.
    std::array<TMarkerSetting, 3> fSettings;
    double fMaxFadeLength = 0.0;
    quint32 fSearchBufferSize = 262144;
};
