#pragma once

// TFileLogInterface ("File", "Log file"): one text line per logging event,
// expanded from Format, appended to the file Filename names (also a
// template, expanded per event; missing folders are made). With Overwrite
// the file holds only the last line and is replaced atomically. Older
// configurations with StartFormat/StopFormat are converted when read.

#include "logging/BaseLogInterface.h"

class IFileLogInterface : public virtual IBaseFileLogInterface
{
    KV_INTERFACE_ID("{5C2A8E14-07D9-4B63-A1F5-E93B6D4C2A70}")
protected:
    ~IFileLogInterface() override = default;
};

class TFileLogInterface : public TBaseFileLogInterface, public virtual IFileLogInterface
{
    KV_CLASS(TFileLogInterface, TBaseFileLogInterface)

public:
    using TBaseFileLogInterface::TBaseFileLogInterface;

protected:
    ~TFileLogInterface() override;

    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoLog(const TInternalLoggingEvent& iEvent) override;

private:
    QString fFormat;
};
