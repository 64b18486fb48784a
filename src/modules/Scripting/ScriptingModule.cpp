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

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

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

TScriptingModule::TScriptingModule(IInstanceData* iInstance) : TModule(iInstance) {}

TScriptingModule::~TScriptingModule() = default;

void TScriptingModule::Initialize()
{
    TModule::Initialize();
    RegisterScriptingEnumerationTables();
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
    static const QRegularExpression command(QStringLiteral("^RUNSCRIPT\\s(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = command.match(iCommand);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

void TScriptingModule::RunScript(const QString& iFilename, const QStringList& iParameters, IPlaylist* iPlaylist)
{
    Q_UNUSED(iParameters);
    TKestrovaScript script(Instance(), iPlaylist);
    script.LoadFromFile(ResolveScriptFilename(iFilename));
    script.Compile();
    script.Execute();
}

void TScriptingModule::DoProcessMessage(const TMessageRec& iMessage)
{
    TModule::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_EXECUTE)
        return;
    const QString filename = RunScriptCommandFile(iMessage.Data.value(0).toString());
    if (filename.isEmpty())
        return;
    try {
        RunScript(filename, {}, nullptr);
    } catch (const Exception& e) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, QStringLiteral("Error running script %1: %2").arg(filename, e.Message()));
    }
}
