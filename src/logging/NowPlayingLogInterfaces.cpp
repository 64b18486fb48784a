/*
 * Turns logging events into HTTP requests for the now-playing services. Each DoLog builds its
 * complete request from the event and the settings, then hands it to the HTTP client's background
 * calls or, for PANEDA, to the output's own sender. The methods that build URLs, fields and bodies
 * send nothing themselves, and an unusable host or URL raises there, before anything is queued.
 * Both Radioplayer versions take their fields from CommonFields, so a change there reaches both
 * services. The PANEDA sender exists only between AfterConstruction and BeforeDestroy, so events
 * may arrive only in that span.
 */
#include "logging/NowPlayingLogInterfaces.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUrl>

#include <cmath>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// StrictMode rejects malformed text instead of repairing it. Text that parses but names no host,
// such as a bare path, is refused as well, so callers can rely on a host being there.
QUrl ParsedOrRaise(const QString& iText)
{
    QUrl url(iText, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw EInvalidURL(QStringLiteral("Invalid URL: %1").arg(URLForDisplay(iText)));
    return url;
}

// Encodes the UTF-8 bytes, not the characters: "ü" becomes "%C3%BC". QueryValueAnsi starts from
// the ANSI bytes, so the two give different escapes for the same non-ASCII text and cannot be
// swapped.
QByteArray QueryValueUTF8(const QString& iText)
{
    return PercentEncodeQueryBytes(iText.toUtf8());
}

QByteArray QueryValueAnsi(const QString& iText)
{
    return PercentEncodeQueryBytes(StringToAnsiBytes(iText));
}

// Null when the event has no item list or an empty one, which is how a not-playing event shows
// itself; callers must test the result.
TRef<IPlaylistItem> FirstItem(const TInternalLoggingEvent& iEvent)
{
    if (!iEvent.Items || iEvent.Items->GetCount() == 0)
        return {};
    return iEvent.Items->GetItem(0);
}

void SetCredentials(QUrl& ioURL, const QString& iUser, const QString& iPassword)
{
    // Without a user no user information at all: an empty one would still
    // leave "@" before the host.
    if (iUser.isEmpty()) {
        ioURL.setUserInfo(QString());
        return;
    }
    // DecodedMode takes the text literally: a password "a%41" stays that and is not read as "aA".
    // The escaping is done when the URL is written out with FullyEncoded.
    ioURL.setUserName(iUser, QUrl::DecodedMode);
    ioURL.setPassword(iPassword, QUrl::DecodedMode);
}

} // namespace

QByteArray PercentEncodeQueryBytes(const QByteArray& iBytes)
{
    return PercentEncodeBytes(iBytes);
}

// ---- TTuneInLogInterface ----

KV_DEFINE_CLASS(TTuneInLogInterface, [](TClassInfoBuilder<TTuneInLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TuneIn")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("TuneIn AIR API")));
    b.Implements<ITuneInLogInterface>();
    b.Field("fPartnerID", &TTuneInLogInterface::fPartnerID,
            PersistentStringAttribute(QStringLiteral("PartnerID"), QString()));
    b.Field("fPartnerKey", &TTuneInLogInterface::fPartnerKey,
            PersistentPasswordAttribute(QStringLiteral("PartnerKey"), QString()));
    b.Field("fStationID", &TTuneInLogInterface::fStationID,
            PersistentStringAttribute(QStringLiteral("StationID"), QString()));
    b.Field("fUseHTTPS", &TTuneInLogInterface::fUseHTTPS,
            PersistentOnOffAttribute(QStringLiteral("UseHTTPS"), true));
})

TTuneInLogInterface::~TTuneInLogInterface() = default;

// Virtual, so a derived class can direct the requests to another server.
QString TTuneInLogInterface::APIBase() const
{
    return (fUseHTTPS ? QStringLiteral("https://") : QStringLiteral("http://")) + cAPIHost;
}

QString TTuneInLogInterface::RequestURL(const TInternalLoggingEvent& iEvent) const
{
    const TRef<IPlaylistItem> item = FirstItem(iEvent);
    if (!item)
        return {};
    // Each value is encoded on its own before joining, so an "&" in a title becomes "%26" and
    // cannot start a new parameter.
    QByteArray query = "partnerId=" + QueryValueUTF8(fPartnerID) + "&partnerKey=" + QueryValueUTF8(fPartnerKey) +
                       "&id=" + QueryValueUTF8(fStationID) + "&title=" + QueryValueUTF8(item->GetTitle()) +
                       "&artist=" + QueryValueUTF8(item->GetArtist()) + "&album=" +
                       QueryValueUTF8(item->GetAttributes()->GetValue(QStringLiteral("Album")));
    // Every type other than pitMusic is reported as a commercial, so a newly added item type would
    // be too.
    if (item->GetItemType() != pitMusic)
        query += "&commercial=true";
    // The encoded query is plain ASCII, so fromLatin1 loses nothing. It is appended as text, which
    // keeps QUrl from touching its escapes.
    return APIBase() + QStringLiteral("/Playing.ashx?") + QString::fromLatin1(query);
}

void TTuneInLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    // With nothing playing there is no title to report and no request is made; the service is not
    // told of the silence.
    const QString url = RequestURL(iEvent);
    if (url.isEmpty())
        return;
    // The protocol is tested first, so the flag is set only by a request over plain http. exchange
    // lets one caller through, which gives one warning per output object and not one per title.
    if (!fUseHTTPS && !fPlainWarned.exchange(true))
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcWarning, Translated("%1 sends its partner key unencrypted over http").arg(GetCaption()));
    TIdHTTPEx::GetAsync(Instance(), url, 0);
}

// ---- TBaseRadioplayerLogInterface ----

KV_DEFINE_CLASS(TBaseRadioplayerLogInterface, [](TClassInfoBuilder<TBaseRadioplayerLogInterface>& b) {
    b.Field("fUser", &TBaseRadioplayerLogInterface::fUser, PersistentStringAttribute(QStringLiteral("User"), QString()));
    b.Field("fPassword", &TBaseRadioplayerLogInterface::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fStationID", &TBaseRadioplayerLogInterface::fStationID,
            PersistentStringAttribute(QStringLiteral("StationID"), QString()));
    b.Field("fArtistFormat", &TBaseRadioplayerLogInterface::fArtistFormat,
            PersistentStringAttribute(QStringLiteral("ArtistFormat"), QStringLiteral("%a")));
    b.Field("fTitleFormat", &TBaseRadioplayerLogInterface::fTitleFormat,
            PersistentStringAttribute(QStringLiteral("TitleFormat"), QStringLiteral("%b")));
    // Empty by default, as is the image template below; CommonFields then leaves the field out of
    // the request.
    b.Field("fDescriptionFormat", &TBaseRadioplayerLogInterface::fDescriptionFormat,
            PersistentStringAttribute(QStringLiteral("DescriptionFormat"), QString()));
    b.Field("fImageURLFormat", &TBaseRadioplayerLogInterface::fImageURLFormat,
            PersistentStringAttribute(QStringLiteral("ImageURLFormat"), QString()));
})

TBaseRadioplayerLogInterface::~TBaseRadioplayerLogInterface() = default;

