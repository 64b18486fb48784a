#pragma once

// TPeakDataService (IPeakDataService): the waveform peak cache, a SQLite
// file (the "Options"/"PeakdataFile" setting, default "peakdata.db" in the
// root folder) of 16384-byte blocks keyed by the source's cache URL, level
// and index. Writes prune rows not used for 14 days, at most once an hour.
//
// Every operation opens its own connection and holds the service's update
// lock throughout, so one operation of the process uses the file at a
// time; a lock of another process is waited for at most cCacheBusyTimeout.
// Failures of reads and writes are warnings in the system log and a
// negative result; DeletePeakData raises.

#include "Classes/Objects/UpdateObject.h"
#include "GUI/PeakDataServiceIntf.h"

class ISQLConnection;

inline constexpr int cPeakDataLifetimeDays = 14;

class TPeakDataService : public TUpdateObject, public virtual IPeakDataService
{
    KV_CLASS(TPeakDataService, TUpdateObject)

public:
    explicit TPeakDataService(IInstanceData* iInstance);

    QString GetFilename() const { return fFilename; }
    double GetCacheThreshold() override;
    void SetCacheThreshold(double iValue) override;
    bool GetPeakData(const QString& iURL, int iLevel, TPeakData& oData, TDateTime iFileDate, int iIndex) override;
    void SetPeakData(const QString& iURL, int iLevel, const TPeakData& iData, int iIndex) override;
    void DeletePeakData(const QString& iURL) override;
    void FillCache(const QString& iURL, IPeakAnalyzer* iAnalyzer, TDateTime iFileDate) override;

protected:
    ~TPeakDataService() override;

private:
    TRef<ISQLConnection> Connect() const;
    void Warn(const QString& iText) const;

    const QString fFilename;
    double fCacheThreshold = 120;
    TDateTime fLastPruneCheck;
};
