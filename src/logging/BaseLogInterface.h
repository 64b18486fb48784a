#pragma once

// TBaseLogInterface: what every item log output has in common. Log (on the
// logger's worker) only posts the event to the output's own queue, delayed
// by Delay seconds; the handler, on the shared "Logging" dispatch thread,
// filters it (enabled and active, item type, region, on-air state), calls
// DoLog when its scope is one the output reports, and keeps the not-playing
// bookkeeping: when the last item of the output's types and regions stops,
// a not-playing event follows NotPlayingDelay seconds later unless an item
// starts meanwhile.
//
// TBaseFileLogInterface adds the settings of the file outputs.

#include "Classes/Config/ConfigObject.h"
#include "Foundation/ValueFormats.h"
#include "Foundation/PlaylistItemTypes.h"
#include "logging/LogInterfaceTypes.h"
#include "logging/LoggerIntf.h"
#include "logging/LoggingEvent.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>

class IPlaylist;

// What DoLog is given: the event, and the event's item followed by the
// items that will play after it (empty for the not-playing event).
struct TInternalLoggingEvent
{
    TLoggingEvent Event;
    TRef<IPlaylist> Items;
};

class TBaseLogInterface : public TConfigObject, public virtual ILogInterface
{
    KV_CLASS(TBaseLogInterface, TConfigObject)

public:
    explicit TBaseLogInterface(IInstanceData* iInstance);

    TLoggingScopeOptions GetScope() const override;
    void SetScope(TLoggingScopeOptions iValue) override;
    TPlaylistItemTypes GetIncludeItemTypes() const override;
    void SetIncludeItemTypes(TPlaylistItemTypes iValue) override;
    TSetOfByte GetRegions() const override;
    void SetRegions(const TSetOfByte& iValue) override;
    TLogInterfaceOptions GetOptions() const override;
    void SetOptions(TLogInterfaceOptions iValue) override;
    void Log(const TLoggingEventAndStats& iEvent) override;

    bool GetEnabled() const override { return TConfigObject::GetEnabled(); }
    void SetEnabled(bool iValue) override { TConfigObject::SetEnabled(iValue); }
    bool GetActive() const override { return TConfigObject::GetActive(); }
    void SetActive(bool iValue) override { TConfigObject::SetActive(iValue); }
    QString GetCaption() const override { return TConfigObject::GetCaption(); }

    // The template with the event's values: placeholders with "+" signs
    // refer to the following items of iEvent.Items.
    QString ExpandVariables(const QString& iTemplate, const TInternalLoggingEvent& iEvent) const;
    // iText in the output's TextEncoding.
    QByteArray EncodeText(const QString& iText) const;

protected:
    ~TBaseLogInterface() override;

    // Writes "Regions" only when it differs from [0].
    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    void DoProcessMessage(const TMessageRec& iMessage) override;
    // Keeps the copy of the delay that Log reads.
    void IncrementUpdateState() override;

    // One event that passed the filters, on the "Logging" thread inside the
    // output's update transaction. An exception is logged by the queue.
    virtual void DoLog(const TInternalLoggingEvent& iEvent) = 0;

    // For configuration reads, which run inside the update transaction.
    void SetScopeUnlocked(TLoggingScopeOptions iValue) { fScope = iValue; }
    TLoggingScopeOptions ScopeUnlocked() const { return fScope; }
    // Inside the output's update transaction (DoLog).
    qint32 DelayUnlocked() const { return fDelay; }

private:
    void HandleLogEvent(TLoggingEventAndStats iRecord);
    void HandleNotPlaying(const TLoggingEventAndStats& iRecord);
    bool AnythingPlaying(const TLoggingStats& iStats) const;
    void RefreshDelayCopy();

    TLoggingScopeOptions fScope;
    TPlaylistItemTypes fIncludeItemTypes;
    TLogInterfaceOptions fOptions;
    qint32 fDelay = 0;
    bool fDelayMilliseconds = false;
    TSetOfByte fRegions;
    qint32 fNotPlayingDelay = 10;
    TTextEncoding fTextEncoding = teDefault;
    // "Logging" thread only.
    qint64 fNotPlayingSeq = 0;
    bool fWasActive = false;
    // Seconds; read by Log without the lock, so the logger's worker never
    // waits for an output that is reporting.
    std::atomic<qint32> fDelayCopy{0};
};

class IBaseFileLogInterface : public virtual ILogInterface
{
    KV_INTERFACE_ID("{1B7F4C2E-95A3-4E08-B6D1-8C3A7E5F2094}")
protected:
    ~IBaseFileLogInterface() override = default;
};

class TBaseFileLogInterface : public TBaseLogInterface, public virtual IBaseFileLogInterface
{
    KV_CLASS(TBaseFileLogInterface, TBaseLogInterface)

public:
    using TBaseLogInterface::TBaseLogInterface;

protected:
    ~TBaseFileLogInterface() override;

    // "%s (%s)": the class description and the file name.
    QString GetDefaultCaption() const override;

    QString fFilename;
    bool fOverwrite = false;
    bool fUTF8Encoding = false;
};
