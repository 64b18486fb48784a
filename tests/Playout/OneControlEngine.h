#pragma once

// The engine of the program as a remote sees it in the playout tests: one
// real playback control. Forget it before the factory that built the
// control goes.

#include "Foundation/Exceptions.h"
#include "Playout/PlayoutEngineIntf.h"

class TOneControlEngine final : public TRefCounted, public IPlayoutEngine
{
public:
    explicit TOneControlEngine(TRef<IPlaybackControl> iControl) : fControl(std::move(iControl)) {}

    int GetPlaybackControlCount() const override { return fControl ? 1 : 0; }
    TRef<IPlaybackControl> GetPlaybackControl(int iIndex) const override
    {
        if (iIndex != 0 || !fControl)
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
        return fControl;
    }
    TRef<ICartwallControl> GetCartwallControl() const override { return {}; }
    TRef<IEventList> GetEventList() const override { return {}; }
    void SaveEventList() override {}
    QList<TRef<IPlayerControl>> GetActivePlayers() const override { return {}; }
    void Forget() { fControl = {}; }

private:
    ~TOneControlEngine() override = default;

    TRef<IPlaybackControl> fControl;
};
