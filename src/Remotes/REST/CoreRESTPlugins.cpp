/*
 * Answers a REST remote's requests to run commands, start an action list or read the instance's
 * status. The constructors register a method, a path and a handler for each endpoint, and a
 * handler answers by setting oResponse or refuses by raising ERESTException with an HTTP status.
 * Handlers that change state call RequireBearerPost first, so a refused request has had no effect.
 * Those that read status take their values from the instance and skip that check. The bug report
 * bypasses the endpoints and is written as raw text in HandleRequestRaw.
 */
#include "Remotes/REST/CoreRESTPlugins.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Instance/CommandPolicyScope.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/LogicEngine.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/CommandPolicy.h"
#include "Remotes/Core/CommandSplitter.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QDateTime>

namespace {

// The method is tested before the token: a GET gets 405 whatever credentials it carries, and a
// POST without a bearer token gets 403.
void RequireBearerPost(const TRESTRequest& iRequest)
{
    if (iRequest.Method != QLatin1String("POST"))
        throw ERESTException(405, QStringLiteral("Method Not Allowed"), QStringLiteral("Use POST"));
    if (!iRequest.BearerAuthenticated)
        throw ERESTException(403, QStringLiteral("Forbidden"), QStringLiteral("A bearer token is required"));
}

} // namespace

QList<TRESTPluginDescription> CoreRESTPluginDescriptions()
{
    // Works only for classes with registered class information; the ID and the description come
    // from the attributes set in their KV_DEFINE_CLASS blocks below.
    const auto describe = [](TClass iClass) {
        const TInstanceObjectClassConfig& config = TInstanceObject::GetClassConfig(iClass);
        return TRESTPluginDescription{config.ID(), config.Description()};
    };
    // TExecuteActionsRESTPlugin has no class attributes, so its entry is spelled out here. The ID
    // must stay equal to what its GetObjectClassID() returns, or the permission listed would not
    // be the one the plug-in answers to. The order must match CreateCoreRESTPlugins.
    return {describe(ClassOf<TExecuteCommandRESTPlugin>()),
            {QStringLiteral("ExecuteActions"), QStringLiteral("Action list execution")},
            describe(ClassOf<TGeneralReadRESTPlugin>())};
}

QList<TRef<IRESTPlugin>> CreateCoreRESTPlugins(IInstanceData* iInstance)
{
    // The actions plug-in derives from TBaseRESTPlugin directly and keeps the instance pointer
    // itself, hence MakeRef instead of MakeInstanceObject.
    return {MakeInstanceObject<TExecuteCommandRESTPlugin>(iInstance), MakeRef<TExecuteActionsRESTPlugin>(iInstance),
            MakeInstanceObject<TGeneralReadRESTPlugin>(iInstance)};
}

// ---- TExecuteCommandRESTPlugin ----

KV_DEFINE_CLASS(TExecuteCommandRESTPlugin, [](TClassInfoBuilder<TExecuteCommandRESTPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ExecuteCommand")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Command execution")));
})

TExecuteCommandRESTPlugin::~TExecuteCommandRESTPlugin() = default;

// One handler serves both methods. It captures nothing, because the command and the remote both
// come with the request.
TExecuteCommandRESTPlugin::TExecuteCommandRESTPlugin(IInstanceData* iInstance)
    : TBaseInstanceRESTPlugin(iInstance)
{
    const auto execute = [](const TRESTRequest& iRequest, const QStringList&, TRef<IPersistentStorage>& oResponse) {
        RequireBearerPost(iRequest);
        const QString command = RESTParameter(iRequest.Parameters, QStringLiteral("command"));
        if (command.isEmpty())
            throw ERESTException(400, QStringLiteral("Missing command"));
        // A missing remote is not an error in the request, so this raises a plain Exception
        // without an HTTP status, unlike the 400 above.
        if (!iRequest.Remote)
            throw Exception(QStringLiteral("No remote"));
        iRequest.Remote->ExecuteRESTCommand(command);
        // Reached only when ExecuteRESTCommand returns without raising, so a command that raises
        // never gets "ok".
        oResponse = CreatePersistentString(QStringLiteral("ok"));
    };
    const QString description = QStringLiteral("Execute a fader start command (pass as \"command\")");
    AddEndpoint(QStringLiteral("POST"), QStringLiteral("/execute"), description, execute);
    // GET is registered only to be refused: the handler's first check answers it with 405 and "Use
    // POST".
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/execute"), description, execute);
}

