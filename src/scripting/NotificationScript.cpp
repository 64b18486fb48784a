/*
 * Keeps a script file loaded in the background while its object is switched on and feeds it the
 * messages it subscribed to. Turning on compiles the file, publishes its procedure names,
 * subscribes and calls ONLOAD; turning off calls ONUNLOAD and frees the script. A delayed message
 * that renews itself watches the file's age and reloads on a change. Other code can call
 * procedures directly, under the object's update lock. The list at the end switches the scripts on
 * and off with the instance.
 */
#include "scripting/NotificationScript.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceData.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDebugText.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"
#include "scripting/Engine/ScriptRuntime.h"
#include "scripting/KestrovaNotificationScript.h"

#include <QFileInfo>

namespace {

// A change of the file restarts a running script.
constexpr quint32 cdNotificationScriptFilename = 4100;
constexpr quint32 cdNotificationScriptOptions = 8192;

void Log(IInstanceData* iInstance, TLogCategory iCategory, const QString& iText)
{
    if (ISystemLog* log = iInstance ? iInstance->GetSystemLog() : nullptr)
        log->Log(iCategory, iText);
}

// False for a missing file or one without a valid time. For a missing file oAge stays untouched.
bool ReadFileAge(const QString& iFilename, QDateTime& oAge)
{
    const QFileInfo info(iFilename);
    if (!info.exists())
        return false;
    oAge = info.lastModified();
    return oAge.isValid();
}

} // namespace

// ---- TNotificationScript ----

KV_DEFINE_CLASS(TNotificationScript, [](TClassInfoBuilder<TNotificationScript>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NotificationScript")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Background Script")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("NotificationScript")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Field("fFilename", &TNotificationScript::fFilename, PersistentStringAttribute(QStringLiteral("Filename"), QString()));
    b.Field("fOptions", &TNotificationScript::fOptions,
            PersistentEnumSetListAttribute(QStringLiteral("Options"), QStringLiteral("All")));
    b.Implements<INotificationScript>();
})

TNotificationScript::TNotificationScript(IInstanceData* iInstance) : TConfigObject(iInstance) {}

TNotificationScript::~TNotificationScript() = default;

void TNotificationScript::AfterConstruction()
{
    TConfigObject::AfterConstruction();
    // The check runs for the object's whole life.
    PostFileAgeCheck();
}

QString TNotificationScript::GetFilename() const
{
    return LockedRead(fFilename);
}

void TNotificationScript::SetFilename(const QString& iValue)
{
    LockedWrite(fFilename, iValue, cdNotificationScriptFilename);
}

TNotificationScriptOptions TNotificationScript::GetOptions() const
{
    return LockedRead(fOptions);
}

void TNotificationScript::SetOptions(TNotificationScriptOptions iValue)
{
    LockedWrite(fOptions, iValue, cdNotificationScriptOptions);
}

bool TNotificationScript::IsLoaded() const
{
    return LockedRead(fIsLoaded);
}

bool TNotificationScript::HasMethod(const QString& iName) const
{
    // The cached names are stored in upper case, so the name asked for is raised to match.
    return RunInRead([&] { return fExistingCachedMethods.contains(iName.toUpper()); });
}

bool TNotificationScript::HasProcedure(const QString& iName) const
{
    // The names have a lock of their own, so this query does not need the update that
    // CallProcedure holds while a procedure runs.
    std::lock_guard lock(fProceduresLock);
    return fProcedures.contains(iName.toUpper());
}

// Can be called with nothing loaded. The published names go before the script, so nobody is told
// of a procedure whose script is already destroyed.
void TNotificationScript::FreeScript()
{
    {
        std::lock_guard lock(fProceduresLock);
        fProcedures.clear();
    }
    fExistingCachedMethods.clear();
    fScript.reset();
}

void TNotificationScript::EndIfExhausted()
{
    TScriptRuntime* runtime = fScript ? fScript->Runtime() : nullptr;
    // An empty text means the runtime can still be used, so a single aborted call does not by
    // itself unload the script.
    if (!runtime || runtime->EndedError().isEmpty())
        return;
    // Logged before FreeScript, which destroys the runtime that holds the text.
    Log(Instance(), lcError, QStringLiteral("Background script %1 unloaded: %2").arg(fFilename, runtime->EndedError()));
    fIsLoaded = false;
    FreeScript();
}

