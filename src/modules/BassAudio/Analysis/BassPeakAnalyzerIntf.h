#pragma once

// The audio engine's peak analyzer (TBassPeakAnalyzer): a second
// SetCacheData with the same parameters and effect as IPeakAnalyzer's.

#include "modules/BassAudio/AudioEngineIntf.h"

class IBassPeakAnalyzer : public virtual IPeakAnalyzer
{
    KV_INTERFACE_ID("{22CB29B5-DE9A-4FF6-9D9E-DA4E91A9D70C}")
public:
    virtual void SetCacheData(int iLevel, int iIndex, const TPeakData& iData) = 0;

protected:
    ~IBassPeakAnalyzer() override = default;
};
