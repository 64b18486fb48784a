#pragma once

// TCartPlayerControl: the player of one audio item of a cartwall page. It
// drives three source controls over three sources of the item (on air,
// PFL, voice tracking); the cartwall's on-air mode picks the current one.
//
// It shares the page's lock (page, item list, players and controller use
// one recursive mutex) and serves its messages on the shared "Audio"
// dispatch thread. Audio opens on the cartwall's load pool (TCartLoadPool):
// a load job never touches the player, it posts its result to the
// player's queue, and the player takes it only from the job it waits for.
// The on-air audio opens with the item; PFL and voice tracking open when
// first played in their mode.
// A load that does not report within cCartLoadTimeout ends in psError.

#include "Cartwall/CartPlayerControlIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Playlist/Sources/BaseLevelInfo.h"
#include "Playout/BaseSourceControl.h"

#include <array>
#include <atomic>
#include <mutex>

class ICartwallPageControl;
class TCartPlayerControl;
class TCartLoadJob;

// Milliseconds.
inline constexpr int cCartLoadTimeout = 30000;
// How long destroying a player waits for its load job (ms).
inline constexpr int cCartLoadDestroyWait = 5000;

// The change bits of a player.
inline constexpr quint32 ccpVolume = 0x1;
inline constexpr quint32 ccpPlaylistItem = 0x2;
inline constexpr quint32 ccpState = 0x4;

using TCartSourceControls = std::array<TRef<ISourceControl>, 3>;

// The voice-tracking source control: fades, cues out and rewinds, nothing else.
class TCartwallVTSourceControl : public TBaseSourceControl
{
    KV_CLASS(TCartwallVTSourceControl, TBaseSourceControl)

public:
    using TBaseSourceControl::TBaseSourceControl;

protected:
    ~TCartwallVTSourceControl() override = default;

    void InitDefaults() override;
};

// The levels of the player's current source control.
class TCartPlayerControlLevelInfo : public TBaseLevelInfo
{
    KV_CLASS(TCartPlayerControlLevelInfo, TBaseLevelInfo)

public:
    TCartPlayerControlLevelInfo(IInstanceData* iInstance, TCartPlayerControl* iPlayer);

    TLevelState GetLevels() const override;
    void PlayerGone();

protected:
    ~TCartPlayerControlLevelInfo() override = default;

private:
    mutable std::mutex fPlayerLock;
    TCartPlayerControl* fPlayer;
};

class TCartPlayerControl : public TUpdateObject, public virtual ICartPlayerControl
{
    KV_CLASS(TCartPlayerControl, TUpdateObject)

public:
    TCartPlayerControl(IInstanceData* iInstance, TRef<IAudioCartwallItem> iItem, TRef<IMutex> iMutex,
                       ICartwallPageControl* iPageControl);

    TRef<IAudioCartwallItem> GetItem() const override;
    TPlayerState GetState() const override;
    TRef<ISourceControl> GetCurrentSourceControl() const override;
    QString GetErrorMessage() const override;
    float GetVolume() const override;
    void SetVolume(float iValue) override;
    TRef<ILevelInfo> GetLevelInfo() const override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void FadeOut() override;
    void StopOrFadeOut() override;
    void Click() override;
    void ExecuteCommand(const QString& iText) override;
    void ExecuteItemCommand(TCartwallItemCommand iCommand) override;

    // Whether a load job runs or waits.
    bool IsLoading() const;
    // The page is going: from now on the player has no page and no cartwall.
    void PageGone();

protected:
    ~TCartPlayerControl() override;

    void AfterConstruction() override;
    void BeforeDestroy() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    ICartwallControl* Cartwall() const;
    ISourceControl* CurrentSourceControl() const;
    // The source of the cartwall's current mode.
    TCartwallSourceType CurrentKind() const;
    void SetState(TPlayerState iValue);
    void Send(TMessageType iType, TVariantArray iData);
    void SendTriggers(TCartwallTriggerCondition iCondition);
    void StartLoad();
    // Starts the load of one source control; the error when it cannot start.
    QString StartLoadJob(TCartwallSourceType iKind);
    void LoadDone(const TMessageRec& iMessage);
    void PreviewLoadDone(TCartwallSourceType iKind, const TRef<ISourceControl>& iControl, const QString& iError);
    void AdoptSourceControl(TCartwallSourceType iKind, const TRef<ISourceControl>& iControl);
    void FailLoad(const QString& iMessage);
    void ReleaseSourceControls();
    bool HasAudio() const;
    // Both only with audio.
    void AttachAudioSinks();
    void ApplyLoggingOption();
    // The grid position whose sinks the player uses: its number, 0 outside the grid.
    int SinkIndex() const;

    TRef<IAudioCartwallItem> fItem;
    // Cleared when the page goes, without the lock (the page may hold another).
    std::atomic<ICartwallPageControl*> fPageControl;
    TRef<IPlaylistItem> fObservedPlaylistItem;
    TRef<TCartPlayerControlLevelInfo> fLevelInfo;
    TPlayerState fState = psEmpty;
    bool fLoading = false;
    float fVolume = 0.0f;
    TCartSourceControls fSourceControls;
    QString fErrorMessage;
    // The load of each kind of source control that runs or waits.
    std::array<TRef<TCartLoadJob>, 3> fLoadJobs;
    // The number of each kind's last job, for its time-out message.
    std::array<qint64, 3> fLoadSerials{};
    // The kind whose play waits for its load, or -1.
    int fPendingPlay = -1;
    // The controller's count of mode changes when a source control last
    // started: the message of an older change must not stop that play.
    quint64 fStartModeChanges = 0;
};

// The load pool's figures, for tests and benchmarks.
int CartLoadPoolThreadCount();
// Waits until no cart load waits or runs; false after iMilliseconds. For
// the end of an instance: a load still running uses its instance.
bool WaitForCartLoads(int iMilliseconds);