// The delay is added before the conversion: 14:00:00 at UTC+2 with a delay of 30 seconds gives
// 12:00:30. The text has no zone suffix, so nothing in it shows that it is UTC.
QString TBaseRadioplayerLogInterface::StartTimeUTC(const TInternalLoggingEvent& iEvent) const
{
    // The zone's offset at that moment, so a start across a change of
    // daylight saving time gets the offset that holds then.
    const QDateTime local = iEvent.Event.CurrentTimestamp.ToQDateTime().addSecs(DelayUnlocked());
    const QDateTime utc = local.toUTC();
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QList<std::pair<QString, QString>> TBaseRadioplayerLogInterface::CommonFields(const TInternalLoggingEvent& iEvent) const
{
    QList<std::pair<QString, QString>> fields;
    fields.append({QStringLiteral("startTime"), StartTimeUTC(iEvent)});
    // Whole seconds, cut and not rounded: 215.9 is sent as 215. Only stop events carry a played
    // duration, so start and title events send 0.
    fields.append({QStringLiteral("duration"),
                   QString::number(static_cast<qint64>(std::trunc(iEvent.Event.ActualDuration)))});
    fields.append({QStringLiteral("title"), ExpandVariables(fTitleFormat, iEvent)});
    fields.append({QStringLiteral("artist"), ExpandVariables(fArtistFormat, iEvent)});
    // The template decides, not its result: one that expands to nothing still sends the field,
    // with an empty value.
    if (!fDescriptionFormat.isEmpty())
        fields.append({QStringLiteral("description"), ExpandVariables(fDescriptionFormat, iEvent)});
    if (!fImageURLFormat.isEmpty())
        fields.append({QStringLiteral("imageUrl"), ExpandVariables(fImageURLFormat, iEvent)});
    return fields;
}

// ---- TRadioplayerLogInterface ----

KV_DEFINE_CLASS(TRadioplayerLogInterface, [](TClassInfoBuilder<TRadioplayerLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Radioplayer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Radioplayer V1")));
    b.Implements<IRadioplayerLogInterface>();
    b.Field("fHost", &TRadioplayerLogInterface::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
})

TRadioplayerLogInterface::~TRadioplayerLogInterface() = default;

QString TRadioplayerLogInterface::RequestURL() const
{
    // An empty Host setting leaves no host between the slashes, so ParsedOrRaise refuses it.
    QUrl url = ParsedOrRaise(QStringLiteral("https://%1/ingestor/metadata/v1/np/").arg(fHost));
    SetCredentials(url, fUser, fPassword);
    return url.toString(QUrl::FullyEncoded);
}

// The values go in as they are, without percent-encoding, unlike those in the query of version 2.
QStringList TRadioplayerLogInterface::FormFields(const TInternalLoggingEvent& iEvent) const
{
    QStringList fields{QStringLiteral("rpId=") + fStationID};
    for (const auto& [name, value] : CommonFields(iEvent))
        fields.append(name + u'=' + value);
    return fields;
}

void TRadioplayerLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    const TRef<IStrings> body = MakeRef<TStringsAdapter>();
    for (const QString& field : FormFields(iEvent))
        body->Add(field);
    // RequestURL raises for a bad host before PostAsync is entered, so nothing is queued in that
    // case.
    TIdHTTPEx::PostAsync(Instance(), RequestURL(), body.Get(), QStringConverter::Utf8, 0);
}

// ---- TRadioplayer2LogInterface ----

KV_DEFINE_CLASS(TRadioplayer2LogInterface, [](TClassInfoBuilder<TRadioplayer2LogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Radioplayer2")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Radioplayer V2")));
    b.Implements<IRadioplayer2LogInterface>();
    b.Field("fURL", &TRadioplayer2LogInterface::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
    b.Field("fStationUID", &TRadioplayer2LogInterface::fStationUID,
            PersistentStringAttribute(QStringLiteral("StationUID"), QString()));
})

TRadioplayer2LogInterface::~TRadioplayer2LogInterface() = default;

QString TRadioplayer2LogInterface::RequestURL(const TInternalLoggingEvent& iEvent) const
{
    // The station UID wins when it is set, and the station ID is then not sent at all; exactly one
    // of the two names the station.
    QByteArray query = fStationUID.isEmpty() ? "rpid=" + URLEncodeForm(fStationID) : "rpuid=" + URLEncodeForm(fStationUID);
    for (const auto& [name, value] : CommonFields(iEvent))
        query += '&' + name.toLatin1() + '=' + URLEncodeForm(value);
    QUrl url = ParsedOrRaise(fURL);
    SetCredentials(url, fUser, fPassword);
    // RemoveQuery drops a query that is part of the URL setting: one ending in "/np?x=1" is
    // requested as "/np?rpid=...". The fields come already encoded and are added as text so that
    // they are not encoded again.
    return url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery) + u'?' + QString::fromLatin1(query);
}

void TRadioplayer2LogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    // The body is empty on purpose: all the data is in the query, though the request is a POST.
    TIdHTTPEx::PostRawAsync(Instance(), RequestURL(iEvent), QByteArray(), QString(), 0);
}

// ---- TMediaBroadcastPADLogInterface ----

KV_DEFINE_CLASS(TMediaBroadcastPADLogInterface, [](TClassInfoBuilder<TMediaBroadcastPADLogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("MediaBroadcastPAD")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Media Broadcast PAD")));
    b.Implements<IMediaBroadcastPADLogInterface>();
    b.Field("fHost", &TMediaBroadcastPADLogInterface::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    b.Field("fPort", &TMediaBroadcastPADLogInterface::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 24));
    b.Field("fLogin", &TMediaBroadcastPADLogInterface::fLogin,
            PersistentStringAttribute(QStringLiteral("Login"), QString()));
    b.Field("fPassword", &TMediaBroadcastPADLogInterface::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fDLSFormat", &TMediaBroadcastPADLogInterface::fDLSFormat,
            PersistentStringAttribute(QStringLiteral("DLSFormat"), QStringLiteral("%a - %b")));
})

TMediaBroadcastPADLogInterface::~TMediaBroadcastPADLogInterface() = default;