// ---- TExecuteActionsRESTPlugin ----

const QStringList& TExecuteActionsRESTPlugin::AllowedActionClasses()
{
    // Actions that neither reach files nor other hosts; command actions are
    // checked command by command.
    static const QStringList classes{QStringLiteral("ExecuteCommand"), QStringLiteral("DummyAction")};
    // Class IDs are compared exactly, including case. The handler below looks into the fields of
    // ExecuteCommand actions only, so any other class added here would run with no further check.
    return classes;
}

// The handler works in two passes: it loads and checks the whole list, then starts it. A list of
// one DummyAction followed by an action of a class that is not allowed gets 403, and the
// DummyAction does not run either. The handler holds a bare this, so it must not outlive the
// plug-in.
TExecuteActionsRESTPlugin::TExecuteActionsRESTPlugin(IInstanceData* iInstance)
    : fInstance(iInstance)
{
    AddEndpoint(
        QStringLiteral("POST"), QStringLiteral("/actions"), QStringLiteral("Execute an action list, passed as request body"),
        [this](const TRESTRequest& iRequest, const QStringList&, TRef<IPersistentStorage>& oResponse) {
            RequireBearerPost(iRequest);
            if (!iRequest.UploadDocument)
                throw ERESTException(400, QStringLiteral("Missing upload document"));
            IFactory* factory = fInstance->GetFactory();
            if (!factory)
                throw Exception(QStringLiteral("No factory"));
            const TRef<IActionList> actions = factory->CreateActionList();
            try {
                // The list comes from the request body, so a failure to load it is reported as the
                // client's error, with the loader's message as the reason.
                actions->Load(iRequest.UploadDocument.Get());
            } catch (const Exception& e) {
                throw ERESTException(400, e.Message());
            }
            // The query gives null for a remote that does not offer a command policy. The fallback
            // means the checks and the scope below have a defined policy in that case too.
            const TRef<IRemoteCommandPolicy> remote = Query<IRemoteCommandPolicy>(iRequest.Remote);
            const TCommandPolicy policy = remote ? remote->GetCommandPolicy() : TCommandPolicy{false, QString()};
            for (int i = 0; i < actions->GetCount(); ++i) {
                const TRef<IAction> action = actions->GetItem(i);
                const QString classID = action->GetObjectClassID();
                if (!AllowedActionClasses().contains(classID))
                    throw ERESTException(403, QStringLiteral("Forbidden"),
                                         QStringLiteral("Action not allowed: %1").arg(classID));
                // The other allowed class carries no command text to check.
                if (classID != QLatin1String("ExecuteCommand"))
                    continue;
                // An early answer for what is refused as it stands; the run
                // checks every command again, after its variables are expanded.
                for (const QString& command : SplitCommands(action->GetField(QStringLiteral("Command")).toString())) {
                    // An empty refusal means the command may pass; otherwise the text is sent to
                    // the client as the reason. One refused command rejects the whole list.
                    const QString refusal = CheckCommandPolicy(fInstance, policy, command);
                    if (!refusal.isEmpty())
                        throw ERESTException(403, QStringLiteral("Forbidden"), refusal);
                }
            }
            // Must be a named local opened before ExecuteAsync: it lasts until the handler
            // returns, so the list is started with the policy in force. A temporary would end
            // before the call.
            const TCommandPolicyScope scope(policy);
            actions->ExecuteAsync(RESTIntegerParameter(iRequest.Parameters, QStringLiteral("playlist")),
                                  RESTIntegerParameter(iRequest.Parameters, QStringLiteral("timeoffset")));
            // Says that the list was started, not that it has finished or succeeded.
            oResponse = CreatePersistentString(QStringLiteral("ok"));
        });
}

// ---- TGeneralReadRESTPlugin ----

