/*
 * Turns item start and stop events into JSON and posts them to another server. DoLog picks the
 * endpoint from the event's scope, lets BuildEventObject assemble the body, and adds the
 * credentials to the base URL before the blocking post. Events of other scopes end there without a
 * request, and an event without a serializable item ends in an exception before anything is sent.
 */
#include "Remotes/REST/RESTLogInterface.h"

#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Remotes/REST/RESTClient.h"

KV_DEFINE_CLASS(TRESTLogInterface, [](TClassInfoBuilder<TRESTLogInterface>& b) {
    b.Implements<IRESTLogInterface>();
    b.Attribute(ClassIDAttribute(QStringLiteral("REST")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("REST")));
    b.Field("fHost", &TRESTLogInterface::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    // The default port is the one the REST actions use and is repeated in the header's
    // initialiser, so the places must agree.
    b.Field("fPort", &TRESTLogInterface::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 9300));
    b.Field("fUseSSL", &TRESTLogInterface::fUseSSL, PersistentOnOffAttribute(QStringLiteral("UseSSL"), false));
    b.Field("fPath", &TRESTLogInterface::fPath, PersistentStringAttribute(QStringLiteral("Path"), QString()));
    b.Field("fUser", &TRESTLogInterface::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &TRESTLogInterface::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fToken", &TRESTLogInterface::fToken, PersistentPasswordAttribute(QStringLiteral("Token"), QString()));
})

TRESTLogInterface::TRESTLogInterface(IInstanceData* iInstance)
    : TBaseLogInterface(iInstance)
{
}

TRESTLogInterface::~TRESTLogInterface() = default;

QString TRESTLogInterface::GetBaseURL() const
{
    return RESTBaseURL(LockedRead(fHost), LockedRead(fPort), LockedRead(fUseSSL), LockedRead(fPath));
}

TRef<IPersistentObject> TRESTLogInterface::BuildEventObject(const TInternalLoggingEvent& iEvent)
{
    // The first entry of Items wins; Event.Item is used only when that list is null or empty.
    TRef<IPlaylistItem> item = iEvent.Items && iEvent.Items->GetCount() > 0 ? iEvent.Items->GetItem(0) : iEvent.Event.Item;
    const TRef<ISerializable> serializable = Query<ISerializable>(item.Get());
    // An item that does not offer ISerializable ends here too, not just a missing one.
    if (!serializable)
        throw Exception(QStringLiteral("The event has no item"));
    const TRef<IPersistentObject> result = CreatePersistentObject();
    result->Add(QStringLiteral("item"), serializable->Save(0));
    result->SetNumber(QStringLiteral("region"), iEvent.Event.Region);
    result->SetString(QStringLiteral("id"), iEvent.Event.UniqueID);
    // A start is sent without the "duration" key rather than with a zero.
    if (iEvent.Event.Scope == lsoOnStop)
        result->SetNumber(QStringLiteral("duration"), iEvent.Event.ActualDuration);
    return result;
}

void TRESTLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    QString document;
    if (iEvent.Event.Scope == lsoOnStart)
        document = QStringLiteral("/log/start");
    else if (iEvent.Event.Scope == lsoOnStop)
        document = QStringLiteral("/log/stop");
    else
        return;
    const QByteArray body = BuildEventObject(iEvent)->AsJSon(true, true).toUtf8();
    const QString url =
        URLWithRESTCredentials(GetBaseURL(), LockedRead(fUser), LockedRead(fPassword), LockedRead(fToken)) + document;
    TIdHTTPEx::PostRawSync(Instance(), url, body, QStringLiteral("application/json"));
}
