#include "Playlist/Sources/SilenceAudioSource.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SimpleThread.h"
#include "Foundation/TickCount.h"
#include "logging/SystemLogIntf.h"

#include <cmath>
#include <exception>

namespace {

// How often the clock looks, ms.
constexpr quint32 cClockCycle = 5;

qint64 Milliseconds(double iSeconds)
{
    return static_cast<qint64>(std::trunc(iSeconds * 1000.0));
}

} // namespace

KV_DEFINE_CLASS(TSilenceAudioSource, [](TClassInfoBuilder<TSilenceAudioSource>&) {})

TSilenceAudioSource::TSilenceAudioSource(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, double iDuration)
    : TBaseAudioSource(iInstance, std::move(iItem)), fDuration(iDuration)
{
}

TSilenceAudioSource::~TSilenceAudioSource() = default;

void TSilenceAudioSource::AfterConstruction()
{
    TBaseAudioSource::AfterConstruction();
    fThread = std::make_unique<TSimpleThread>(true, [this] { RunSilenceClock(); }, QStringLiteral("SilenceAudioThread"));
    fThread->Start();
}

void TSilenceAudioSource::BeforeDestroy()
{
    MarkDeleting();
    // Ends the loop within a cycle and waits for it. The loop reaches the
    // thread through fThread until it has left, so fThread is cleared only
    // after the wait.
    if (fThread) {
        delete fThread.get();
        (void)fThread.release();
    }
    TBaseAudioSource::BeforeDestroy();
}

TAudioSourceCapabilities TSilenceAudioSource::GetCapabilities() const
{
    return {ascCueable};
}

void TSilenceAudioSource::SetTickClock(TTickClock iClock)
{
    RunInUpdate([&] { fClock = std::move(iClock); });
}

qint64 TSilenceAudioSource::Now() const
{
    return fClock ? fClock() : static_cast<qint64>(TickCount64());
}

void TSilenceAudioSource::RunSilenceClock()
{
    while (!fThread->IsTerminated() && !IsDeleting()) {
        // A failing cycle (the item's cue positions, the cue data, logging a
        // track) must not stop the clock: the source would play for ever.
        try {
            ClockCycle();
            fLastClockError.clear();
        } catch (const EMessage& e) {
            LogClockError(e.Message(), false);
        } catch (const std::exception& e) {
            LogClockError(QString::fromUtf8(e.what()), true);
        } catch (...) {
            LogClockError(QStringLiteral("unknown error"), true);
        }
        fThread->WaitForEvent(cClockCycle);
    }
}

void TSilenceAudioSource::LogClockError(const QString& iText, bool iProgramError)
{
    // A cycle that keeps failing would write 200 entries a second.
    if (iText == fLastClockError)
        return;
    fLastClockError = iText;
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcError, QStringLiteral("Error in the silence clock: %1").arg(iText));
    if (iProgramError)
        SaveBugReport(Instance(), false);
}

void TSilenceAudioSource::ClockCycle()
{
    RunInUpdate([&] {
        if (!Playing() || IsDeleting())
            return;
        const qint64 now = Now();
        fPosition = static_cast<double>(now - fVirtualStartTime) / 1000.0;
        if (fLastPosition >= 0)
            ReportPassedPoints();
        if (fFadeEnd >= 0 && fPosition > fFadeEnd)
            EndOfFade();
        if (fVirtualStartTime + Milliseconds(fDuration) < now) {
            fPosition = fDuration;
            EndOfFile();
        }
        fLastPosition = fPosition;
    });
}

void TSilenceAudioSource::ReportPassedPoints()
{
    const auto passed = [&](double iPosition) { return iPosition > fLastPosition && iPosition <= fPosition; };
    IPlaylistItem* item = Item();
    if (item && item->IsCueable()) {
        for (int type = 0; type < cCuePositionCount; ++type) {
            if (passed(item->GetEffectiveCuePosition(static_cast<TCuePositionType>(type))))
                QueueMessage(MSG_AUDIOSOURCE_MARKER, {QVariant(type)});
        }
    }
    // The cue data shares the source's lock, which the cycle holds; a copy
    // of its items, since a reached item may run code that edits the list.
    const TRef<ICueDataEnumerator> items = CueData()->GetCueDataEnumerator();
    while (items->MoveNext()) {
        const TRef<ICueDataItem> cueItem = items->GetCurrentItem();
        if (passed(cueItem->GetPosition()))
            CueDataItemReached(cueItem.Get());
    }
}

void TSilenceAudioSource::DoStart()
{
    fVirtualStartTime = Now() - Milliseconds(fPosition);
    fFadeEnd = -1.0;
}

void TSilenceAudioSource::DoFadeOut(double iDuration)
{
    fFadeEnd = fPosition + iDuration;
}

void TSilenceAudioSource::ItemChanged()
{
    TBaseAudioSource::ItemChanged();
    if (Item())
        fDuration = Item()->GetDuration();
}

double TSilenceAudioSource::DoGetDuration() const
{
    return fDuration;
}

double TSilenceAudioSource::DoGetPosition() const
{
    return fPosition;
}

void TSilenceAudioSource::DoSetPosition(double iValue)
{
    fPosition = iValue;
    fLastPosition = iValue;
    if (Playing())
        fVirtualStartTime = Now() - Milliseconds(iValue);
}
