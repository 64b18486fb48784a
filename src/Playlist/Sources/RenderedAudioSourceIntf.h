#pragma once

// Sources whose audio is rendered block by block can say what their last
// render did (the source's frame, when, and its peaks), read from any
// thread without a lock: a window shows a play position 25 times a second
// without waiting for the player, its source or the audio engine.

#include "Foundation/Interface.h"

#include <QtGlobal>

#include <array>
#include <memory>

struct TRenderedPosition
{
    // The source's own frame the last rendered block began on, and its length.
    qint64 Frame = -1;
    quint32 Frames = 0;
    // Steady clock (nanoseconds, as std::chrono::steady_clock) when that render began.
    qint64 TimeNs = 0;
    quint32 Rate = 0;
    // Peaks of that block, linear; 0 for channels the source lacks.
    std::array<float, 2> Peaks{};
};

class TRenderedPositionReader
{
public:
    virtual ~TRenderedPositionReader() = default;
    // False before the first render. Never locks or waits.
    virtual bool Read(TRenderedPosition& oPosition) const noexcept = 0;
};

class IRenderedAudioSource : public virtual IInterface
{
    KV_INTERFACE_ID("{8D3A61F2-0C47-4B95-A2E8-5F19C7B3D064}")
public:
    // Valid for as long as it is held, also after the source has gone
    // (then it reports the last render); null when the source renders nothing.
    virtual std::shared_ptr<const TRenderedPositionReader> GetRenderedPosition() const = 0;

protected:
    ~IRenderedAudioSource() override = default;
};
