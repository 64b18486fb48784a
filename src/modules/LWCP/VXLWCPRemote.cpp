/*
 * Runs the session with the phone system: DoAfterConnect sends the login, HandleCommand reads the
 * acknowledgement and selects the studio, and later line events become MSG_VX_LINEEVENT. Every
 * outgoing operation ends in SendCommand with a verb, an object and a property text. The settings
 * exist twice: the configured fields behind the getters and setters, and the copy in fRun that the
 * session uses. A changed field therefore reaches the login only after CaptureRunSettings has run
 * again.
 */
#include "modules/LWCP/VXLWCPRemote.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/Network/LineNumbers.h"

#include <QRegularExpression>

KV_DEFINE_CLASS(TVXLWCPRemote, [](TClassInfoBuilder<TVXLWCPRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("VXLWCP")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Livewire")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Telos VX LWCP")));
    b.Field("fUser", &TVXLWCPRemote::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &TVXLWCPRemote::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fStudio", &TVXLWCPRemote::fStudio, PersistentStringAttribute(QStringLiteral("Studio"), QString()));
    b.Implements<IVXLWCPRemote>();
})

const QString TVXLWCPRemote::cMaskedPassword = QStringLiteral("********");

TVXLWCPRemote::TVXLWCPRemote(IInstanceData* iInstance)
    : TBaseLWCPRemote(iInstance)
{
}

TVXLWCPRemote::~TVXLWCPRemote() = default;

void TVXLWCPRemote::SetDefaults()
{
    TBaseLWCPRemote::SetDefaults();
    // Set after the base defaults, so this port replaces any value assigned there.
    fPort = 20518;
}

void TVXLWCPRemote::CaptureRunSettings()
{
    TBaseLWCPRemote::CaptureRunSettings();
    std::lock_guard lock(fRunLock);
    // All three change under one lock, so RunSettings cannot return the user of one configuration
    // with the password of another.
    fRun = {fUser, fPassword, fStudio};
}

TVXLWCPRemote::TRunSettings TVXLWCPRemote::RunSettings() const
{
    std::lock_guard lock(fRunLock);
    return fRun;
}

QString TVXLWCPRemote::LineObject(int iLine)
{
    return iLine == 0 ? QStringLiteral("studio.line") : QStringLiteral("studio.line#%1").arg(iLine);
}

void TVXLWCPRemote::SelectStudio(const QString& iValue)
{
    bool isNumber = false;
    // "3" sends id=3 and "007" sends id=7, while "Studio 3" goes by name. Digits beyond 32 bits
    // fail the conversion and are sent as a name too.
    const int id = iValue.toInt(&isNumber);
    if (isNumber) {
        SendCommand(QStringLiteral("select"), QStringLiteral("studio"), QStringLiteral("id=%1").arg(id));
        return;
    }
    SendCommand(QStringLiteral("select"), QStringLiteral("studio"),
                QStringLiteral("name=") + LWCPQuote(iValue, QStringLiteral("studio name")));
}

void TVXLWCPRemote::CallNumber(int iLine, const QString& iNumber)
{
    SendCommand(QStringLiteral("call"), LineObject(iLine),
                QStringLiteral("number=") + LWCPQuote(iNumber, QStringLiteral("number")));
}

void TVXLWCPRemote::DropCall(int iLine)
{
    SendCommand(QStringLiteral("drop"), LineObject(iLine), QString());
}

void TVXLWCPRemote::TakeCall(int iLine)
{
    SendCommand(QStringLiteral("take"), LineObject(iLine), QString());
}

void TVXLWCPRemote::HoldCall(int iLine, bool iReady)
{
    SendCommand(QStringLiteral("hold"), LineObject(iLine), QStringLiteral("ready=") + LWCPBoolean(iReady));
}

QString TVXLWCPRemote::GetUser() const
{
    return LockedRead(fUser);
}

// Changes the configured value only; a running session keeps the copy in fRun. The same holds for
// the password and the studio.
void TVXLWCPRemote::SetUser(const QString& iValue)
{
    LockedWrite(fUser, iValue);
}

QString TVXLWCPRemote::GetPassword() const
{
    return LockedRead(fPassword);
}

