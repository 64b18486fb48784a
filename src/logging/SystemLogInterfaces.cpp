/*
 * Implements the outputs that receive system log entries: a text file, the syslog socket and
 * e-mail. Log only queues an entry; the output's own worker then runs HandleProcessItem, which
 * filters with Passes and calls the DoLog of the concrete class. DoTurnOn copies the configured
 * fields into fFilter and the fWork members before the worker starts, so the worker reads them
 * without the object's lock, and the setters do not touch these copies. DoTurnOff ends the worker
 * before ReleaseWorker frees what DoLog uses. Failures are logged as local-only entries, which do
 * not come back to the outputs.
 */
#include "logging/SystemLogInterfaces.h"

#include "Classes/Instance/ConfiguredEmail.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/AsyncQueue.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/LogEntryFormats.h"
#include "Foundation/PathTools.h"
#include "Foundation/TextTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cDefaultFilenameFormat = QStringLiteral("SystemLog-%Y-%M-%D.log");
const QString cDefaultSyslogSocket = QStringLiteral("/dev/log");
const QString cDefaultEmailBody = QStringLiteral("$LEVEL $TIME $MESSAGE");

// RFC 3164 severities of the user facility (1).
int SyslogPriority(TLogCategory iCategory)
{
    // The facility sits above the three severity bits: 1 shifted by 3 is 8, so an error gives 8 |
    // 3 = 11, a warning 12 and everything else 14.
    constexpr int cUserFacility = 1 << 3;
    switch (iCategory) {
    case lcError:
        return cUserFacility | 3;
    case lcWarning:
        return cUserFacility | 4;
    // The remaining categories, debug entries among them, are sent with the informational
    // severity.
    default:
        return cUserFacility | 6;
    }
}

// "Mmm dd hh:mm:ss" with an English month and the day padded by a blank.
QByteArray SyslogTimestamp(TDateTime iTimestamp)
{
    // A fixed table, because the syslog format wants English names whatever the locale is.
    static const char* const cMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto parts = iTimestamp.Decode();
    // Keeps the table index within 0 to 11 even if decoding yields a month outside 1 to 12.
    const int month = std::clamp(int(parts.Month), 1, 12);
    char text[32];
    std::snprintf(text, sizeof text, "%s %2d %02d:%02d:%02d", cMonths[month - 1], int(parts.Day), int(parts.Hour),
                  int(parts.Minute), int(parts.Second));
    return QByteArray(text);
}

// A match anywhere in the text; an empty match does not count.
bool HasNonEmptyMatch(const QRegularExpression& iPattern, const QString& iText)
{
    // All matches have to be looked at, since the first may be empty. The pattern "x*" matches
    // "abxc" emptily at the start and only later finds the "x", which makes the result true; in
    // "abc" it finds empty matches only, so the result is false.
    QRegularExpressionMatchIterator matches = iPattern.globalMatch(iText);
    while (matches.hasNext())
        if (matches.next().capturedLength() > 0)
            return true;
    return false;
}

} // namespace

QString ExpandEntryTemplate(const QString& iTemplate, const TSystemLogEntry& iEntry)
{
    // $MESSAGE is replaced last, so the message itself is not treated as a template: a logged
    // "$TIME" appears in the mail as these five characters.
    QString text = iTemplate;
    text.replace(QStringLiteral("$LEVEL"), TEnum<TLogCategory>::ToCaption(iEntry.LogLevel));
    text.replace(QStringLiteral("$TIME"), FormatDateTimeEx(QStringLiteral("ddddd ttt"), false, iEntry.Timestamp));
    text.replace(QStringLiteral("$MESSAGE"), iEntry.LogMessage);
    return text;
}

// ---- TSystemLogInterfaceList ----

KV_DEFINE_CLASS(TSystemLogInterfaceList, [](TClassInfoBuilder<TSystemLogInterfaceList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("SystemLogInterfaces")));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("SystemLogInterface")));
    b.Attribute(ListGUIDAttribute(ISystemLogInterfaceList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(ISystemLogInterface::InterfaceID()));
    b.Implements<ISystemLogInterfaceList>();
})

TSystemLogInterfaceList::~TSystemLogInterfaceList() = default;

TRef<ISystemLogInterface> TSystemLogInterfaceList::GetItem(int iIndex) const
{
    return RunInRead([&] { return QueryForced<ISystemLogInterface>(ItemAt(iIndex)); });
}

