/*
 * Runs script files once, either on the caller's thread through RunScript or on a separate thread
 * for a text command, and holds the list of background scripts between Initialize and Finalize. A
 * command arrives in DoProcessMessage, which either stops the running scripts or hands a file name
 * to StartCommandScript, whose thread ends up in RunScript as well. Two locks divide the shared
 * state: fRunningLock covers the scripts being run and the closing flag, fCommandScriptsLock the
 * list of command threads. Shutting down relies on the order flag, stop, join, and only then the
 * release of the objects scripts may use.
 */
#include "modules/Scripting/ScriptingModule.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/Scripting/NotificationScriptConfig.h"
#include "modules/Scripting/NotificationScriptsConfigPage.h"
#include "modules/Scripting/RunScriptAction.h"
#include "modules/Scripting/ScriptDatabaseConfigForm.h"
#include "modules/Scripting/ScriptingRESTPlugin.h"
#include "modules/Scripting/ScriptingRESTTypesBinding.h"
#include "modules/Scripting/ScriptingEnumerationTables.h"
#include "scripting/CoreGUINotificationScriptPlugin.h"
#include "scripting/KestrovaScript.h"
#include "scripting/NotificationScript.h"
#include "scripting/ScriptDatabase.h"

#include "Foundation/StringsAdapter.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <thread>

KV_DEFINE_CLASS(TScriptingModule, [](TClassInfoBuilder<TScriptingModule>& b) {
    b.Implements<IScriptingModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Scripting")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Scripting")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Attribute(ProvidesClassAttribute(ClassOf<TRunScriptAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TNotificationScript>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TCoreGUINotificationScriptPlugin>(), 0));
    // A database kind: its objects are made by the database list's factory.
    b.Attribute(ProvidesClassAttribute(ClassOf<TScriptDatabase>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TScriptingRESTPlugin>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TScriptingRESTScriptPlugin>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TScriptDatabaseConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TNotificationScriptConfigForm>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TNotificationScriptsConfigPageForm>(), 110));
})

namespace {

void LogTo(IInstanceData* iInstance, TLogCategory iCategory, const QString& iText)
{
    // Without an instance or a system log the text is dropped silently.
    if (ISystemLog* log = iInstance ? iInstance->GetSystemLog() : nullptr)
        log->Log(iCategory, iText);
}

} // namespace

// A script a command started, on its thread.
struct TScriptingModule::TCommandScript
{
    std::thread Thread;
    // Written by the script's thread and read by whichever thread sweeps the list, hence atomic.
    std::atomic<bool> Done{false};
};

TScriptingModule::TScriptingModule(IInstanceData* iInstance) : TModule(iInstance) {}

TScriptingModule::~TScriptingModule()
{
    // Finalize ends them; a module never initialised has none.
    StopRunningScripts();
    // Destroying a std::thread that is still joinable terminates the process, so the threads are
    // joined before the list that holds them goes.
    JoinCommandScripts(true);
}

void TScriptingModule::Initialize()
{
    TModule::Initialize();
    RegisterScriptingEnumerationTables();
    // The controller may be missing or not observable; the reference is then null, and both the
    // registration here and the removal in Finalize are skipped.
    fRemoteController = Query<IObservable>(Instance()->GetRemoteController());
    if (fRemoteController)
        fRemoteController->AddObserver(GetMessageHandle());
    const TRef<TNotificationScriptList> list = MakeInstanceObject<TNotificationScriptList>(Instance());
    fNotificationScripts = TRef<INotificationScriptList>(list.Get());
    // Switched on later, at the instance's start-up.
    if (IConfiguration* config = Instance()->GetConfig())
        list->SetConfig(config->ReadMultiSectionValues(QStringLiteral("scripting"), QStringLiteral("NotificationScript")).Get());
}

void TScriptingModule::Finalize()
{
    // The scripts the commands started use the instance: they end first.
    {
        // The flag is set under the same lock RunScript uses to enlist a script. A script enlisted
        // earlier is found by the stop below, and one enlisted later sees the flag and stops
        // itself, so the join that follows is not left waiting for a script nobody told to stop.
        std::lock_guard lock(fRunningLock);
        fClosing = true;
    }
    StopRunningScripts();
    JoinCommandScripts(true);
    if (fNotificationScripts) {
        // Each script is switched off on its way out (ONUNLOAD).
        fNotificationScripts->SetActive(false);
        fNotificationScripts->Clear();
    }
    if (fRemoteController) {
        fRemoteController->RemoveObserver(GetMessageHandle());
        fRemoteController = nullptr;
    }
    TModule::Finalize();
}

TRef<INotificationScriptList> TScriptingModule::GetNotificationScripts() const
{
    return fNotificationScripts;
}

QString TScriptingModule::ResolveScriptFilename(const QString& iFilename) const
{
    // The run-script folder, without changing the process's working folder
    // (other threads share it); the same resolution the remote command
    // policy checks.
    return RunScriptFilePath(Instance(), iFilename);
}

