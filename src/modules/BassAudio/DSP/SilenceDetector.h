#pragma once

// Silence detection over interleaved float audio: audio counts as silence
// once no sample has reached the threshold for the alarm duration; the
// first loud sample after that ends it. Process runs on the mixing thread:
// it only changes its own state and reports the transitions, which the
// installer delivers (MSG_SILENCE_ALARM, MSG_SILENCE_OK) off that thread.

#include <QtGlobal>

enum class TSilenceTransition
{
    None,
    // Silence began.
    Alarm,
    // Audio came back after an alarm.
    Ok,
};

class TSilenceDetectorState
{
public:
    // iBytesPerSecond and iPosition: of the channel's float samples.
    TSilenceDetectorState(float iThresholdDB, double iAlarmDuration, qint64 iBytesPerSecond, qint64 iPosition);

    // Calls iReport(TSilenceTransition) for each transition in the block, in order.
    template <class TReport>
    void Process(const float* iSamples, qsizetype iSampleCount, TReport&& iReport) noexcept;

    // control side
    bool IsSilence() const { return fIsSilence; }
    // Bytes seen since the channel's start.
    // control side
    qint64 Position() const { return fPosition; }

private:
    float fThresholdLevelLinear;
    qint64 fAlarmDurationBytes;
    qint64 fPosition;
    qint64 fLastOverPosition;
    bool fIsSilence = false;
};

// render path
template <class TReport>
void TSilenceDetectorState::Process(const float* iSamples, qsizetype iSampleCount, TReport&& iReport) noexcept
{
    for (qsizetype s = 0; s < iSampleCount; ++s) {
        const float sample = iSamples[s];
        if ((sample < 0 ? -sample : sample) >= fThresholdLevelLinear) {
            fLastOverPosition = fPosition;
            if (fIsSilence) {
                fIsSilence = false;
                iReport(TSilenceTransition::Ok);
            }
        } else if (!fIsSilence && fPosition - fLastOverPosition >= fAlarmDurationBytes) {
            fIsSilence = true;
            iReport(TSilenceTransition::Alarm);
        }
        fPosition += qint64(sizeof(float));
    }
}