void TVXLWCPRemote::SetPassword(const QString& iValue)
{
    LockedWrite(fPassword, iValue);
}

QString TVXLWCPRemote::GetStudio() const
{
    return LockedRead(fStudio);
}

void TVXLWCPRemote::SetStudio(const QString& iValue)
{
    LockedWrite(fStudio, iValue);
}

void TVXLWCPRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseLWCPRemote::DoAfterConnect(iSender);
    const TRunSettings settings = RunSettings();
    try {
        const QString user = QStringLiteral("user=") + LWCPQuote(settings.User, QStringLiteral("user name"));
        const QString properties =
            user + QStringLiteral(", password=") + LWCPQuote(settings.Password, QStringLiteral("password"));
        // The masked text repeats the user part and puts a fixed eight asterisks in place of the
        // password, so not even its length shows. A property added to the login has to be added to
        // both texts.
        const QString masked = user + QStringLiteral(", password=\"%1\"").arg(cMaskedPassword);
        SendCommand(QStringLiteral("login"), QStringLiteral("cc"), properties, &masked);
    } catch (const ELWCPValueError& error) {
        // Sending it anyway would log in with a wrong password and garble
        // the rest of the line.
        LogMessage(lcError, QStringLiteral("%1: %2").arg(GetObjectClassDescription(), error.Message()));
    }
}

void TVXLWCPRemote::HandleCommand(const QString& iVerb, const QString& iObject, const std::vector<TLWCPProperty>&,
                                  IPersistentObject* iTree)
{
    // A property absent from the message gives an empty text here, or 0 from the helper below, so
    // handlers need no separate test for presence.
    const auto text = [&](const char* iName) { return iTree->FindString(QString::fromLatin1(iName), QString()); };
    const auto integer = [&](const char* iName) {
        // Numbers of the parser fit 32 bits.
        return qint32(iTree->FindInteger(QString::fromLatin1(iName), 0));
    };
    // Comes before the login check, so a refused login that carries this status is logged with the
    // device's own message and does not reach the branch below.
    if (iVerb == u"ack" && text("$status") == u"ERR") {
        LogMessage(lcError, QStringLiteral("%1: %2").arg(GetObjectClassDescription(), text("$msg")));
        return;
    }
    if (iVerb == u"ack" && iObject == u"cc") {
        // The tree stores names and strings alike as text, so logged=TRUE and logged="TRUE" both
        // pass; a missing property or any other spelling counts as a failed login.
        if (text("logged") != u"TRUE") {
            LogMessage(lcError, QStringLiteral("%1: login failed").arg(GetObjectClassDescription()));
            return;
        }
        LogMessage(lcInfo, QStringLiteral("%1: logged in").arg(GetObjectClassDescription()));
        // The studio is selected only now, once the login is confirmed, and from the run copy that
        // also supplied the login.
        SelectStudio(RunSettings().Studio);
        return;
    }
    // Anchored at both ends, so studio.lines does not match. Group 2 holds the digits alone: "3"
    // for studio.line#3.
    static const QRegularExpression cLine(QStringLiteral("^studio\\.line(#(\\d+))?$"));
    const QRegularExpressionMatch line = cLine.match(iObject);
    if (iVerb != u"event" || !line.hasMatch())
        return;
    int number = 0;
    if (line.hasCaptured(2)) {
        const std::optional<int> digits = LineNumber(line.capturedView(2));
        // Digits that give no line number drop the event with a warning, so observers do not
        // receive it under a wrong line.
        if (!digits) {
            LogMessage(lcWarning, QStringLiteral("LWCP: ") + NumberOutOfRange(line.capturedView(2), iObject));
            return;
        }
        number = *digits;
    }
    // The order is a contract: TLWCPNotificationScriptPlugin passes these values on by position,
    // so inserting or moving one shifts the arguments of the script's OnVXLineEvent.
    NotifyObservers(MSG_VX_LINEEVENT,
                    {number, integer("hybrid"), text("comment"), text("state"), text("callstate"), integer("time"),
                     integer("cause"), text("busy") == u"TRUE", text("remote"), text("caller_id"), text("direction")},
                    {});
}
