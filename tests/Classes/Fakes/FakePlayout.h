#pragma once

// A playout reduced to what the rest of the program asks of it: a module
// that hands out an engine, whose playback controls answer their next items
// with a playlist a test gives (none by default), their automation and their
// players' states as a test sets them, and a cartwall a test may give.

#include "Cartwall/CartwallControlIntf.h"
#include "Classes/Module.h"
#include "Foundation/Exceptions.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QList>

#include <utility>

class TFakePlayerControl final : public TRefCounted, public IPlaylistPlayerControl
{
public:
    TPlayerState GetState() const override { return fState; }
    void SetState(TPlayerState iValue) { fState = iValue; }

private:
    ~TFakePlayerControl() override = default;

    TPlayerState fState = psEmpty;
};

class TFakePlaybackControl final : public TRefCounted, public IPlaybackControl
{
public:
    explicit TFakePlaybackControl(TRef<IPlaylist> iNextItems = {}, int iPlayerCount = 0)
        : fNextItems(std::move(iNextItems))
    {
        for (int index = 0; index < iPlayerCount; ++index)
            fPlayers.append(MakeRef<TFakePlayerControl>());
    }

    TRef<IPlaylist> GetNextItems(IPlaylistItem*, TPlaylistItemTypes) override { return fNextItems; }
    void RefreshAutoHookContainers(IPlaylistItem*) override {}
    bool GetAutomation() const override { return fAutomation; }
    TRef<IPlaylistPlayerControl> GetPlayer(int iIndex) const override
    {
        return iIndex >= 0 && iIndex < fPlayers.size() ? TRef<IPlaylistPlayerControl>(fPlayers[iIndex]) : TRef<IPlaylistPlayerControl>();
    }

    void SetAutomation(bool iValue) { fAutomation = iValue; }
    TFakePlayerControl* Player(int iIndex) const { return fPlayers.at(iIndex).Get(); }

private:
    ~TFakePlaybackControl() override = default;

    TRef<IPlaylist> fNextItems;
    bool fAutomation = false;
    QList<TRef<TFakePlayerControl>> fPlayers;
};

class TFakeCartwallControl final : public TRefCounted, public ICartwallControl
{
public:
    explicit TFakeCartwallControl(TCartwallOnAirMode iMode = oamOnAir) : fMode(iMode) {}
    TCartwallOnAirMode GetOnAirMode() const override { return fMode; }

private:
    ~TFakeCartwallControl() override = default;

    TCartwallOnAirMode fMode;
};

class TFakePlayoutEngine final : public TRefCounted, public IPlayoutEngine
{
public:
    explicit TFakePlayoutEngine(QList<TRef<IPlaybackControl>> iControls = {}, TRef<ICartwallControl> iCartwall = {})
        : fControls(std::move(iControls)), fCartwall(std::move(iCartwall))
    {
    }
    // iCount controls without next items.
    explicit TFakePlayoutEngine(int iCount)
    {
        for (int index = 0; index < iCount; ++index)
            fControls.append(MakeRef<TFakePlaybackControl>());
    }

    int GetPlaybackControlCount() const override { return static_cast<int>(fControls.size()); }
    TRef<IPlaybackControl> GetPlaybackControl(int iIndex) const override
    {
        if (iIndex < 0 || iIndex >= fControls.size())
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
        return fControls[iIndex];
    }
    TRef<ICartwallControl> GetCartwallControl() const override { return fCartwall; }

private:
    ~TFakePlayoutEngine() override = default;

    QList<TRef<IPlaybackControl>> fControls;
    TRef<ICartwallControl> fCartwall;
};

class TFakePlayoutModule final : public TModule, public virtual IPlayoutModule
{
public:
    TFakePlayoutModule(IInstanceData* iInstance, TRef<IPlayoutEngine> iEngine)
        : TModule(iInstance), fEngine(std::move(iEngine))
    {
    }
    TRef<IPlayoutEngine> GetEngine() const override { return fEngine; }

private:
    ~TFakePlayoutModule() override = default;

    TRef<IPlayoutEngine> fEngine;
};