// Builds a snapshot under one read lock. Each element holds its own reference, so the caller can
// loop over the result without the lock while the list changes; the system log's worker does so
// for every entry.
QList<TRef<ISystemLogInterface>> TSystemLogInterfaceList::Items() const
{
    return RunInRead([&] {
        QList<TRef<ISystemLogInterface>> items;
        items.reserve(ItemCount());
        for (int index = 0; index < ItemCount(); ++index)
            items.append(QueryForced<ISystemLogInterface>(ItemAt(index)));
        return items;
    });
}

// The result of the query is dropped, as the conversion itself is the check. GetItem and Items
// apply the same conversion to whatever the list holds.
void TSystemLogInterfaceList::CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex)
{
    TConfigObjectList::CheckInsert(iItem, iMetadata, iIndex);
    QueryForced<ISystemLogInterface>(iItem);
}

// ---- TBaseSystemLogInterface ----

KV_DEFINE_CLASS(TBaseSystemLogInterface, [](TClassInfoBuilder<TBaseSystemLogInterface>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("System log interface")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("SystemLogInterface")));
    b.Implements<ISystemLogInterface>();
    b.Field("fCategories", &TBaseSystemLogInterface::fCategories,
            PersistentEnumSetListAttribute(QStringLiteral("Categories"), QStringLiteral("All")));
    b.Field("fMustMatch", &TBaseSystemLogInterface::fMustMatch,
            PersistentStringAttribute(QStringLiteral("MustMatch"), QString()));
    b.Field("fMustNotMatch", &TBaseSystemLogInterface::fMustNotMatch,
            PersistentStringAttribute(QStringLiteral("MustNotMatch"), QString()));
})

