#pragma once

// The engine's own sound effects, which the built-in DSP plug-ins set on
// their worker (DSPWorker.h): volume, channel mix, dynamic amplification,
// two compressors and echo. Each takes its settings as a row of 4-byte
// cells in the order of the effect library's parameter records (floats and
// 32-bit integers; a channel cell of -1 means every channel of the worker,
// any other value is a mask of its 0-based channels).
//
// SetParameters runs on the control side (any thread, one at a time) and
// publishes the row through a sequence count; Process runs on the render
// path, takes up the newest row at its next block, and neither locks,
// allocates, logs nor throws. A block never depends on how the audio was
// cut into blocks: every effect keeps its state per frame.

#include "modules/BassAudio/DSP/SilenceDetector.h"

#include <QList>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// Effect types (the numbers of the effect library).
inline constexpr quint32 cFXVolume = 0x10003;
inline constexpr quint32 cFXMix = 0x10007;
inline constexpr quint32 cFXDamp = 0x10008;
inline constexpr quint32 cFXCompressor = 0x1000F;
inline constexpr quint32 cFXCompressor2 = 0x10011;
inline constexpr quint32 cFXEcho4 = 0x10014;
// The silence watch of the silence detector plug-in: audio passes unchanged.
inline constexpr quint32 cFXSilenceWatch = 0x20001;

// The channel cell's "all channels".
inline constexpr qint32 cFXAllChannels = -1;
// Most cells of a row (the mix effect's 30 channel masks).
inline constexpr int cFXMaxCells = 32;
// Most channels a worker carries.
inline constexpr int cFXMaxChannels = 30;

quint32 FloatCell(float iValue);
quint32 IntegerCell(qint32 iValue);
float CellFloat(quint32 iCell);

class TDSPEffect
{
public:
    virtual ~TDSPEffect() = default;
    TDSPEffect(const TDSPEffect&) = delete;
    TDSPEffect& operator=(const TDSPEffect&) = delete;

    // Control side: the new row, taken up at the next block. False (and
    // nothing changes) when the row has the wrong length or a value the
    // effect cannot take, or when memory for it cannot be had.
    bool SetParameters(const QList<quint32>& iCells);
    // The row last accepted.
    QList<quint32> Parameters() const;

    int Channels() const { return fChannels; }
    int Rate() const { return fRate; }

    // Render path: iFrames interleaved frames of Channels() channels, in place.
    // render path
    virtual void Process(float* ioSamples, uint32_t iFrames) noexcept = 0;

protected:
    TDSPEffect(int iRate, int iChannels, int iCellCount);

    // Control side, before the row is published: checks it and prepares
    // what it needs (memory). False refuses it.
    virtual bool Prepare(const quint32* iCells);
    // Render path: copies the newest row into oCells when it is newer than
    // the one taken last; true then.
    bool TakeParameters(std::array<quint32, cFXMaxCells>& oCells) noexcept;
    // Whether channel iChannel is processed under the channel cell iCell.
    static bool Selected(quint32 iCell, int iChannel) noexcept;

    const int fRate;
    const int fChannels;
    const int fCellCount;

private:
    // Odd while the control side writes the cells.
    std::atomic<uint32_t> fVersion{0};
    std::array<std::atomic<quint32>, cFXMaxCells> fCells{};
    uint32_t fTakenVersion = 0; // render path
    QList<quint32> fAccepted;    // control side
};

// Creates the effect of type iType for a worker of iChannels channels at
// iRate; nothing for an unknown type or a channel count it cannot serve.
std::unique_ptr<TDSPEffect> CreateDSPEffect(quint32 iType, int iRate, int iChannels);

// ---- the silence watch ----

// The silence detector's state machine (SilenceDetector.h) on the render
// path, over the worker's samples; its transitions wait in a small
// lock-free ring for the watcher thread (TakeEvents). It has no row: new
// settings make a new watch.
class TSilenceWatchEffect final : public TDSPEffect
{
public:
    // iPosition: the worker's byte position the watch starts at.
    TSilenceWatchEffect(int iRate, int iChannels, float iThresholdDB, double iAlarmDuration, qint64 iPosition);

    void Process(float* ioSamples, uint32_t iFrames) noexcept override;

    // Watcher thread: the transitions since the last call, oldest first:
    // true an alarm, false a recovery. When the ring is full the newest
    // transitions are dropped in pairs (alarm and recovery), so the last
    // state reported stays right.
    std::vector<bool> TakeEvents();

private:
    void Push(bool iAlarm) noexcept;

    static constexpr uint32_t cRingSize = 64;
    std::array<std::atomic<uint8_t>, cRingSize> fRing{};
    std::atomic<uint32_t> fHead{0}; // written by the render path
    std::atomic<uint32_t> fTail{0}; // written by the watcher
    TSilenceDetectorState fState;   // render path
    bool fDropping = false;         // render path: an alarm was dropped
};
