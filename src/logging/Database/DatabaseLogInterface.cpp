/*
 * Turns a logging event into an SQL statement with bound values and queues it for a writer thread.
 * DoLog binds the configured template through BindStatement, which walks it with FindPlaceholder
 * and asks ExpandVariable for the values, then passes the result on together with the URL. The
 * writer is made by the first event and goes in DoTurnOff or BeforeDestroy; an event after
 * DoTurnOff makes a new one. As the URL travels with each statement, a changed URL applies to
 * later events and not to those already waiting.
 */
#include "logging/Database/DatabaseLogInterface.h"

#include "logging/Database/DatabaseLogWriter.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/ExpandVariables.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// A placeholder as the expander reads it: "%", the "+" signs choosing an
// upcoming item, an optional "^" (upper case), the letter and an optional
// argument in braces. The "^" is read apart, so "%^b" is the title in upper
// case rather than a letter "^" followed by text.
struct TPlaceholder
{
    qsizetype Start = 0;
    qsizetype End = 0;
    int Plus = 0;
    bool Upper = false;
    QChar Letter;
    QString Argument;
};

// The next placeholder at or after iFrom; false when no "%" is followed by a
// character that is not white space.
bool FindPlaceholder(const QString& iText, qsizetype iFrom, TPlaceholder& oPlaceholder)
{
    for (qsizetype percent = iText.indexOf(u'%', iFrom); percent >= 0; percent = iText.indexOf(u'%', percent + 1)) {
        qsizetype position = percent + 1;
        int plus = 0;
        while (position < iText.size() && iText.at(position) == u'+') {
            ++plus;
            ++position;
        }
        bool upper = false;
        // The "^" is a flag only when a character other than white space follows it. At the end of
        // the text or before a space it is taken as the letter itself.
        if (position + 1 < iText.size() && iText.at(position) == u'^' && !iText.at(position + 1).isSpace()) {
            upper = true;
            ++position;
        }
        // A "%" at the end or before white space, as in "50 % of", stays plain text and the search
        // goes on with the next "%". Any other character counts as a letter, punctuation included.
        if (position >= iText.size() || iText.at(position).isSpace())
            continue;
        oPlaceholder.Start = percent;
        oPlaceholder.Plus = plus;
        oPlaceholder.Upper = upper;
        oPlaceholder.Letter = iText.at(position);
        ++position;
        oPlaceholder.Argument.clear();
        if (position < iText.size() && iText.at(position) == u'{') {
            // The first "}" ends the argument, so braces do not nest. Without one the argument
            // stays empty and the "{" remains part of the statement's text.
            const qsizetype close = iText.indexOf(u'}', position + 1);
            if (close >= 0) {
                oPlaceholder.Argument = iText.mid(position + 1, close - position - 1);
                position = close + 1;
            }
        }
        // End is one past the placeholder: "%+^a{x}" at position 0 gives Plus 1, Upper true,
        // Letter "a", Argument "x" and End 7.
        oPlaceholder.End = position;
        return true;
    }
    return false;
}

} // namespace

KV_DEFINE_CLASS(TDatabaseLogInterface, [](TClassInfoBuilder<TDatabaseLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Database")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SQL Database")));
    b.Implements<IDatabaseLogInterface>();
    b.Field("fURL", &TDatabaseLogInterface::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
    b.Field("fStatement", &TDatabaseLogInterface::fStatement,
            PersistentStringAttribute(QStringLiteral("Statement"), QString()));
})

TDatabaseLogInterface::~TDatabaseLogInterface() = default;

void TDatabaseLogInterface::TWriterDeleter::operator()(TDatabaseLogWriter* iWriter) const
{
    delete iWriter;
}

void TDatabaseLogInterface::BeforeDestroy()
{
    // Deleting the writer joins its thread, so this can block until a running database call
    // returns, and the lock is held meanwhile.
    RunInUpdate([&] { fWriter.reset(); });
    TBaseLogInterface::BeforeDestroy();
}

int TDatabaseLogInterface::WaitingCount() const
{
    // The lock keeps the writer from being deleted during the call. No writer means nothing waits.
    return RunInRead([&] { return fWriter ? fWriter->WaitingCount() : 0; });
}

QString TDatabaseLogInterface::GetURL() const
{
    return LockedRead(fURL);
}