void TNotificationScript::DoTurnOn()
{
    TConfigObject::DoTurnOn();
    // A turn-on that threw part way can leave a script behind; it is removed before a new one is
    // made.
    FreeScript();
    if (fFilename.isEmpty())
        throw EMessage(QStringLiteral("File name is not specified"));
    fScript = std::make_unique<TKestrovaNotificationScript>(Instance(), GetMessageHandle());
    // Has to be set before Compile, which passes the budget on to the runtime.
    fScript->SetBudget(InstanceScriptBudget(Instance(), QStringLiteral("BackgroundScriptTimeLimit"), cDefaultTimeLimit));
    fScript->LoadFromFile(fFilename);
    // Noted before compiling, so the age is on record even when Compile throws.
    fLastFileAgeSuccess = ReadFileAge(fFilename, fLastFileAge);
    // A file of declarations and event procedures is a whole script; the
    // main block, if any, is never run.
    fScript->Compile();
    fExistingCachedMethods = fScript->CachedMethods();
    {
        std::lock_guard lock(fProceduresLock);
        fProcedures = fScript->Runtime() ? fScript->Runtime()->RoutineNames() : QStringList();
    }
    // The types are known from the plug-ins' creation, but subscribing waits until the text has
    // compiled, so a broken script adds no subscriptions.
    TMessageQueue* queue = MessageQueue();
    for (const TMessageType type : fScript->GetSubscribedMessages())
        queue->SubscribeToMessage(type);
    Log(Instance(), lcInfo, QStringLiteral("Loaded background script %1").arg(fFilename));
    // ONLOAD is optional: without it the routine is empty and the test fails.
    if (const TScriptRoutine onLoad = fScript->FindProcedure(QStringLiteral("ONLOAD")))
        onLoad({});
    // Set last. If ONLOAD throws, the script does not count as loaded and CallProcedure returns
    // false.
    fIsLoaded = true;
}

// Returns false when no script is loaded or the name is unknown, and throws when the object stays
// busy for iTimeout. The arguments go straight to the runtime, without the detour through variants
// that FindProcedure takes.
bool TNotificationScript::CallProcedure(const QString& iName, std::vector<TPSValue>& ioArguments, quint32 iTimeout,
                                        const std::atomic<bool>* iStop)
{
    if (!BeginUpdateWithTimeout(iTimeout))
        throw EMessage(QStringLiteral("Background script busy"));
    // Created only after the update has begun, so the busy exception above does not end an update
    // that was never started. Every later exit does end it.
    struct TEnd
    {
        TNotificationScript* Self;
        ~TEnd() { Self->EndUpdate(); }
    } end{this};
    if (!fScript || !fIsLoaded || !fScript->Runtime())
        return false;
    TScriptRuntime* runtime = fScript->Runtime();
    const int routine = runtime->FindRoutine(iName);
    if (routine < 0)
        return false;
    try {
        runtime->Call(routine, ioArguments, iStop);
    } catch (const EScriptAborted& e) {
        // The message needs the routine's name from the runtime, so it is written before
        // EndIfExhausted, which may destroy that runtime. The caller still gets the exception.
        Log(Instance(), lcError,
            QStringLiteral("Background script %1: %2 ended (line %3, column %4): %5")
                .arg(fFilename, runtime->Program().Routines[size_t(routine)].Signature.Name)
                .arg(e.Pos().Row)
                .arg(e.Pos().Col)
                .arg(e.Message()));
        EndIfExhausted();
        throw;
    }
    return true;
}

void TNotificationScript::DoTurnOff()
{
    TConfigObject::DoTurnOff();
    // Cleared before ONUNLOAD runs, so the script no longer counts as loaded while it winds down.
    fIsLoaded = false;
    if (!fScript)
        return;
    // The script goes whatever ONUNLOAD does.
    struct TFree
    {
        TNotificationScript* Self;
        ~TFree() { Self->FreeScript(); }
    } free{this};
    // The routine points into the script's runtime. Its scope ends with this statement, before the
    // guard above frees the script.
    if (const TScriptRoutine onUnload = fScript->FindProcedure(QStringLiteral("ONUNLOAD")))
        onUnload({});
}

void TNotificationScript::PostFileAgeCheck()
{
    // Posts a single delayed message; the chain goes on because DoProcessMessage posts the next
    // one after each check.
    if (IMessageDispatcher* dispatcher = Instance()->GetMessageDispatcher())
        dispatcher->PostMessageDelayed(GetMessageHandle(), GetObjectID(), cFileAgeCheckInterval, MSG_CHECK_FILEAGE,
                                       TVariantArray{}, {});
}

