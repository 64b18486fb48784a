#pragma once

// A playout reduced to what the rest of the program asks of it: a module
// that hands out an engine, whose playback controls answer their next items
// with a playlist a test gives (none by default). A control given a content
// playlist changes it as the real one would and journals the calls that
// drive automation, with the playing state they found.

#include "Classes/BaseList.h"
#include "Classes/Module.h"
#include "Foundation/Exceptions.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QList>
#include <QStringList>

#include <utility>

class TFakePlaybackControl final : public TRefCounted, public IPlaybackControl
{
public:
    explicit TFakePlaybackControl(TRef<IPlaylist> iNextItems = {}) : fNextItems(std::move(iNextItems)) {}

    TFakePlaybackControl(TRef<IPlaylist> iNextItems, TRef<IBaseList> iContent)
        : fNextItems(std::move(iNextItems)), fContent(std::move(iContent))
    {
    }

    TRef<IPlaylist> GetNextItems(IPlaylistItem*, TPlaylistItemTypes) override { return fNextItems; }
    void RefreshAutoHookContainers(IPlaylistItem*) override {}

    void BeginUpdate() override { ++fUpdateLevel; }
    void EndUpdate() override { --fUpdateLevel; }
    bool IsPlaying() const override { return fPlaying; }
    int GetNextIndex() const override { return fNextIndex; }
    void Insert(int iIndex, IInterface* iItem) override { Content()->Insert(iIndex, iItem); }
    void InsertList(int iIndex, const IBaseList* iValue, bool iWithMetadata) override
    {
        Content()->InsertList(iIndex, iValue, iWithMetadata);
    }
    void Append(const IBaseList* iValue, bool iWithMetadata) override { Content()->Append(iValue, iWithMetadata); }
    void Assign(const ISerializable* iSource) override { Content()->Assign(iSource); }
    void ShuffleFrom(int iStart) override
    {
        Record(QStringLiteral("ShuffleFrom %1").arg(iStart));
        Content()->ShuffleFrom(iStart);
    }
    void SetAutomation(bool iValue) override
    {
        Record(QStringLiteral("SetAutomation %1").arg(iValue ? QStringLiteral("on") : QStringLiteral("off")));
    }
    void AutomationPlay() override { Record(QStringLiteral("AutomationPlay")); }
    void AutomationNext() override { Record(QStringLiteral("AutomationNext")); }
    void AutomationStop() override { Record(QStringLiteral("AutomationStop")); }

    void SetPlaying(bool iValue) { fPlaying = iValue; }
    void SetNextIndex(int iValue) { fNextIndex = iValue; }
    // Each call as "<name>", with " (inside update)" when made in a bracket.
    QStringList Calls() const { return fCalls; }
    int UpdateLevel() const { return fUpdateLevel; }

private:
    ~TFakePlaybackControl() override = default;

    IBaseList* Content() const
    {
        if (!fContent)
            throw EAssertionFailed(QStringLiteral("The fake playback control has no content"));
        return fContent.Get();
    }
    void Record(const QString& iCall)
    {
        fCalls.append(fUpdateLevel > 0 ? iCall + QStringLiteral(" (inside update)") : iCall);
    }

    TRef<IPlaylist> fNextItems;
    TRef<IBaseList> fContent;
    bool fPlaying = false;
    int fNextIndex = -1;
    int fUpdateLevel = 0;
    QStringList fCalls;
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