void TDatabaseLogInterface::SetURL(const QString& iValue)
{
    LockedWrite(fURL, iValue);
}

QString TDatabaseLogInterface::GetStatement() const
{
    return LockedRead(fStatement);
}

void TDatabaseLogInterface::SetStatement(const QString& iValue)
{
    LockedWrite(fStatement, iValue);
}

QString TDatabaseLogInterface::GetDefaultCaption() const
{
    return QCoreApplication::translate("Kestrova", "SQL Database");
}

void TDatabaseLogInterface::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseLogInterface::DoSetConfig(iConfig);
    // A configured Statement wins. Only without one is StopStatement read, and only a non-empty
    // StopStatement changes the scope, to lsoOnStop.
    if (!fStatement.isEmpty())
        return;
    fStatement = iConfig->ReadString(QStringLiteral("StopStatement"), QString());
    if (!fStatement.isEmpty())
        SetScopeUnlocked(TLoggingScopeOptions{lsoOnStop});
}

// Example: "VALUES (%a, %^b)" becomes "VALUES (:p1, :p2)", with the second value in upper case. A
// placeholder used twice gets two markers and two values.
TBoundLogStatement TDatabaseLogInterface::BindStatement(const QString& iStatement,
                                                        const TInternalLoggingEvent& iEvent) const
{
    const TExpandVariablesContext context = TExpandVariablesContext::FromLoggingEvent(iEvent.Event);
    const int itemCount = iEvent.Items ? iEvent.Items->GetCount() : 0;
    TBoundLogStatement result;
    qsizetype from = 0;
    TPlaceholder placeholder;
    while (FindPlaceholder(iStatement, from, placeholder)) {
        result.SQL += QStringView(iStatement).mid(from, placeholder.Start - from);
        // Numbered before the value is appended, so marker ":p1" belongs to Values[0]. The writer
        // binds by this same rule, so the two must change together.
        result.SQL += QStringLiteral(":p%1").arg(result.Values.size() + 1);

        TExpandVariablesContext itemContext = context;
        TRef<IPlaylistItem> item;
        if (placeholder.Plus < itemCount) {
            item = iEvent.Items->GetItem(placeholder.Plus);
            // Plus 0 is the first item of the event and 1 the one after it. The first item's start
            // is reckoned back from FakeNow. TDateTime counts in days, hence the division: with an
            // ActualDuration of 21600 seconds a quarter of a day is taken off, so noon gives
            // 06:00.
            itemContext.StartTime =
                placeholder.Plus == 0
                    ? TDateTime(Instance()->FakeNow().Value() - iEvent.Event.ActualDuration / 86400.0)
                    : iEvent.Items->GetStartTime(placeholder.Plus, sttCalculated);
        } else {
            // Reached when the event has no such item, as for "%+a" with a single item, or no item
            // list at all. The expander then gets a null item and the event's own time.
            itemContext.StartTime = iEvent.Event.CurrentTimestamp;
        }
        QString value = ExpandVariable(Instance(), itemContext, item.Get(), placeholder.Argument, placeholder.Letter);
        if (placeholder.Upper)
            value = value.toUpper();
        result.Values.append(value);
        from = placeholder.End;
    }
    // The text after the last placeholder, or the whole statement when it has none.
    result.SQL += QStringView(iStatement).mid(from);
    return result;
}

void TDatabaseLogInterface::DoTurnOff()
{
    fWriter.reset();
    TBaseLogInterface::DoTurnOff();
}

void TDatabaseLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    if (fURL.isEmpty())
        throw Exception(QCoreApplication::translate("Kestrova", "%1: no database is set").arg(GetCaption()));
    // Bound now rather than when written, so a statement that waits out an outage still carries
    // the values of its own event.
    TBoundLogStatement statement = BindStatement(fStatement, iEvent);
    if (Instance()->GetOptions().Contains(goDebugMode))
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcInfo, QStringLiteral("Database log: url=%1").arg(MaskConnectionStringPassword(fURL)));
    // The caption is handed over once, so a caption changed later shows in the writer's messages
    // only after the writer has been replaced.
    if (!fWriter)
        fWriter.reset(new TDatabaseLogWriter(Instance(), GetCaption()));
    fWriter->Enqueue(fURL, std::move(statement));
}

QString MaskConnectionStringPassword(const QString& iConnectionString)
{
    return RedactConnectionSecrets(iConnectionString);
}
