/*
 * Converts the detector's settings into the units its sample loop compares: linear amplitude and
 * bytes.
 */
#include "SilenceDetector.h"

#include "Foundation/LevelTools.h"

// The last loud position starts at iPosition, so silence from the outset still needs the full
// duration.
TSilenceDetectorState::TSilenceDetectorState(float iThresholdDB, double iAlarmDuration, qint64 iBytesPerSecond,
                                             qint64 iPosition)
    : fThresholdLevelLinear(DBToLinear(iThresholdDB))
    , fAlarmDurationBytes(static_cast<qint64>(double(iBytesPerSecond) * iAlarmDuration))
    , fPosition(iPosition)
    , fLastOverPosition(iPosition)
{
}
