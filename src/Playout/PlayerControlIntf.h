#pragma once

// A player: a slot of a playlist (or the cartwall) that holds at most one
// item, plays it through its on-air source control and pre-listens it
// through a PFL one. Its owner decides what each simple command means and
// calls the player's Do... operations; everybody else reads its state and
// sends it commands. Times are seconds, volumes dB.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/PlayerControlOptionTypes.h"
#include "Playout/PlayerSnapshot.h"

#include <QString>

class IAudioSource;
class ILevelInfo;
class IPlaylistItem;
class IPlaylistItemMetadata;
class ISourceControl;

// The first element of every message a player sends.
KV_ENUM(TPlayerType, quint8, ptOrdinaryPlayer, ptPFLPlayer, ptErrorCheck)

class IPlayerControl : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{B7E2C4A9-5D31-4F86-9A0E-3C6D8F1B2E47}")
public:
    virtual TPlayerState GetState() const = 0;
    // State, item serial and the on-air source's last render, read without
    // the player's lock (for windows and feedback that poll).
    virtual TPlayerSnapshot GetSnapshot() const = 0;
    virtual TRef<IPlaylistItem> GetItem() const = 0;
    virtual QString GetCaption() const = 0;
    virtual void SetCaption(const QString& iValue) = 0;
    virtual QString GetColor() const = 0;
    virtual void SetColor(const QString& iValue) = 0;
    virtual bool GetPFL() const = 0;
    // Sends pcPFLOn or pcPFLOff through ExecutePlayerCommand when iValue differs.
    virtual void SetPFL(bool iValue) = 0;
    // Of the on-air source control; 0 without one.
    virtual double GetPosition() const = 0;
    virtual bool GetIsNext() const = 0;
    virtual void SetIsNext(bool iValue) = 0;
    virtual bool GetAutoFadeOut() const = 0;
    virtual void SetAutoFadeOut(bool iValue) = 0;
    virtual bool GetDisableLoop() const = 0;
    virtual void SetDisableLoop(bool iValue) = 0;
    virtual int GetIndex() const = 0;
    virtual int GetPlaybackControlIndex() const = 0;
    virtual QString GetCommandID() const = 0;
    virtual QString GetDeviceConfigID() const = 0;
    virtual TRef<IAudioSource> GetSource() const = 0;
    virtual TRef<ISourceControl> GetOnAirSourceControl() const = 0;
    // Made on first use; raises "No item" without one.
    virtual TRef<ISourceControl> GetPFLSourceControl() = 0;
    virtual TRef<IAudioSource> GetPFLSource() = 0;
    virtual double GetEOFWarning() const = 0;
    virtual void SetEOFWarning(double iValue) = 0;
    virtual double GetFadeDuration() const = 0;
    virtual void SetFadeDuration(double iValue) = 0;
    virtual double GetPreroll() const = 0;
    virtual void SetPreroll(double iValue) = 0;
    virtual double GetNextItemPreroll() const = 0;
    virtual void SetNextItemPreroll(double iValue) = 0;
    virtual float GetVolume() const = 0;
    virtual void SetVolume(float iValue) = 0;
    virtual TPlayerControlOptions GetOptions() const = 0;
    virtual void SetOptions(TPlayerControlOptions iValue) = 0;
    virtual bool IsActive() const = 0;
    virtual bool IsAfterStartNext() const = 0;
    virtual bool IsAfterEOFWarning() const = 0;
    virtual TRef<ILevelInfo> GetLevelInfo() const = 0;
    // Raise the owner's open event (asynchronous / synchronous).
    virtual void Open(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, ISourceControl* iSourceControl) = 0;
    virtual void OpenSync(IPlaylistItem* iItem, IPlaylistItemMetadata* iMetadata, ISourceControl* iSourceControl) = 0;
    virtual void Close() = 0;
    virtual void ReleaseItem() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Reset() = 0;
    // Fades without asking the owner.
    virtual void FadeOut() = 0;
    // ioAccept is left as given without a handler.
    virtual void CanOpen(IPlaylistItem* iItem, bool& ioAccept) = 0;
    virtual QString GetErrorMessage() const = 0;
    virtual void ExecutePlayerCommand(TPlayerCommand iCommand) = 0;

protected:
    ~IPlayerControl() override = default;
};

// A player owned by a playlist's playback control.
class IPlaylistPlayerControl : public virtual IPlayerControl
{
    KV_INTERFACE_ID("{4A9D1E6C-2B73-4C58-8F0A-7E5B3D9C1A62}")
public:
    // The item types the playback control may load into it by itself.
    virtual TPlaylistItemTypes GetAutoLoadItemTypes() const = 0;
    virtual void SetAutoLoadItemTypes(TPlaylistItemTypes iValue) = 0;

protected:
    ~IPlaylistPlayerControl() override = default;
};
