#pragma once

// The server settings of a database server's client, kept as plain fields,
// for fakes that only answer its names and dates.

#include "DB/DBClientDatabaseIntf.h"
#include "DB/DBServerTypes.h"

class TFakeDBClientSettings : public virtual IDBClientDatabase
{
public:
    QString GetHost() const override { return fHost; }
    void SetHost(const QString& iValue) override { fHost = iValue; }
    qint32 GetPort() const override { return fPort; }
    void SetPort(qint32 iValue) override { fPort = iValue; }
    QString GetPath() const override { return fPath; }
    void SetPath(const QString& iValue) override { fPath = iValue; }
    bool GetUseSSL() const override { return fUseSSL; }
    void SetUseSSL(bool iValue) override { fUseSSL = iValue; }
    TAudioQualityMapping GetAudioQualityMapping() const override { return fMapping; }
    void SetAudioQualityMapping(const TAudioQualityMapping& iValue) override { fMapping = iValue; }

private:
    QString fHost;
    qint32 fPort = 8840;
    QString fPath;
    bool fUseSSL = false;
    TAudioQualityMapping fMapping;
};