TBaseSystemLogInterface::TBaseSystemLogInterface(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fCategories(TLogCategories::FromMask(0x7F))
{
}

TBaseSystemLogInterface::~TBaseSystemLogInterface() = default;

TLogCategories TBaseSystemLogInterface::GetCategories() const
{
    return LockedRead(fCategories);
}

void TBaseSystemLogInterface::SetCategories(TLogCategories iValue)
{
    LockedWrite(fCategories, iValue);
}

// The lock is held during Enqueue so that DoTurnOff cannot take the queue away in between. While
// the output is off there is no queue, and the entry is dropped.
void TBaseSystemLogInterface::Log(const TSystemLogEntry& iEntry)
{
    std::lock_guard lock(fQueueLock);
    if (fWorkerQueue)
        fWorkerQueue->Enqueue(iEntry);
}

void TBaseSystemLogInterface::DoTurnOn()
{
    TConfigObject::DoTurnOn();
    // The reset also clears Reported, so a pattern that is still invalid is reported once more
    // after each turn-on.
    fFilter = {};
    fFilter.Categories = fCategories;
    // An empty setting means "no such test" and needs a flag of its own: an empty pattern yields
    // empty matches only, so as MustMatch it would reject every entry.
    fFilter.HasMustMatch = !fMustMatch.isEmpty();
    fFilter.HasMustNotMatch = !fMustNotMatch.isEmpty();
    fFilter.MustMatch.setPattern(fMustMatch);
    fFilter.MustNotMatch.setPattern(fMustNotMatch);
    // Has to precede Start, because DoLog depends on what the derived classes set up here.
    PrepareWorker();
    auto queue = std::make_unique<TAsyncQueue<TSystemLogEntry>>(true, GetObjectClassDescription() +
                                                                          QStringLiteral(" Worker"));
    queue->SetOnProcessItem(
        [this](TAsyncQueue<TSystemLogEntry>&, const TSystemLogEntry& iEntry, bool&) { HandleProcessItem(iEntry); });
    queue->Start();
    // Published last: until this point Log finds no queue, so no entry can reach a half-prepared
    // worker. The lock covers the assignment only, not the preparation.
    std::lock_guard lock(fQueueLock);
    fWorkerQueue = std::move(queue);
}

void TBaseSystemLogInterface::DoTurnOff()
{
    TConfigObject::DoTurnOff();
    std::unique_ptr<TAsyncQueue<TSystemLogEntry>> queue;
    {
        std::lock_guard lock(fQueueLock);
        // From here on Log drops new entries, as it finds no queue any more.
        queue = std::move(fWorkerQueue);
    }
    // Waits for the entry in hand outside fQueueLock: the system log's
    // worker may be queueing meanwhile.
    queue.reset();
    // Comes after the worker has ended, since a DoLog still running would use the socket or outbox
    // that is freed here.
    ReleaseWorker();
}

// An invalid pattern blocks entries instead of being ignored, for MustNotMatch as well. Both
// patterns share the Reported flag, and MustMatch is tested first: if both are invalid, the one
// message names MustMatch. The four texts are filled in by a single arg call, so a "%1" inside the
// pattern is left alone.
bool TBaseSystemLogInterface::PatternUsable(const QRegularExpression& iPattern, const char* iKey)
{
    if (iPattern.isValid())
        return true;
    if (!std::exchange(fFilter.Reported, true))
        LogLocalError(Translated("%1: the regular expression %2 \"%3\" is invalid (%4); no entry passes until it "
                                 "is corrected")
                          .arg(GetCaption(), QString::fromLatin1(iKey), iPattern.pattern(), iPattern.errorString()));
    return false;
}

// The category is tested first because it is cheap, and because an entry of an unwanted category
// then does not trigger the report about an invalid pattern. With MustMatch "disk" and
// MustNotMatch "ok", the message "disk full" passes, while "disk ok" and "cpu hot" do not.
bool TBaseSystemLogInterface::Passes(const TSystemLogEntry& iEntry)
{
    if (!fFilter.Categories.Contains(iEntry.LogLevel))
        return false;
    if (fFilter.HasMustMatch) {
        if (!PatternUsable(fFilter.MustMatch, "MustMatch"))
            return false;
        if (!HasNonEmptyMatch(fFilter.MustMatch, iEntry.LogMessage))
            return false;
    }
    if (fFilter.HasMustNotMatch) {
        if (!PatternUsable(fFilter.MustNotMatch, "MustNotMatch"))
            return false;
        if (HasNonEmptyMatch(fFilter.MustNotMatch, iEntry.LogMessage))
            return false;
    }
    return true;
}

void TBaseSystemLogInterface::HandleProcessItem(const TSystemLogEntry& iEntry)
{
    // No exception may leave the handler, as it runs on the worker thread. Exception is caught
    // first to get its own Message(); what() serves the standard exceptions.
    try {
        if (Passes(iEntry))
            DoLog(iEntry);
    } catch (const Exception& error) {
        LogLocalError(error.Message());
    } catch (const std::exception& error) {
        LogLocalError(QString::fromUtf8(error.what()));
    } catch (...) {
    }
    // Counts entries that are done with, including those that were filtered out or failed.
    ++fProcessed;
}

// The final true marks the entry as local-only: it is stored and shown to observers but skips the
// persistent queue. Otherwise each error of a failing output would be handed to that output as a
// new entry and could fail again.
void TBaseSystemLogInterface::LogLocalError(const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcError, iText, nullptr, true);
}

// ---- TFileSystemLogInterface ----

KV_DEFINE_CLASS(TFileSystemLogInterface, [](TClassInfoBuilder<TFileSystemLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("File")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("System Log File")));
    b.Implements<IFileSystemLogInterface>();
    b.Field("fOutputFolder", &TFileSystemLogInterface::fOutputFolder,
            PersistentStringAttribute(QStringLiteral("OutputFolder"), QString()));
    b.Field("fFilenameFormat", &TFileSystemLogInterface::fFilenameFormat,
            PersistentStringAttribute(QStringLiteral("FilenameFormat"), cDefaultFilenameFormat));
})

TFileSystemLogInterface::~TFileSystemLogInterface() = default;

QString TFileSystemLogInterface::GetOutputFolder() const
{
    return LockedRead(fOutputFolder);
}

void TFileSystemLogInterface::SetOutputFolder(const QString& iValue)
{
    LockedWrite(fOutputFolder, iValue);
}

QString TFileSystemLogInterface::GetFilenameFormat() const
{
    return LockedRead(fFilenameFormat);
}

void TFileSystemLogInterface::SetFilenameFormat(const QString& iValue)
{
    LockedWrite(fFilenameFormat, iValue);
}

// Shows the configured folder and the unexpanded name format, not the file being written at the
// moment.
QString TFileSystemLogInterface::GetDefaultCaption() const
{
    return QStringLiteral("%1 (%2)").arg(TBaseSystemLogInterface::GetDefaultCaption(),
                                         IncludeTrailingPathDelimiterOrEmpty(fOutputFolder) + fFilenameFormat);
}

