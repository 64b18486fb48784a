/*
 * Registers the REST actions and turns their stored settings into requests. The base action joins
 * host, port, SSL flag and path into a base URL through RESTBaseURL, then adds the credentials
 * through URLWithRESTCredentials. When the command action runs, it expands its text first and
 * hands both results to RESTExecuteCommand, which appends the endpoint.
 */
#include "Remotes/REST/RESTActions.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/REST/RESTClient.h"

KV_DEFINE_CLASS(TBaseRESTAction, [](TClassInfoBuilder<TBaseRESTAction>& b) {
    b.Implements<IRESTAction>();
    b.Field("fHost", &TBaseRESTAction::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    // The 9300 repeats the initialiser of fPort in the header, so both must change together.
    b.Field("fPort", &TBaseRESTAction::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 9300));
    b.Field("fUseSSL", &TBaseRESTAction::fUseSSL, PersistentOnOffAttribute(QStringLiteral("UseSSL"), false));
    b.Field("fPath", &TBaseRESTAction::fPath, PersistentStringAttribute(QStringLiteral("Path"), QString()));
    b.Field("fUser", &TBaseRESTAction::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &TBaseRESTAction::fPassword, PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fToken", &TBaseRESTAction::fToken, PersistentPasswordAttribute(QStringLiteral("Token"), QString()));
})

TBaseRESTAction::TBaseRESTAction(IInstanceData* iInstance)
    : TBaseAction(iInstance)
{
}

TBaseRESTAction::~TBaseRESTAction() = default;

QString TBaseRESTAction::GetBaseURL() const
{
    return RESTBaseURL(LockedRead(fHost), LockedRead(fPort), LockedRead(fUseSSL), LockedRead(fPath));
}

QString TBaseRESTAction::GetAuthenticatedBaseURL() const
{
    return URLWithRESTCredentials(GetBaseURL(), LockedRead(fUser), LockedRead(fPassword), LockedRead(fToken));
}

KV_DEFINE_CLASS(TRESTExecuteCommandAction, [](TClassInfoBuilder<TRESTExecuteCommandAction>& b) {
    b.Implements<IRESTExecuteCommandAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("RESTExecuteCommand")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("REST")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Execute command via REST")));
    b.Field("fCommand", &TRESTExecuteCommandAction::fCommand, PersistentStringAttribute(QStringLiteral("Command"), QString()));
})

TRESTExecuteCommandAction::TRESTExecuteCommandAction(IInstanceData* iInstance)
    : TBaseRESTAction(iInstance)
{
}

TRESTExecuteCommandAction::~TRESTExecuteCommandAction() = default;

void TRESTExecuteCommandAction::DoExecute(int /*iDefaultPlaylist*/, double iTimeOffset)
{
    // Expansion happens at each run, with that run's time offset, so fCommand itself keeps its
    // variables.
    const QString command = ExpandVariables(LockedRead(fCommand), iTimeOffset, false);
    RESTExecuteCommand(Instance(), GetAuthenticatedBaseURL(), command);
}
