#pragma once

// The system log outputs: system log entries beyond the daily files, into
// text files of their own layout (TFileSystemLogInterface), into the
// system's syslog (TEventLogSystemLogInterface; its class ID "EventLog"
// stays for older configurations) and into e-mails
// (TEmailSystemLogInterface). They work where the system log is persistent:
// its worker hands each entry that was not logged local-only to every
// enabled output (Log), which only queues it.
//
// Each output has a worker thread of its own while it is on, named after
// its class description and " Worker"; it filters the entries (categories,
// MustMatch, MustNotMatch: searched anywhere in the message, case-sensitive)
// and calls DoLog. Settings are copied for the worker when the output turns
// on; every setting change restarts a running output, so the worker never
// takes the object's lock (a restart waits for the worker under that lock).
// A failing DoLog, and a pattern that does not compile (once per start),
// become local-only error entries, which never reach an output again.
//
// Mail outputs send through a rate-limited outbox (logging/MailOutbox.h):
// a flood of entries gives a few mails and one summary, never one mail per
// entry.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"
#include "logging/MailOutbox.h"
#include "logging/SystemLogIntf.h"

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

template <class T>
class TAsyncQueue;

class TSystemLogInterfaceList : public TConfigObjectList, public virtual ISystemLogInterfaceList
{
    KV_CLASS(TSystemLogInterfaceList, TConfigObjectList)

public:
    using TConfigObjectList::TConfigObjectList;

    int GetCount() const override { return TConfigObjectList::GetCount(); }
    TRef<ISystemLogInterface> GetItem(int iIndex) const override;
    // The outputs in list order, under the read lock.
    QList<TRef<ISystemLogInterface>> Items() const;

protected:
    ~TSystemLogInterfaceList() override;

    // Every item is a system log output.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};

class TBaseSystemLogInterface : public TConfigObject, public virtual ISystemLogInterface
{
    KV_CLASS(TBaseSystemLogInterface, TConfigObject)

public:
    explicit TBaseSystemLogInterface(IInstanceData* iInstance);

    TLogCategories GetCategories() const override;
    void SetCategories(TLogCategories iValue) override;
    void Log(const TSystemLogEntry& iEntry) override;

    bool GetEnabled() const override { return TConfigObject::GetEnabled(); }
    void SetEnabled(bool iValue) override { TConfigObject::SetEnabled(iValue); }
    bool GetActive() const override { return TConfigObject::GetActive(); }
    void SetActive(bool iValue) override { TConfigObject::SetActive(iValue); }
    QString GetCaption() const override { return TConfigObject::GetCaption(); }

    // Entries the worker has taken, passed or not, since the object was made.
    qint64 GetProcessedCount() const { return fProcessed.load(); }

protected:
    ~TBaseSystemLogInterface() override;

    // Copy the settings for the worker (PrepareWorker), then start it.
    void DoTurnOn() override;
    // Ends the worker after the entry in hand; queued entries are dropped.
    void DoTurnOff() override;

    // Under the object's lock, before the worker starts: copy what DoLog
    // needs. Derived outputs call the inherited one.
    virtual void PrepareWorker() {}
    // After the worker ended, under the object's lock.
    virtual void ReleaseWorker() {}
    // One entry that passed the filters, on the output's worker thread,
    // without the object's lock. An exception becomes a local-only error.
    virtual void DoLog(const TSystemLogEntry& iEntry) = 0;

    // Logs iText as a local-only error entry.
    void LogLocalError(const QString& iText) const;

    TLogCategories fCategories;
    QString fMustMatch;
    QString fMustNotMatch;

private:
    struct TWorkerFilter
    {
        TLogCategories Categories;
        QRegularExpression MustMatch;
        QRegularExpression MustNotMatch;
        bool HasMustMatch = false;
        bool HasMustNotMatch = false;
        bool Reported = false;
    };

    void HandleProcessItem(const TSystemLogEntry& iEntry);
    bool Passes(const TSystemLogEntry& iEntry);
    bool PatternUsable(const QRegularExpression& iPattern, const char* iKey);

