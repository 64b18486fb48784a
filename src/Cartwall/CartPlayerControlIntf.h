#pragma once

// The player of one audio item of a cartwall page: it opens the item's
// audio for on air, PFL and voice tracking, follows the cartwall's on-air
// mode, and tells its page when the item's triggers are due
// (MSG_CARTPLAYERCONTROL_TRIGGERS [item, condition]).

#include "Cartwall/CartwallItemIntf.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/CartwallItemCommandTypes.h"

class ILevelInfo;
class ISourceControl;

class ICartPlayerControl : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{75EBCA99-D64F-44B9-A512-CA9EE003057B}")
public:
    virtual TRef<IAudioCartwallItem> GetItem() const = 0;
    virtual TPlayerState GetState() const = 0;
    // By the cartwall's mode: PFL, VT, else on air; null without audio.
    virtual TRef<ISourceControl> GetCurrentSourceControl() const = 0;
    virtual QString GetErrorMessage() const = 0;
    // dB.
    virtual float GetVolume() const = 0;
    virtual void SetVolume(float iValue) = 0;
    virtual TRef<ILevelInfo> GetLevelInfo() const = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual void FadeOut() = 0;
    // FadeOut with cioFadeOnStopCommand, else Stop.
    virtual void StopOrFadeOut() = 0;
    virtual void Click() = 0;
    // A cart command word or a VOLUME form; anything else is ignored.
    virtual void ExecuteCommand(const QString& iText) = 0;
    virtual void ExecuteItemCommand(TCartwallItemCommand iCommand) = 0;

protected:
    ~ICartPlayerControl() override = default;
};
