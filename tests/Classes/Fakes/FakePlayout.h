#pragma once

// A playout reduced to what the rest of the program asks of it: a module
// that hands out an engine, whose playback controls answer their next items
// with a playlist a test gives (none by default).

#include "Classes/Module.h"
#include "Foundation/Exceptions.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QList>

#include <utility>

class TFakePlaybackControl final : public TRefCounted, public IPlaybackControl
{
public:
    explicit TFakePlaybackControl(TRef<IPlaylist> iNextItems = {}) : fNextItems(std::move(iNextItems)) {}

    TRef<IPlaylist> GetNextItems(IPlaylistItem*, TPlaylistItemTypes) override { return fNextItems; }
    void RefreshAutoHookContainers(IPlaylistItem*) override {}

private:
    ~TFakePlaybackControl() override = default;

    TRef<IPlaylist> fNextItems;
};

class TFakePlayoutEngine final : public TRefCounted, public IPlayoutEngine
{
public:
    explicit TFakePlayoutEngine(QList<TRef<IPlaybackControl>> iControls = {}) : fControls(std::move(iControls)) {}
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

private:
    ~TFakePlayoutEngine() override = default;

    QList<TRef<IPlaybackControl>> fControls;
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