void TNotificationScript::CheckFileAge()
{
    QDateTime age;
    // Any difference in age counts, not just a newer time, so putting back an older copy of the
    // file also reloads it.
    if (fOptions.Contains(nsoAutoReload) && GetActive() && GetEnabled() && fLastFileAgeSuccess &&
        ReadFileAge(fFilename, age) && age != fLastFileAge) {
        // Stays false until DoTurnOn has read the file again. If loading fails before that, later
        // checks do not retry on their own.
        fLastFileAgeSuccess = false;
        SetEnabled(false);
        SetEnabled(true);
    }
}

void TNotificationScript::DoProcessMessage(const TMessageRec& iMessage)
{
    TConfigObject::DoProcessMessage(iMessage);
    // The sender is compared too, so that just the object's own timer message is handled here.
    if (iMessage.MessageType == MSG_CHECK_FILEAGE && iMessage.Sender == GetObjectID()) {
        try {
            CheckFileAge();
        } catch (const Exception& e) {
            Log(Instance(), lcError, e.Message());
        }
        // Placed after the catch, so a failed reload does not end the watching.
        PostFileAgeCheck();
        return;
    }
    // Null while the script is off or after it was unloaded for an ended runtime; messages that
    // still arrive are then dropped.
    if (fScript)
        Deliver(iMessage);
}

void TNotificationScript::Deliver(const TMessageRec& iMessage)
{
    const auto positioned = [&](const QString& iText, const TScriptPosition& iPos) {
        Log(Instance(), lcError,
            QStringLiteral("Runtime error \"%1\" in background script %2 (line %3, column %4) handling message: %5")
                .arg(iText, fFilename)
                .arg(iPos.Row)
                .arg(iPos.Col)
                .arg(MessageToString(iMessage)));
    };
    // Success returns at once. Each caught failure is logged and goes on to the bug report at the
    // end, so one bad message does not stop later ones from being handled.
    try {
        fScript->ProcessMessage(iMessage);
        return;
    } catch (const EScriptException& e) {
        positioned(e.Message(), e.Pos());
    } catch (const EScriptAborted& e) {
        positioned(e.Message(), e.Pos());
        // Comes after the log entry and may free the script, so fScript must not be used beyond
        // this point.
        EndIfExhausted();
    } catch (const Exception& e) {
        Log(Instance(), lcError,
            QStringLiteral("Runtime error \"%1\" in background script %2, handling message: %3")
                .arg(e.Message(), fFilename, MessageToString(iMessage)));
    }
    SaveBugReport(Instance(), false);
}

// ---- TNotificationScriptList ----

KV_DEFINE_CLASS(TNotificationScriptList, [](TClassInfoBuilder<TNotificationScriptList>& b) {
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("NotificationScripts")));
    b.Attribute(SectionPrefixAttribute(QStringLiteral("NotificationScript")));
    b.Attribute(ListGUIDAttribute(INotificationScriptList::InterfaceID()));
    b.Attribute(ItemGUIDAttribute(INotificationScript::InterfaceID()));
    // A thread of its own: the start-up switches the scripts on here, and
    // their ONLOAD may take its time, which no shared dispatch thread may.
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Implements<INotificationScriptList>();
})

// The scripts keep their own locks (see the header).
TNotificationScriptList::TNotificationScriptList(IInstanceData* iInstance) : TConfigObjectList(iInstance, false) {}

TNotificationScriptList::~TNotificationScriptList() = default;

void TNotificationScriptList::AfterConstruction()
{
    TConfigObjectList::AfterConstruction();
    // Subscribed for the list's whole life, since these messages are what switches it on and off.
    MessageQueue()->SubscribeToMessage(MSG_INSTANCE_STARTUP);
    MessageQueue()->SubscribeToMessage(MSG_INSTANCE_SHUTDOWN);
}

TRef<INotificationScript> TNotificationScriptList::GetScript(int iIndex) const
{
    return QueryForced<INotificationScript>(GetItem(iIndex).Get());
}

void TNotificationScriptList::DoProcessMessage(const TMessageRec& iMessage)
{
    TConfigObjectList::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_INSTANCE_STARTUP) {
        // Scripts start by themselves in playout mode only; in other run modes the start-up
        // message changes nothing.
        if (Instance() && Instance()->GetRunMode() == rmPlayout)
            SetActive(true);
    } else if (iMessage.MessageType == MSG_INSTANCE_SHUTDOWN) {
        // Done without asking for the run mode, so scripts activated in some other way are
        // switched off as well.
        SetActive(false);
    }
}
