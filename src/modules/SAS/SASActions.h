/*
 * Declares the action classes as a tree that follows the interfaces: TBaseSASAction finds the
 * remote, its descendants add a source name and then a level, or on a second branch a GPI number,
 * and the final leaves implement DoExecute. Callers set the properties first; running the action
 * then reads them and makes one call on the remote. The classes here add no state beyond these
 * settings. Interfaces are inherited virtually, which lets the class branch and the interface
 * branch share one ISASAction.
 */
#pragma once

// The SAS actions: set a fader's level or input gain, switch PFL, the fader
// start light or a GPI output of the SAS remote at position RemoteID among
// the instance's SAS remotes (serial or TCP alike). Failures (no such
// remote, an unknown source, a link that is down) are the execution's.

#include "Remotes/Core/BaseRemoteAction.h"
#include "modules/SAS/SASActionsIntf.h"

// The name is enough to declare Remote(); code that calls through it includes SASRemoteIntf.h.
class ISASRemote;

class TBaseSASAction : public TBaseRemoteAction, public virtual ISASAction
{
    KV_CLASS(TBaseSASAction, TBaseRemoteAction)

public:
    using TBaseRemoteAction::TBaseRemoteAction;

protected:
    // Protected here and in the classes below, so outside code can't delete an action directly or
    // create one on the stack.
    ~TBaseSASAction() override = default;

    TRef<ISASRemote> Remote() const;
};

// Base for the actions that name a console source; the name is passed to the remote as stored,
// without a check here.
class TBaseSASSourceAction : public TBaseSASAction, public virtual ISASSourceAction
{
    KV_CLASS(TBaseSASSourceAction, TBaseSASAction)

public:
    using TBaseSASAction::TBaseSASAction;

    QString GetSourceName() const override;
    void SetSourceName(const QString& iValue) override;

protected:
    ~TBaseSASSourceAction() override = default;

    QString fSourceName;
};

class TBaseSASSourceLevelAction : public TBaseSASSourceAction, public virtual ISASSourceLevelAction
{
    KV_CLASS(TBaseSASSourceLevelAction, TBaseSASSourceAction)

public:
    using TBaseSASSourceAction::TBaseSASSourceAction;

    qint32 GetLevel() const override;
    void SetLevel(qint32 iValue) override;

protected:
    ~TBaseSASSourceLevelAction() override = default;

    // The level as the console takes it, a signed byte.
    qint8 WireLevel() const;

    // Kept in full, not limited to the wire's range; WireLevel() limits a copy.
    qint32 fLevel = 0;
};

class TSASSetFaderLevelAction final : public TBaseSASSourceLevelAction, public virtual ISASSetFaderLevelAction
{
    KV_CLASS(TSASSetFaderLevelAction, TBaseSASSourceLevelAction)

public:
    using TBaseSASSourceLevelAction::TBaseSASSourceLevelAction;

    qint32 GetFadeTime() const override;
    // Takes milliseconds of any size; the limit and the rounding to steps come in FadeSteps().
    void SetFadeTime(qint32 iValue) override;

    // The 40 ms steps of a fade time, at most the console's 255.
    static quint16 FadeSteps(qint32 iFadeTime);

protected:
    ~TSASSetFaderLevelAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    // The default 0 gives zero fade steps, and so does anything below 40.
    qint32 fFadeTime = 0;
};

class TSASSetFaderInputGainAction final : public TBaseSASSourceLevelAction,
                                          public virtual ISASSetFaderInputGainAction
{
    KV_CLASS(TSASSetFaderInputGainAction, TBaseSASSourceLevelAction)

public:
    using TBaseSASSourceLevelAction::TBaseSASSourceLevelAction;

protected:
    ~TSASSetFaderInputGainAction() override = default;
    // Uses WireLevel() as the fader level does, so gains outside -127 to 127 go out as the nearest
    // limit.
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

// On and off are two classes with no property for the state, so the choice of class alone decides
// which way an action switches.
class TSASSetPFLOnAction final : public TBaseSASSourceAction, public virtual ISASSetPFLOnAction
{
    KV_CLASS(TSASSetPFLOnAction, TBaseSASSourceAction)

public:
    using TBaseSASSourceAction::TBaseSASSourceAction;

protected:
    ~TSASSetPFLOnAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TSASSetPFLOffAction final : public TBaseSASSourceAction, public virtual ISASSetPFLOffAction
{
    KV_CLASS(TSASSetPFLOffAction, TBaseSASSourceAction)

public:
    using TBaseSASSourceAction::TBaseSASSourceAction;

protected:
    ~TSASSetPFLOffAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TSASSetFaderStartOnAction final : public TBaseSASSourceAction, public virtual ISASSetFaderStartOnAction
{
    KV_CLASS(TSASSetFaderStartOnAction, TBaseSASSourceAction)

public:
    using TBaseSASSourceAction::TBaseSASSourceAction;

protected:
    ~TSASSetFaderStartOnAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TSASSetFaderStartOffAction final : public TBaseSASSourceAction, public virtual ISASSetFaderStartOffAction
{
    KV_CLASS(TSASSetFaderStartOffAction, TBaseSASSourceAction)

public:
    using TBaseSASSourceAction::TBaseSASSourceAction;

protected:
    ~TSASSetFaderStartOffAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

// Stands beside the source branch: a GPI is addressed by number and needs no source name.
class TBaseSASSetGPIAction : public TBaseSASAction, public virtual ISASSetGPIAction
{
    KV_CLASS(TBaseSASSetGPIAction, TBaseSASAction)

public:
    using TBaseSASAction::TBaseSASAction;

    qint32 GetNumber() const override;
    // Accepts any number; an invalid one shows only when the action runs.
    void SetNumber(qint32 iValue) override;

protected:
    ~TBaseSASSetGPIAction() override = default;

    // Raises for a number outside 1 to 64, before it could wrap in a byte.
    void SetGPI(quint8 iValue) const;

    qint32 fNumber = 1;
};

class TSASSetGPIOnAction final : public TBaseSASSetGPIAction, public virtual ISASSetGPIOnAction
{
    KV_CLASS(TSASSetGPIOnAction, TBaseSASSetGPIAction)

public:
    using TBaseSASSetGPIAction::TBaseSASSetGPIAction;

protected:
    ~TSASSetGPIOnAction() override = default;
    // Calls the shared SetGPI() with 1, the off class with 0, which keeps the range check in one
    // place.
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};

class TSASSetGPIOffAction final : public TBaseSASSetGPIAction, public virtual ISASSetGPIOffAction
{
    KV_CLASS(TSASSetGPIOffAction, TBaseSASSetGPIAction)

public:
    using TBaseSASSetGPIAction::TBaseSASSetGPIAction;

protected:
    ~TSASSetGPIOffAction() override = default;
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;
};
