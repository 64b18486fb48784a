#pragma once

// The persistent cache of waveform peak data, kept by the core GUI module
// (ICoreGUIModule, CoreGUIModuleIntf.h): blocks of peak values per file,
// level and index, so waveforms of known files draw at once.

#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "modules/BassAudio/AudioEngineIntf.h"

#include <QString>

class IPeakDataService : public virtual IInterface
{
    KV_INTERFACE_ID("{4E7B2D90-1C6A-4F83-B5D2-9A0E3C7F6B14}")
public:
    // Seconds a block must span at least to be stored.
    virtual double GetCacheThreshold() = 0;
    virtual void SetCacheThreshold(double iValue) = 0;
    // True on a hit for a block stored not before iFileDate.
    virtual bool GetPeakData(const QString& iURL, int iLevel, TPeakData& oData, TDateTime iFileDate, int iIndex) = 0;
    virtual void SetPeakData(const QString& iURL, int iLevel, const TPeakData& iData, int iIndex) = 0;
    virtual void DeletePeakData(const QString& iURL) = 0;
    // Hands every block of iURL not older than iFileDate to the analyzer's SetCacheData.
    virtual void FillCache(const QString& iURL, IPeakAnalyzer* iAnalyzer, TDateTime iFileDate) = 0;

protected:
    ~IPeakDataService() override = default;
};