KV_DEFINE_CLASS(TGeneralReadRESTPlugin, [](TClassInfoBuilder<TGeneralReadRESTPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("GeneralRead")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("General status (read-only)")));
})

TGeneralReadRESTPlugin::~TGeneralReadRESTPlugin() = default;

// These handlers only read, so they ask for neither POST nor a bearer token themselves.
TGeneralReadRESTPlugin::TGeneralReadRESTPlugin(IInstanceData* iInstance)
    : TBaseInstanceRESTPlugin(iInstance)
{
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/status/onair"),
                QStringLiteral("Returns the current ON AIR status (true or false)"),
                [this](const TRESTRequest&, const QStringList&, TRef<IPersistentStorage>& oResponse) {
                    oResponse = CreatePersistentBoolean(Instance()->GetOnAir());
                });
    // Group 1 is the text matched by the parentheses. It may contain slashes: /runtimedata/a/b
    // asks for the variable "a/b".
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/runtimedata/(.+)"),
                QStringLiteral("Returns the value of a runtime data variable"),
                [this](const TRESTRequest&, const QStringList& iGroups, TRef<IPersistentStorage>& oResponse) {
                    oResponse = CreatePersistentString(Instance()->GetRuntimeData(iGroups.value(1)));
                });
    AddEndpoint(QStringLiteral("GET"), QStringLiteral("/logic/(.+)"),
                QStringLiteral("Returns the value of an internal logic state"),
                [this](const TRESTRequest&, const QStringList& iGroups, TRef<IPersistentStorage>& oResponse) {
                    ILogicEngine* engine = Instance()->GetLogicEngine();
                    TParameterValue value;
                    // Without a logic engine, or for a parameter it does not know, oResponse stays
                    // as it was passed in and no exception is raised.
                    if (!engine || !engine->TryGetParameterValue(iGroups.value(1), value))
                        return;
                    // The JSON type of the answer follows the type of the value, so a client sees
                    // true rather than "true" for a boolean.
                    switch (value.ValueType) {
                    case pvtInteger:
                        // A double holds whole numbers exactly up to 2^53; larger ones may be
                        // rounded.
                        oResponse = CreatePersistentNumber(double(value.IntegerValue));
                        break;
                    case pvtFloat:
                        oResponse = CreatePersistentNumber(value.FloatValue);
                        break;
                    case pvtBoolean:
                        oResponse = CreatePersistentBoolean(value.BooleanValue);
                        break;
                    // Takes strings and every type without a case of its own, using the value's
                    // text.
                    default:
                        oResponse = CreatePersistentString(value.StringValue);
                        break;
                    }
                });
}

// A request for another method or path leaves oResponse untouched. Both comparisons are exact and
// respect case.
void TGeneralReadRESTPlugin::HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse)
{
    if (iRequest.Method != QLatin1String("GET") || iRequest.Document != QLatin1String("/bugreport"))
        return;
    qint32 major = 0, minor = 0, release = 0, build = 0;
    QString beta;
    IInstanceData* instance = Instance();
    instance->GetProductVersion(major, minor, release, build, beta);
    // Each arg() fills the lowest marker left, so the order of the calls must follow the text. The
    // last call fills %6 to %9 in one pass, so a percent sign in the beta text or the instance
    // name is not taken for a marker.
    const QString report = QStringLiteral("Product: %1 %2.%3.%4.%5 %6\nInstance: %7\nTime: %8\nOn air: %9\n")
                               .arg(instance->GetProductName())
                               .arg(major)
                               .arg(minor)
                               .arg(release)
                               .arg(build)
                               .arg(beta, instance->GetInstanceName(),
                                    QDateTime::currentDateTime().toString(Qt::ISODate),
                                    instance->GetOnAir() ? QStringLiteral("yes") : QStringLiteral("no"));
    TBaseRESTPlugin::SetRawResponse(oResponse, report.toUtf8(), QStringLiteral("text/plain"));
    // Must name the encoding that toUtf8() produced above, as names in the report may hold
    // characters outside ASCII.
    oResponse.CharSet = QStringLiteral("UTF-8");
}