void TFileSystemLogInterface::PrepareWorker()
{
    TBaseSystemLogInterface::PrepareWorker();
    // The root folder stands in for an empty setting, chosen once per turn-on.
    fWorkFolder = fOutputFolder.isEmpty() ? Instance()->GetRootFolder() : fOutputFolder;
    fWorkFormat = fFilenameFormat;
}

void TFileSystemLogInterface::DoLog(const TSystemLogEntry& iEntry)
{
    // Done for every entry, so a folder deleted while the output is running is created again. An
    // existing folder counts as success.
    if (!QDir().mkpath(fWorkFolder))
        throw EFCreateError(QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(fWorkFolder)));
    TExpandVariablesContext context;
    // The name is expanded with the time of the entry, not of the write: an entry logged just
    // before midnight lands in that day's file even if the worker gets to it later.
    context.CurrentTime = iEntry.Timestamp;
    const QString name = ExpandVariablesInContext(Instance(), context, fWorkFormat);
    // A blank name would make the path below point at the folder itself.
    if (name.trimmed().isEmpty())
        throw EInOutError(QStringLiteral("Cannot open the system log file: no file name"));
    const QString path = IncludeTrailingPathDelimiterOrEmpty(fWorkFolder) + name;
    const QString line = FormatDateTimeEx(QStringLiteral("yyyy-mm-dd hh:nn:ss"), false, iEntry.Timestamp) + u'\t' +
                         TEnum<TLogCategory>::ToCaption(iEntry.LogLevel) + u'\t' + iEntry.LogMessage +
                         QStringLiteral("\r\n");
    const QByteArray bytes = StringToAnsiBytes(line);
    AppendFileBytes(path, bytes);
}

// ---- TEventLogSystemLogInterface ----

KV_DEFINE_CLASS(TEventLogSystemLogInterface, [](TClassInfoBuilder<TEventLogSystemLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EventLog")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("System log (syslog)")));
    b.Implements<IEventLogSystemLogInterface>();
    b.Field("fSyslogSocket", &TEventLogSystemLogInterface::fSyslogSocket,
            PersistentStringAttribute(QStringLiteral("SyslogSocket"), cDefaultSyslogSocket));
})

TEventLogSystemLogInterface::TEventLogSystemLogInterface(IInstanceData* iInstance)
    : TBaseSystemLogInterface(iInstance)
{
}

TEventLogSystemLogInterface::~TEventLogSystemLogInterface()
{
    // ReleaseWorker normally closed it already; CloseSocket sets fSocket to -1, so a second call
    // does nothing.
    CloseSocket();
}

// An error of process 123 starts with "<11>", followed by the timestamp and " Kestrova[123]: ",
// then the entry as JSON. No host name is included, as is usual for messages to the local syslog
// socket.
QByteArray TEventLogSystemLogInterface::BuildDatagram(const TSystemLogEntry& iEntry, qint64 iPid)
{
    return '<' + QByteArray::number(SyslogPriority(iEntry.LogLevel)) + '>' + SyslogTimestamp(iEntry.Timestamp) +
           " Kestrova[" + QByteArray::number(iPid) + "]: " + LogEntryToJSONText(iEntry).toLatin1();
}

void TEventLogSystemLogInterface::PrepareWorker()
{
    TBaseSystemLogInterface::PrepareWorker();
    fWorkSocketPath = fSyslogSocket.isEmpty() ? cDefaultSyslogSocket : fSyslogSocket;
}

void TEventLogSystemLogInterface::ReleaseWorker()
{
    // The worker has ended by now, so no send can be using the descriptor.
    CloseSocket();
    TBaseSystemLogInterface::ReleaseWorker();
}

void TEventLogSystemLogInterface::CloseSocket()
{
    if (fSocket >= 0)
        ::close(fSocket);
    fSocket = -1;
}

