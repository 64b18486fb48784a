/*
 * Counts the sources playing on a wrapped mixer and notifies observers when the count leaves zero
 * or returns to it. The public increment and decrement open an update and call virtual Do methods,
 * so an override runs inside the same update as the count change. With a parent, the Do methods
 * repeat the change there, and destruction hands back what is left.
 */
#include "BassMixer.h"

#include "Classes/Messaging/KestrovaMessages.h"

#include <algorithm>
#include <utility>

// ---- TBassMixer ----

KV_DEFINE_CLASS(TBassMixer, [](TClassInfoBuilder<TBassMixer>&) {})

TBassMixer::TBassMixer(IInstanceData* iInstance, TBassHandle iChannel, int iRegionCount)
    : TUpdateObject(iInstance), fChannel(iChannel), fRegionCount(iRegionCount)
{
    TAlChannelInfo info;
    if (AlChannelGetInfo(iChannel, info)) {
        fChannelCount = static_cast<int>(info.Channels);
        fSampleRate = static_cast<int>(info.Rate);
    }
}

TBassMixer::~TBassMixer() = default;

int TBassMixer::GetChannelsPerRegion() const
{
    // Integer division: 8 channels in 4 regions give 2. Without regions the whole channel count
    // stands, which also avoids dividing by zero.
    return fRegionCount > 0 ? fChannelCount / fRegionCount : fChannelCount;
}

bool TBassMixer::IsMuted() const
{
    return false;
}

void TBassMixer::IncActiveSourceCount(int iIncrement)
{
    RunInUpdate([&] { DoIncActiveSourceCount(iIncrement); });
}

void TBassMixer::DecActiveSourceCount(int iIncrement)
{
    RunInUpdate([&] { DoDecActiveSourceCount(iIncrement); });
}

int TBassMixer::GetActiveSourceCount() const
{
    return LockedRead(fActiveSourceCount);
}

void TBassMixer::DoIncActiveSourceCount(int iIncrement)
{
    const int old = fActiveSourceCount;
    fActiveSourceCount = old + iIncrement;
    // Only the step from zero is reported: 0 to 2 notifies, 2 to 3 does not.
    if (old <= 0 && fActiveSourceCount > 0)
        NotifyObservers(MSG_MIXER_ACTIVE, nullptr);
}

void TBassMixer::DoDecActiveSourceCount(int iIncrement)
{
    // A count of 3 lowered by 5 loses 3, so it ends at 0 and reports inactive once.
    const int decrement = std::min(iIncrement, fActiveSourceCount);
    const int old = fActiveSourceCount;
    fActiveSourceCount = old - decrement;
    if (old > 0 && decrement == old)
        NotifyObservers(MSG_MIXER_INACTIVE, nullptr);
}

// ---- TBassMixerWithParent ----

KV_DEFINE_CLASS(TBassMixerWithParent, [](TClassInfoBuilder<TBassMixerWithParent>&) {})

TBassMixerWithParent::TBassMixerWithParent(IInstanceData* iInstance, TRef<IAudioSink> iParentMixer,
                                           TBassHandle iChannel, int iRegionCount)
    : TBassMixer(iInstance, iChannel, iRegionCount), fParentMixer(std::move(iParentMixer))
{
}

TBassMixerWithParent::~TBassMixerWithParent()
{
    // fParentMixer is still held here; after a slave's destructor the count is already 0 and this
    // does nothing.
    ReturnCountToParent();
}

bool TBassMixerWithParent::IsMuted() const
{
    return fParentMixer && fParentMixer->IsMuted();
}

void TBassMixerWithParent::DoIncActiveSourceCount(int iIncrement)
{
    TBassMixer::DoIncActiveSourceCount(iIncrement);
    if (fParentMixer)
        fParentMixer->IncActiveSourceCount(iIncrement);
}

void TBassMixerWithParent::DoDecActiveSourceCount(int iIncrement)
{
    TBassMixer::DoDecActiveSourceCount(iIncrement);
    if (fParentMixer)
        fParentMixer->DecActiveSourceCount(iIncrement);
}

void TBassMixerWithParent::ReturnCountToParent()
{
    RunInUpdate([&] {
        // Read inside the update, so no other change can fall between reading the count and
        // returning it.
        const int count = ActiveSourceCount();
        if (count > 0)
            DoDecActiveSourceCount(count);
    });
}

// ---- TBassSlaveMixer ----

KV_DEFINE_CLASS(TBassSlaveMixer, [](TClassInfoBuilder<TBassSlaveMixer>&) {})

TBassSlaveMixer::TBassSlaveMixer(IInstanceData* iInstance, const TRef<IAudioSink>& iParentMixer,
                                 TRef<IInterface> iLocker)
    : TBassMixerWithParent(iInstance, iParentMixer, iParentMixer->GetHandle(), iParentMixer->GetRegionCount())
    , fLocker(std::move(iLocker))
{
}

// The base destructor returns the count too, but runs only after fLocker is destroyed, hence the
// earlier call here.
TBassSlaveMixer::~TBassSlaveMixer()
{
    // The device access ends only after the parent has its count back.
    ReturnCountToParent();
    fLocker = nullptr;
}