QString TMediaBroadcastPADLogInterface::RequestURL(const TInternalLoggingEvent& iEvent) const
{
    // Tested before setPort because QUrl takes -1 to mean no port, and the request would go to the
    // default port of https without any error.
    if (fPort < 1 || fPort > 65535)
        throw EArgumentOutOfRangeException(QStringLiteral("Invalid port %1 for the PAD import").arg(fPort));
    // Built from its parts and not from one text, so the Host setting cannot bring along a path or
    // a query. A host that QUrl rejects, such as one with a slash in it, is caught by the check
    // below.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(fHost);
    url.setPort(fPort);
    url.setPath(QStringLiteral("/"));
    if (!url.isValid() || url.host().isEmpty())
        throw EInvalidURL(QStringLiteral("Invalid host for the PAD import: %1").arg(fHost));
    // This import gets ANSI bytes where the other outputs use UTF-8. The login and the password
    // are query values here, not user information, so they need the same encoding as the text.
    const QByteArray query = "login=" + QueryValueAnsi(fLogin) + "&password=" + QueryValueAnsi(fPassword) +
                             "&type=import&really=1&content=" + QueryValueAnsi(ExpandVariables(fDLSFormat, iEvent));
    return url.toString(QUrl::FullyEncoded) + u'?' + QString::fromLatin1(query);
}

void TMediaBroadcastPADLogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    TIdHTTPEx::GetAsync(Instance(), RequestURL(iEvent), 0);
}

// ---- TPanedaAPILogInterface ----

KV_DEFINE_CLASS(TPanedaAPILogInterface, [](TClassInfoBuilder<TPanedaAPILogInterface>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("PanedaAPI")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("PANEDA API")));
    b.Implements<IPanedaAPILogInterface>();
    b.Field("fURL", &TPanedaAPILogInterface::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
    b.Field("fToken", &TPanedaAPILogInterface::fToken, PersistentPasswordAttribute(QStringLiteral("Token"), QString()));
    b.Field("fDLSFormat", &TPanedaAPILogInterface::fDLSFormat,
            PersistentStringAttribute(QStringLiteral("DLSFormat"), QStringLiteral("%a - %b")));
})

TPanedaAPILogInterface::TPanedaAPILogInterface(IInstanceData* iInstance)
    : TBaseLogInterface(iInstance)
{
}

TPanedaAPILogInterface::~TPanedaAPILogInterface() = default;

// The sender's callback holds a bare this pointer, so the sender must be gone before the object
// is. BeforeDestroy sees to that.
void TPanedaAPILogInterface::AfterConstruction()
{
    TBaseLogInterface::AfterConstruction();
    fSender = std::make_unique<TLogPostSender<TPost>>(Instance(), QStringLiteral("PANEDA API"), cMaxPendingPosts,
                                                      [this](const TPost& iPost) { Send(iPost); });
}

// After the reset fSender is null and DoLog would dereference it, so no event may be logged from
// here on.
void TPanedaAPILogInterface::BeforeDestroy()
{
    TBaseLogInterface::BeforeDestroy();
    fSender.reset();
}

// Copies the URL, token and text into the post, so the worker reads no settings while they may be
// changing. A post still waiting when the settings change goes out with the old ones.
TPanedaAPILogInterface::TPost TPanedaAPILogInterface::BuildPost(const TInternalLoggingEvent& iEvent) const
{
    // The JSON is written by the persistent object, which spares this code the quoting of titles
    // that contain quotation marks.
    const TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetString(QStringLiteral("mimeType"), QStringLiteral("text/plain"));
    object->SetString(QStringLiteral("text"), ExpandVariables(fDLSFormat, iEvent));
    QUrl url = ParsedOrRaise(fURL);
    url.setUserName(cHTTPBearerUser, QUrl::DecodedMode);
    // The client's bearer convention expects the token as Base64 of its UTF-8 bytes in the
    // password's place: "abc" becomes "YWJj". Characters that would break the user information are
    // thus escaped twice over, by Base64 and by QUrl.
    url.setPassword(QString::fromLatin1(fToken.toUtf8().toBase64()), QUrl::DecodedMode);
    return {url.toString(QUrl::FullyEncoded), object->AsJSon(true, false).toUtf8()};
}

void TPanedaAPILogInterface::DoLog(const TInternalLoggingEvent& iEvent)
{
    // BuildPost runs on the calling thread, so an invalid URL raises to the caller of DoLog and
    // not on the worker.
    fSender->Post(BuildPost(iEvent));
}

// Called by the sender's worker. It uses only the post and the instance, and must not start
// reading the settings fields, which belong to other threads.
void TPanedaAPILogInterface::Send(const TPost& iPost)
{
    PostOrLogFailure(Instance(), iPost.URL, iPost.Body, QStringLiteral("application/json"));
}