QString TScriptingModule::RunScriptCommandFile(const QString& iCommand)
{
    // The match is case-sensitive and needs a whitespace character after the word: "RUNSCRIPT
    // a.kvs " gives "a.kvs", while "RUNSCRIPT" alone does not match. "RUNSCRIPT " matches but
    // trims to an empty name, which the caller treats like no command.
    static const QRegularExpression command(QStringLiteral("^RUNSCRIPT\\s(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = command.match(iCommand);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

TRef<IStrings> TScriptingModule::GetCommandList()
{
    const TRef<TStringsAdapter> list = MakeRef<TStringsAdapter>();
    list->Add(QStringLiteral("STOPSCRIPTS"));
    return TRef<IStrings>(list.Get());
}

bool TScriptingModule::IsStopScriptsCommand(const QString& iCommand)
{
    return iCommand == QLatin1String("STOPSCRIPTS");
}

void TScriptingModule::RunScript(const QString& iFilename, const QStringList& iParameters, IPlaylist* iPlaylist)
{
    Q_UNUSED(iParameters);
    TKestrovaScript script(Instance(), iPlaylist);
    const TScriptBudget budget =
        InstanceScriptBudget(Instance(), QStringLiteral("RunScriptTimeLimit"), cDefaultRunScriptTimeLimit);
    script.SetBudget(budget);
    {
        // The script is enlisted before it is loaded, so a stop request can reach it during
        // loading and compiling too.
        std::lock_guard lock(fRunningLock);
        fRunning.push_back(&script);
        if (fClosing)
            script.Stop();
    }
    // Takes the script off the list on every way out, including load and compile errors. It is
    // declared after the script and so destroyed before it, which means fRunning never holds a
    // pointer to a destroyed script.
    struct TUnlist
    {
        TScriptingModule* Self;
        TKestrovaScript* Script;
        ~TUnlist()
        {
            std::lock_guard lock(Self->fRunningLock);
            std::erase(Self->fRunning, Script);
        }
    } unlist{this, &script};
    const QString filename = ResolveScriptFilename(iFilename);
    script.LoadFromFile(filename);
    script.Compile();
    // Only the run itself is watched for the time limit. The exception is passed on after the log
    // line, so a caller sees a timeout as an error; for a command script that gives a warning here
    // and an error line in StartCommandScript.
    try {
        script.Execute();
    } catch (const Exception&) {
        if (script.Runtime() && script.Runtime()->TimeLimitReached())
            LogTo(Instance(), lcWarning,
                  QStringLiteral("Script %1 ran longer than its time limit of %2 ms and was stopped")
                      .arg(filename)
                      .arg(budget.MaxMilliseconds));
        throw;
    }
}

int TScriptingModule::StopRunningScripts()
{
    // The lock is held through the whole loop because the list holds plain pointers to objects on
    // other threads' stacks: a script that ends meanwhile must wait in TUnlist before it can be
    // destroyed. The call only requests the stop and does not wait; the count is that of the
    // scripts asked.
    std::lock_guard lock(fRunningLock);
    for (TKestrovaScript* script : fRunning) {
        LogTo(Instance(), lcInfo, QStringLiteral("Stopping script %1").arg(script->ScriptFilename()));
        script->Stop();
    }
    return int(fRunning.size());
}

int TScriptingModule::RunningScriptCount() const
{
    std::lock_guard lock(fRunningLock);
    return int(fRunning.size());
}

void TScriptingModule::StartCommandScript(const QString& iFilename)
{
    // Threads that have finished are cleared away first, so they don't count towards the limit.
    // With 16 entries still unfinished, the next command is refused.
    JoinCommandScripts(false);
    std::lock_guard lock(fCommandScriptsLock);
    if (qsizetype(fCommandScripts.size()) >= cMaxCommandScripts) {
        LogTo(Instance(), lcError,
              QStringLiteral("Error running script %1: %2 scripts are running already").arg(iFilename).arg(cMaxCommandScripts));
        return;
    }
    auto command = std::make_unique<TCommandScript>();
    // The plain pointer stays valid for the thread: moving the unique_ptr into the list does not
    // move the object, and JoinCommandScripts joins the thread before it destroys the entry.
    TCommandScript* running = command.get();
    command->Thread = std::thread([this, running, iFilename] {
        // An exception that leaves a thread's function terminates the process, so errors are
        // turned into log lines here, there being no caller to receive them.
        try {
            RunScript(iFilename, {}, nullptr);
        } catch (const Exception& e) {
            LogTo(Instance(), lcError, QStringLiteral("Error running script %1: %2").arg(iFilename, e.Message()));
        } catch (const std::exception& e) {
            LogTo(Instance(), lcError,
                  QStringLiteral("Error running script %1: %2").arg(iFilename, QString::fromUtf8(e.what())));
        }
        // Set last, so that a sweep which sees it joins a thread with nothing left to do and
        // hardly waits.
        running->Done = true;
    });
    fCommandScripts.push_back(std::move(command));
}

void TScriptingModule::JoinCommandScripts(bool iAll)
{
    // Entries are moved out under the lock and joined after it is released, so a long wait for a
    // script does not block other users of the list.
    std::list<std::unique_ptr<TCommandScript>> ended;
    {
        std::lock_guard lock(fCommandScriptsLock);
        for (auto it = fCommandScripts.begin(); it != fCommandScripts.end();) {
            if (iAll || (*it)->Done) {
                ended.push_back(std::move(*it));
                it = fCommandScripts.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::unique_ptr<TCommandScript>& command : ended)
        if (command->Thread.joinable())
            command->Thread.join();
}

void TScriptingModule::DoProcessMessage(const TMessageRec& iMessage)
{
    TModule::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_EXECUTE)
        return;
    const QString command = iMessage.Data.value(0).toString();
    // The comparison is exact: "stopscripts" or a trailing space is not recognised and falls
    // through to the RUNSCRIPT test, which ignores it.
    if (IsStopScriptsCommand(command)) {
        StopRunningScripts();
        return;
    }
    const QString filename = RunScriptCommandFile(command);
    if (!filename.isEmpty())
        StartCommandScript(filename);
}