void TEventLogSystemLogInterface::DoLog(const TSystemLogEntry& iEntry)
{
    const QByteArray path = QFile::encodeName(fWorkSocketPath);
    sockaddr_un address{};
    // The comparison with >= reserves one byte for the terminating zero: where sun_path has 108
    // bytes, the longest accepted path has 107. The structure is zero-initialised, so the bytes
    // after the copied path are already zero.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        throw EMessage(QStringLiteral("The syslog socket path \"%1\" is too long").arg(fWorkSocketPath));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // Opened with the first entry and kept for the following ones. The socket is not connected, so
    // every send names the address again. SOCK_CLOEXEC keeps child processes from inheriting it
    // across exec.
    if (fSocket < 0) {
        fSocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fSocket < 0)
            throw EMessage(QStringLiteral("Cannot open a syslog socket: %1").arg(QString::fromLocal8Bit(strerror(errno))));
    }
    const QByteArray datagram = BuildDatagram(iEntry, ::getpid());
    // With MSG_NOSIGNAL a vanished receiver shows up as an error code instead of a SIGPIPE, which
    // by default would end the process.
    if (::sendto(fSocket, datagram.constData(), size_t(datagram.size()), MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        // Saved first, because close may overwrite errno before the message is built. The failed
        // entry is not sent again; HandleProcessItem reports the exception.
        const int error = errno;
        // A restarted syslog daemon makes a new socket: try a fresh one next time.
        CloseSocket();
        throw EMessage(QStringLiteral("Cannot send to the syslog socket \"%1\": %2")
                           .arg(fWorkSocketPath, QString::fromLocal8Bit(strerror(error))));
    }
}

// ---- TEmailSystemLogInterface ----

KV_DEFINE_CLASS(TEmailSystemLogInterface, [](TClassInfoBuilder<TEmailSystemLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Email")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("E-Mail")));
    b.Implements<IEmailSystemLogInterface>();
    b.Field("fRecipient", &TEmailSystemLogInterface::fRecipient,
            PersistentStringAttribute(QStringLiteral("Recipient"), QString()));
    b.Field("fSubject", &TEmailSystemLogInterface::fSubject,
            PersistentStringAttribute(QStringLiteral("Subject"), QString()));
    b.Field("fBody", &TEmailSystemLogInterface::fBody,
            PersistentStringAttribute(QStringLiteral("Body"), cDefaultEmailBody));
})

TEmailSystemLogInterface::TEmailSystemLogInterface(IInstanceData* iInstance)
    : TBaseSystemLogInterface(iInstance)
{
}

TEmailSystemLogInterface::~TEmailSystemLogInterface() = default;

void TEmailSystemLogInterface::SetRateLimit(int iMails, qint64 iWindowMs)
{
    // One update for both values, so a reader under the lock never sees a new count with an old
    // window. An existing outbox keeps its limits; PrepareWorker hands the new ones to the next
    // outbox.
    RunInUpdate([&] {
        fRateMails = iMails;
        fRateWindowMs = iWindowMs;
    });
}

void TEmailSystemLogInterface::PrepareWorker()
{
    TBaseSystemLogInterface::PrepareWorker();
    fWorkRecipient = fRecipient;
    fWorkSubject = fSubject;
    fWorkBody = fBody;
    IInstanceData* instance = Instance();
    // The callbacks get the instance pointer and a copy of the caption rather than this, so they
    // touch no field of the output. The configuration is fetched anew for each mail, whereas
    // recipient, subject and body stay as they were at turn-on.
    const QString caption = GetCaption();
    fOutbox = std::make_unique<TMailOutbox>(
        QStringLiteral("System log mail"),
        [instance](const TOutgoingMail& iMail) {
            SendConfiguredEmail(instance->GetConfig(), iMail.Recipient, iMail.Subject, iMail.Body);
        },
        [instance, caption](const QString& iError) {
            // Local-only: the report of a failing mail must not become a mail.
            if (ISystemLog* log = instance->GetSystemLog())
                log->Log(lcError, Translated("%1: the mail cannot be sent: %2").arg(caption, iError), nullptr, true);
        },
        fRateMails, fRateWindowMs);
}

void TEmailSystemLogInterface::ReleaseWorker()
{
    // DoLog uses fOutbox without a null check. That holds because the worker lives only between
    // PrepareWorker and this call.
    fOutbox.reset();
    TBaseSystemLogInterface::ReleaseWorker();
}

// The texts are expanded here, while the entry is at hand; sending and the rate limit are left to
// the outbox, so a slow mail server does not hold up this worker.
void TEmailSystemLogInterface::DoLog(const TSystemLogEntry& iEntry)
{
    fOutbox->Enqueue({fWorkRecipient, ExpandEntryTemplate(fWorkSubject, iEntry), ExpandEntryTemplate(fWorkBody, iEntry)});
}