    TWorkerFilter fFilter;
    std::atomic<qint64> fProcessed{0};
    // Guards only the queue pointer, so Log never waits for the object's lock.
    std::mutex fQueueLock;
    std::unique_ptr<TAsyncQueue<TSystemLogEntry>> fWorkerQueue;
};

class IFileSystemLogInterface : public virtual ISystemLogInterface
{
    KV_INTERFACE_ID("{E3B71C06-9D54-4A28-8F6E-2C49A1D07B85}")
public:
    virtual QString GetOutputFolder() const = 0;
    virtual void SetOutputFolder(const QString& iValue) = 0;
    virtual QString GetFilenameFormat() const = 0;
    virtual void SetFilenameFormat(const QString& iValue) = 0;

protected:
    ~IFileSystemLogInterface() override = default;
};

class IEventLogSystemLogInterface : public virtual ISystemLogInterface
{
    KV_INTERFACE_ID("{5F28D0A4-71C3-4B96-AE05-93D6B1C42E7A}")
protected:
    ~IEventLogSystemLogInterface() override = default;
};

class IEmailSystemLogInterface : public virtual ISystemLogInterface
{
    KV_INTERFACE_ID("{A90C46E1-3B8F-4D72-95A0-6E1F7C2B58D3}")
protected:
    ~IEmailSystemLogInterface() override = default;
};

// One line per entry: "yyyy-mm-dd hh:nn:ss", a tab, the category caption, a
// tab, the message, in the ANSI code page and ended by CR LF, appended to the
// file FilenameFormat names for the entry's time, in OutputFolder (the
// instance's root folder when empty).
class TFileSystemLogInterface : public TBaseSystemLogInterface, public virtual IFileSystemLogInterface
{
    KV_CLASS(TFileSystemLogInterface, TBaseSystemLogInterface)

public:
    using TBaseSystemLogInterface::TBaseSystemLogInterface;

    QString GetOutputFolder() const override;
    void SetOutputFolder(const QString& iValue) override;
    QString GetFilenameFormat() const override;
    void SetFilenameFormat(const QString& iValue) override;

protected:
    ~TFileSystemLogInterface() override;

    // "%s (%s)": the class description and folder with file name format.
    QString GetDefaultCaption() const override;
    void PrepareWorker() override;
    void DoLog(const TSystemLogEntry& iEntry) override;

private:
    QString fOutputFolder;
    QString fFilenameFormat;
    // The worker's copies.
    QString fWorkFolder;
    QString fWorkFormat;
};

// The entry's JSON text (as in the daily files) as one RFC 3164 datagram to
// the local syslog socket (SyslogSocket, "/dev/log"), ident "Kestrova",
// facility user, priority err, warning or info by category. The socket is
// opened at the first entry and kept while the output is on.
class TEventLogSystemLogInterface : public TBaseSystemLogInterface, public virtual IEventLogSystemLogInterface
{
    KV_CLASS(TEventLogSystemLogInterface, TBaseSystemLogInterface)

public:
    explicit TEventLogSystemLogInterface(IInstanceData* iInstance);

    // The datagram for iEntry at iPid.
    static QByteArray BuildDatagram(const TSystemLogEntry& iEntry, qint64 iPid);

protected:
    ~TEventLogSystemLogInterface() override;

    void PrepareWorker() override;
    void ReleaseWorker() override;
    void DoLog(const TSystemLogEntry& iEntry) override;

private:
    void CloseSocket();

    QString fSyslogSocket;
    // The worker's copies.
    QString fWorkSocketPath;
    int fSocket = -1;
};

// One mail per entry that passes (Subject and Body expanded with the entry
// template), to Recipient or the mail settings' default recipient, through
// the output's rate-limited outbox.
class TEmailSystemLogInterface : public TBaseSystemLogInterface, public virtual IEmailSystemLogInterface
{
    KV_CLASS(TEmailSystemLogInterface, TBaseSystemLogInterface)

public:
    explicit TEmailSystemLogInterface(IInstanceData* iInstance);

    // For tests: the outbox's limit (mails per iWindowMs) from the next start.
    void SetRateLimit(int iMails, qint64 iWindowMs);

protected:
    ~TEmailSystemLogInterface() override;

    void PrepareWorker() override;
    void ReleaseWorker() override;
    void DoLog(const TSystemLogEntry& iEntry) override;

private:
    QString fRecipient;
    QString fSubject;
    QString fBody;
    int fRateMails = TMailOutbox::cDefaultMailsPerWindow;
    qint64 fRateWindowMs = TMailOutbox::cDefaultWindowMs;
    // The worker's copies.
    QString fWorkRecipient;
    QString fWorkSubject;
    QString fWorkBody;
    std::unique_ptr<TMailOutbox> fOutbox;
};

// Every "$LEVEL" becomes the category caption, then every "$TIME" the
// timestamp ("ddddd ttt"), then every "$MESSAGE" the message; case-sensitive,
// each over the result of the one before.
QString ExpandEntryTemplate(const QString& iTemplate, const TSystemLogEntry& iEntry);
