#pragma once

// The player countdown screen object ("PlayerCountdown", "Player
// countdown"): the remaining, elapsed or total time of the items playing on
// air, or the time to their next ramp, end-of-file warning or outro
// ("CountdownType": Remain, Elapsed, Duration, Ramp, EOF, Outro), with the
// options "NearestRamp", "EOFWarningAfterEffectiveEnd" and
// "OnlyMostRecentPlayer" (one on/off key each). The text format is not
// applied; with auto-hide the window hides while its text is empty.
//
// The text is a free function over what the players published
// (PlayerCountdownText), so the window never takes a playout lock: it reads
// the players' snapshots.
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "GUI/PlayerCountdownTypes.h"
#include "GUI/ScreenObjects/Clocks/BaseTimeToolWindowForm.h"

#include <QList>

#include <array>

class IPlayoutEngine;

class IPlayerCountdownToolWindow : public virtual IBaseTimeToolWindow
{
    KV_INTERFACE_ID("{7A4E2C91-5B06-4D83-9F1E-C8D3A6B2E054}")
public:
    virtual TPlayerCountdownType GetCountdownType() const = 0;
    virtual void SetCountdownType(TPlayerCountdownType iValue) = 0;
    virtual TPlayerCountdownOptions GetCountdownOptions() const = 0;
    virtual void SetCountdownOptions(TPlayerCountdownOptions iValue) = 0;

protected:
    ~IPlayerCountdownToolWindow() override = default;
};

class TPlayerCountdownToolWindowConfigObject : public TBaseTimeToolWindowConfigObject,
                                               public virtual IPlayerCountdownToolWindow
{
    KV_CLASS(TPlayerCountdownToolWindowConfigObject, TBaseTimeToolWindowConfigObject)

public:
    explicit TPlayerCountdownToolWindowConfigObject(IInstanceData* iInstance);

    TPlayerCountdownType GetCountdownType() const override;
    void SetCountdownType(TPlayerCountdownType iValue) override;
    TPlayerCountdownOptions GetCountdownOptions() const override;
    void SetCountdownOptions(TPlayerCountdownOptions iValue) override;

protected:
    ~TPlayerCountdownToolWindowConfigObject() override;
    // "nn:ss" and "%s".
    void SetDefaults() override;

private:
    TPlayerCountdownType fCountdownType = pctRemain;
    TPlayerCountdownOptions fCountdownOptions;
};

// What one active player published, as the countdown reads it (seconds).
struct TCountdownPlayer
{
    // It has a cueable source and a playable, cueable item.
    bool Countable = false;
    // Playing or fading (a paused player counts only for the times).
    bool Running = false;
    double Position = 0.0;
    double CueIn = 0.0;
    double DisplayEnd = 0.0;
    double Outro = 0.0;
    std::array<double, 3> Ramps{};
    double EOFWarning = 0.0;
};

// The countdown's text over the active players, most recently started
// first; empty without any.
QString PlayerCountdownText(TPlayerCountdownType iType, TPlayerCountdownOptions iOptions,
                            const QList<TCountdownPlayer>& iPlayers, const QString& iTimeFormat,
                            const QString& iRampSeparator);
// What the engine's active players published now.
QList<TCountdownPlayer> ReadCountdownPlayers(IPlayoutEngine& iEngine);

class TPlayerCountdownToolWindowForm : public TBaseTimeToolWindowForm
{
    KV_CLASS(TPlayerCountdownToolWindowForm, TBaseTimeToolWindowForm)

public:
    TPlayerCountdownToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                   IInstanceData* iInstance);
    ~TPlayerCountdownToolWindowForm() override;

    void ApplyConfig() override;
    // "Player countdown (<type caption>)".
    QString GetDefaultCaption() const override;

    TPlayerCountdownType CountdownType() const { return fCountdownType; }
    TPlayerCountdownOptions CountdownOptions() const { return fCountdownOptions; }
    const QString& RampSeparator() const { return fRampSeparator; }

protected:
    QString DoGetText() override;

private:
    TPlayerCountdownType fCountdownType = pctRemain;
    TPlayerCountdownOptions fCountdownOptions;
    QString fRampSeparator;
};
