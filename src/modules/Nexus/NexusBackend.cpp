/*
 * Talks to the Nexus server in XML over HTTP and converts between its song records and playlist
 * items. A request is built by PrepareRequest, filled by the calling method and sent through
 * PerformRequest, which adds the token, posts, parses the reply and logs in again when the token
 * is refused. Songs come in through CreateSongFromXML and SongDataToPlaylistItem, and go out
 * through PlaylistItemToSongData and then SaveSong or ImportSong. Field IDs differ by station, so
 * the station a request is prepared for must also be the one its fields are written and read with.
 * Of the backend's members, the methods here change only the cached token, which fLock guards.
 */
#include "modules/Nexus/NexusBackend.h"

#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PathTools.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "logging/SystemLogIntf.h"

#include <QDir>

#include <cmath>

namespace {

// Looked for as a case-sensitive part of the server's error text. It decides whether
// PerformRequest logs in again, so an error worded differently is raised at once.
const QString cAuthTokenError = QStringLiteral("authentication token");
// Exported metadata leaves out what only this installation can use.
constexpr quint32 cMetadataFilter = pidInlineData | pidDatabaseLink;

// Joins folder and file names, and also makes the prefix that PlaylistItemToSongData strips. The
// closing slash matters there: "/music/" does not match "/musical/a.wav", while "/music" would.
QString WithDelimiter(const QString& iPath)
{
    if (iPath.endsWith(u'/'))
        return iPath;
    return iPath + u'/';
}

// Gives an empty text both for an unmapped field and for one the server left out of the song, so
// callers cannot tell these apart from a field that is really empty.
QString FieldText(ISXMLNode* iSong, int iFieldID)
{
    // 0 marks a field the station has no mapping for.
    if (iFieldID == 0)
        return {};
    // The ID is our own integer, never the server's text.
    TRef<ISXMLNode> node;
    if (!iSong->TrySelectNode(QStringLiteral("field[@id='%1']").arg(iFieldID), node))
        return {};
    return node->GetNodeText();
}

// Collects the texts without raising. A document without a root gives an empty list, the same as a
// reply without errors, which is why ParseNexusReply checks the root first.
QStringList ErrorTexts(ISXMLDocument* iDocument)
{
    QStringList errors;
    const TRef<ISXMLNode> root = iDocument->GetDocumentElement();
    if (!root)
        return errors;
    const TRef<ISXMLNodeList> nodes = root->SelectNodes(QStringLiteral("/mmReply/errors/error"));
    for (int i = 0; i < nodes->GetCount(); ++i)
        errors.append(nodes->GetItem(i)->GetNodeText());
    return errors;
}

// Reads plain seconds with either decimal sign: "12,5" and "12.5" both give 12.5. Text that is no
// number returns false and leaves oValue as it was.
bool ParseSecondsValue(const QString& iText, double& oValue)
{
    QString text = iText.trimmed();
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok && std::isfinite(value))
        oValue = value;
    return ok;
}

QString ItemTypeKey(TPlaylistItemType iType)
{
    return GetEnumKeyPrefixed(&EnumTypeInfo<TPlaylistItemType>(), iType);
}

} // namespace

QString NexusDurationText(double iSeconds)
{
    // Fractions are cut, not rounded: 59.9 gives "00:59" and 3725 gives "62:05". Zero, negative,
    // infinite and NaN values become "00:00"; the finite test must come before the cast, because
    // converting such a value to an integer is undefined.
    const qint64 total = std::isfinite(iSeconds) && iSeconds > 0 ? qint64(std::floor(iSeconds)) : 0;
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QChar(u'0')).arg(total % 60, 2, 10, QChar(u'0'));
}

// Walks the songs in reply order, so of several with the same ID the first is returned. A null
// iContents, as a reply without contents has, counts as not found.
TRef<ISXMLNode> FindNexusSong(ISXMLNode* iContents, const QString& iSongID)
{
    if (!iContents)
        return {};
    const TRef<ISXMLNodeList> songs = iContents->SelectNodes(QStringLiteral("songList/song"));
    for (int i = 0; i < songs->GetCount(); ++i) {
        TRef<ISXMLNode> song = songs->GetItem(i);
        if (song->GetAttribute(QStringLiteral("songId")) == iSongID)
            return song;
    }
    return {};
}

// Server errors are only collected here, not raised: PerformRequest must see their texts to decide
// on a new login, and FetchToken words its own message.
TNexusReply ParseNexusReply(const QString& iText)
{
    TNexusReply reply;
    reply.Document = MakeRef<TSXMLDocument>();
    reply.Document->SetXML(iText);
    const TRef<ISXMLNode> root = reply.Document->GetDocumentElement();
    if (!root || root->GetNodeName() != QStringLiteral("mmReply"))
        throw EMessage(QStringLiteral("Invalid reply: no mmReply element"));
    reply.Status = root->GetAttribute(QStringLiteral("status"));
    // Contents stays null when the element is absent. Whether that is an error depends on the
    // command, so the caller decides.
    TRef<ISXMLNode> contents;
    if (root->TrySelectNode(QStringLiteral("/mmReply/contents"), contents))
        reply.Contents = contents;
    reply.Errors = ErrorTexts(reply.Document.Get());
    return reply;
}

// ---------------------------------------------------------------- backend

TNexusBackend::TNexusBackend(IInstanceData* iInstance, const INexusBackendSettings* iSettings)
    : fInstance(iInstance), fSettings(MakeInstanceObject<TNexusBackendSettings>(iInstance))
{
    // The settings are copied as configuration values through the interface, so a later change to
    // iSettings does not reach this backend; a new backend has to be made for it. fInstance is a
    // plain pointer and has to stay valid as long as the backend.
    const TRef<IConfigValues> config = iSettings->GetConfig();
    fSettings->SetConfig(config.Get());
}

TNexusRequest TNexusBackend::PrepareRequest(const QString& iCommand, TNexusStationType iStation) const
{
    return PrepareRequestForStationID(iCommand, fSettings->GetStationConfig(iStation).ID);
}

// Also serves callers that have a station ID of their own, outside the Default and Master pair of
// the settings. The caller adds its parameters below request.Contents; the token is left to
// PerformRequest.
TNexusRequest TNexusBackend::PrepareRequestForStationID(const QString& iCommand, const QString& iStationID) const
{
    TNexusRequest request;
    request.Document = MakeRef<TSXMLDocument>();
    const TRef<ISXMLNode> root = request.Document->CreateElement(QStringLiteral("mmRequest"));
    root->SetAttribute(QStringLiteral("command"), iCommand);
    root->SetAttribute(QStringLiteral("station"), iStationID);
    request.Document->SetDocumentElement(root.Get());
    // Added through the document's own root element, so that what callers put into Contents is
    // part of the document that Post writes out.
    request.Contents = request.Document->GetDocumentElement()->AddChild(QStringLiteral("contents"), QString());
    return request;
}

// The URL can carry the HTTP user and password, which are separate from the Nexus login sent by
// FetchToken. Errors listed in the reply do not raise here; a failed transfer or a reply that is
// not valid does.
TNexusReply TNexusBackend::Post(const TNexusRequest& iRequest) const
{
    const QString url = fSettings->GetFullURL();
    const QByteArray body = iRequest.Document->GetXMLUTF8(true);
    TIdHTTPEx http(fInstance, true, cRequestTimeout);
    // Must agree with the body, which is written as UTF-8 above.
    http.Request().ContentType = QStringLiteral("text/xml; charset=utf-8");
    // Has to be set before the post, since it limits how much of the reply is read.
    http.SetMaxContentSize(cMaxReplySize);
    return ParseNexusReply(http.Post(url, body));
}

// Posts directly rather than through PerformRequest, which would call this method again for want
// of a token. It always logs in at the Default station, whichever station the waiting request is
// for. The token is returned and not cached: PerformRequest stores it once a request has succeeded
// with it.
QString TNexusBackend::FetchToken()
{
    const TNexusRequest login = PrepareRequest(QStringLiteral("getAuthToken"), nstDefault);
    login.Contents->AddChild(QStringLiteral("username"), fSettings->GetNexusUser());
    login.Contents->AddChild(QStringLiteral("password"), fSettings->GetNexusPassword());
    const TNexusReply reply = Post(login);
    if (!reply.Errors.isEmpty())
        throw EMessage(QStringLiteral("Nexus authentication error: %1").arg(reply.Errors.join(QStringLiteral(", "))));
    if (!reply.Contents)
        throw EMessage(QStringLiteral("No contents found in authentication reply"));
    const QString token = reply.Contents->GetChildNodeText(QStringLiteral("authToken"), QString());
    if (token.isEmpty())
        throw EMessage(QStringLiteral("No authToken found in authentication reply"));
    return token;
}

// A request passes through at most two rounds: one with the cached token and, if that is refused,
// one with a fresh token. With iIgnoreContents a reply without contents is accepted, as the
// writing commands need; otherwise reply.Contents is not null on return.
TNexusReply TNexusBackend::PerformRequest(const TNexusRequest& iRequest, bool iIgnoreContents)
{
    // Without a Nexus user there is no login, no token is ever cached and the request goes out
    // without the attribute.
    const bool withLogin = !fSettings->GetNexusUser().isEmpty();
    // The token is copied and the lock released before any network traffic, so a slow server does
    // not hold up other threads. Threads that find the cache empty together each log in, and the
    // last one to succeed leaves its token.
    QString token;
    {
        QReadLocker lock(&fLock);
        token = fAuthToken;
    }
    // True once this call has used its one login. A token fetched just now and still refused is
    // therefore raised as an error instead of looping.
    bool fetched = false;
    if (withLogin && token.isEmpty()) {
        token = FetchToken();
        fetched = true;
    }
    try {
        while (true) {
            // Written into the caller's own document, so that the second round sends the same
            // request with the new token.
            if (!token.isEmpty())
                iRequest.Document->GetDocumentElement()->SetAttribute(QStringLiteral("authToken"), token);
            TNexusReply reply = Post(iRequest);
            if (!reply.Errors.isEmpty()) {
                const bool tokenRefused = std::any_of(reply.Errors.cbegin(), reply.Errors.cend(), [](const QString& e) {
                    return e.contains(cAuthTokenError);
                });
                // Example: the cached token has expired. The first post brings the token error,
                // FetchToken gives a new one, and the loop posts again. Should that fail with the
                // same error, fetched is already true and the error is raised.
                if (!fetched && tokenRefused && withLogin) {
                    token = FetchToken();
                    fetched = true;
                    continue;
                }
                throw EMessage(QStringLiteral("Server replied: %1").arg(reply.Errors.join(QStringLiteral(", "))));
            }
            if (!reply.Contents && !iIgnoreContents)
                throw EMessage(QStringLiteral("Contents not found"));
            // Reached only after a reply without errors, so a failed request leaves the earlier
            // cached token in place. Requests that used the cached token skip the write lock.
            if (fetched) {
                QWriteLocker lock(&fLock);
                fAuthToken = token;
            }
            return reply;
        }
    } catch (const Exception& e) {
        // A diagnostic report of the failed request, in debug mode only.
        if (fInstance)
            SaveBugReport(fInstance, false);
        throw EMessage(QStringLiteral("Request error: %1").arg(e.Message()));
    }
}

QString TNexusBackend::AuthToken() const
{
    QReadLocker lock(&fLock);
    return fAuthToken;
}

// iStation must be the station the request was prepared for, because the IDs are taken from its
// mapping. A field not asked for here later reads as an empty text in CreateSongFromXML.
void TNexusBackend::AddFieldsToRequest(const TNexusRequest& iRequest, TNexusStationType iStation,
                                       bool iIncludeAttributes, TNexusFixedFields iFields,
                                       bool iIncludeCuePositions) const
{
    const TNexusStationConfig station = fSettings->GetStationConfig(iStation);
    const TRef<ISXMLNode> fields = iRequest.Contents->AddChild(QStringLiteral("fields"), QString());
    const auto add = [&](int iID) {
        if (iID != 0)
            fields->AddChild(QStringLiteral("field"), QString())->SetAttribute(QStringLiteral("id"), QString::number(iID));
    };
    for (int i = 0; i < cNexusFixedFieldCount; ++i)
        if (iFields.Contains(TNexusFixedField(i)))
            add(station.FixedFields[i]);
    if (iIncludeCuePositions)
        for (const int id : station.CuePositionFields)
            add(id);
    if (iIncludeAttributes)
        for (const TNexusAttributeField& field : station.AttributeFields)
            add(field.Field);
}

// Fills every mapped value, whether or not the request asked for it; absent ones become empty.
TSong TNexusBackend::CreateSongFromXML(ISXMLNode* iSong, TNexusStationType iStation) const
{
    const TNexusStationConfig station = fSettings->GetStationConfig(iStation);
    TSong song;
    song.SongID = iSong->GetAttribute(QStringLiteral("songId"));
    // Kept beside the song ID because SaveSong identifies a song by its cut ID when it writes to
    // the Master station.
    song.CutID = iSong->GetAttribute(QStringLiteral("cutId"));
    for (int i = 0; i < cNexusFixedFieldCount; ++i)
        song.Data.FixedFieldValues[i] = FieldText(iSong, station.FixedFields[i]);
    for (int i = 0; i < cCuePositionCount; ++i)
        song.Data.CuePositionFieldValues[i] = FieldText(iSong, station.CuePositionFields[i]);
    // Stored as "Name=Value", the form SongDataToPlaylistItem splits again. A mapped attribute
    // without a value still gives a line, "Name=".
    for (const TNexusAttributeField& field : station.AttributeFields)
        song.Data.AttributeValues.append(field.Name + u'=' + FieldText(iSong, field.Field));
    return song;
}

// Builds the item in layers, later ones overriding earlier ones: the file or a dummy, then the
// stored metadata, then the single fields, then the cue positions. Faulty metadata is logged and
// does not stop the conversion.
TRef<IPlaylistItem> TNexusBackend::SongDataToPlaylistItem(const TSongData& iData, bool& oHasMetadata) const
{
    IFactory* factory = fInstance->GetFactory();
    oHasMetadata = false;
    TRef<ISXMLDocument> metadata;
    const QString metadataText = iData.Fixed(nffMetadata);
    // The metadata is parsed before the item is created, because the import tasks below depend on
    // whether there is any.
    if (!metadataText.isEmpty()) {
        try {
            metadata = MakeRef<TSXMLDocument>();
            metadata->SetXML(metadataText);
            if (!metadata->GetDocumentElement())
                throw EMessage(QStringLiteral("No root element"));
        } catch (const Exception& e) {
            fInstance->GetSystemLog()->Log(lcWarning, QStringLiteral("Error restoring metadata: %1").arg(e.Message()));
            metadata = {};
        }
    }

    const QString storedName = iData.Fixed(nffFilename);
    const QString audioPath = fSettings->GetAudioPath();
    QString filename;
    TRef<IPlaylistItem> item;
    if (!storedName.isEmpty()) {
        // With the audio path "/music", the stored name "a.wav" becomes "/music/a.wav". Absolute
        // names, or an empty audio path, leave the stored name as it is.
        filename = fSettings->GetAbsoluteFilenames() || audioPath.isEmpty() ? storedName
                                                                             : WithDelimiter(audioPath) + storedName;
        // Without metadata the file itself is examined, leaving out the database lookup and the
        // automatic saving. With metadata no import task runs, as the stored item supplies the
        // details.
        TFileImportTasks tasks = cDefaultFileImportTasks;
        tasks.Exclude(fitDatabaseLookup);
        tasks.Exclude(fitAutoSaveKMD);
        item = factory->CreateFilePlaylistItem(filename, metadata ? TFileImportTasks() : tasks);
        // The server's duration only fills a gap; a length already known from the file is kept.
        if (item->GetDuration() == 0.0)
            item->SetDuration(ParseTimeValue(iData.Fixed(nffDuration), 0.0));
        const QString cachePath = fSettings->GetCacheAudioPath();
        if (!cachePath.isEmpty())
            if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item))
                file->SetCacheFilename(WithDelimiter(cachePath) + storedName);
    } else {
        item = factory->CreateDummyPlaylistItem();
    }

    if (metadata) {
        try {
            const TRef<IPlaylistItem> stored = factory->CreatePlaylistItemFromXML(metadata->GetDocumentElement().Get());
            // Without a filename the stored item replaces the dummy. With one, its content is
            // assigned to the file item, so that the item keeps its own object and kind.
            if (storedName.isEmpty())
                item = stored;
            else
                item->Assign(stored.Get());
            // Set only after the item was really restored; metadata that parses as XML but gives
            // no item still reports false.
            oHasMetadata = true;
        } catch (const Exception& e) {
            fInstance->GetSystemLog()->Log(lcWarning, QStringLiteral("Error restoring metadata: %1").arg(e.Message()));
        }
    }

    // The single fields come after the metadata, so a value edited on the server wins over the
    // older copy in the metadata.
    item->SetArtist(iData.Fixed(nffArtist));
    item->SetTitle(iData.Fixed(nffTitle));
    item->SetComment(iData.Fixed(nffComment));
    item->SetEndType(iData.Fixed(nffEndType));
    int type = 0;
    // An empty or unknown key leaves the item type as the earlier steps set it.
    if (TryEnumValueFromKey(&EnumTypeInfo<TPlaylistItemType>(), iData.Fixed(nffItemType), type))
        item->SetItemType(TPlaylistItemType(type));
    const TRef<IStrings> attributes = item->GetAttributes();
    for (const QString& line : iData.AttributeValues) {
        // Split at the first equals sign, so a value may contain more of them: "Mood=a=b" gives
        // the name "Mood" and the value "a=b". Lines without a name are passed over.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            attributes->SetValue(line.left(equals), line.mid(equals + 1));
    }
    item->SetIconFilename(iData.Fixed(nffIconFilename));
    // Set once more because Assign may have brought in the filename of the stored item; the path
    // built from the present settings has to stand.
    if (!storedName.isEmpty())
        if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item))
            file->SetFilename(filename);

    if (item->IsCueable()) {
        const TCuePositionType ramps[] = {ptRamp1, ptRamp2, ptRamp3};
        // Relies on the three MMSS fields, and likewise the three seconds fields, following one
        // another in TNexusFixedField.
        for (int n = 0; n < 3; ++n) {
            const double current = item->GetCuePosition(ramps[n]);
            item->SetCuePosition(ramps[n], ParseTimeValue(iData.Fixed(TNexusFixedField(nffRamp1MMSS + n)), current));
            // The seconds field is read second and so wins over the MMSS field: "00:12" and "12,5"
            // together give 12.5. An empty field is no number and leaves the MMSS result.
            double seconds = 0.0;
            if (ParseSecondsValue(iData.Fixed(TNexusFixedField(nffRamp1Seconds + n)), seconds))
                item->SetCuePosition(ramps[n], seconds);
        }
        // Applied last because these fields can hold fractions that the exported ramp fields lack.
        // Empty ones are skipped and keep the position set so far.
        for (int i = 0; i < cCuePositionCount; ++i) {
            const QString text = iData.CuePositionFieldValues[i];
            if (text.isEmpty())
                continue;
            const TCuePositionType type = TCuePositionType(i);
            item->SetCuePosition(type, ParseTimeValue(text, item->GetCuePosition(type)));
        }
    }
    return item;
}

// Fills all values without regard to the station's mapping; SaveSong and ImportSong choose which
// of them are sent.
TSongData TNexusBackend::PlaylistItemToSongData(IPlaylistItem* iItem) const
{
    TSongData data;
    auto& f = data.FixedFieldValues;
    // The keyword fields start as copies of artist and title. ImportSong can send them with a new
    // song, while SaveSong leaves them out.
    f[nffArtist] = f[nffArtistKeywords] = iItem->GetArtist();
    f[nffTitle] = f[nffTitleKeywords] = iItem->GetTitle();
    f[nffComment] = iItem->GetComment();
    f[nffEndType] = iItem->GetEndType();
    f[nffItemType] = ItemTypeKey(iItem->GetItemType());
    f[nffDuration] = NexusDurationText(iItem->GetEffectivePlaybackDuration());
    if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem)) {
        QString name = file->GetFilename();
        const QString audioPath = fSettings->GetAudioPath();
        if (!fSettings->GetAbsoluteFilenames() && !audioPath.isEmpty()) {
            // The reverse of the joining in SongDataToPlaylistItem: "/music/a.wav" is stored as
            // "a.wav" when the audio path is "/music".
            const QString prefix = WithDelimiter(audioPath);
            if (name.startsWith(prefix))
                name = name.mid(prefix.size());
        }
        f[nffFilename] = name;
    }
    f[nffIconFilename] = iItem->GetIconFilename();
    f[nffMetadata] = iItem->GetFilteredXML(cMetadataFilter);
    f[nffID] = iItem->GetDatabaseID();
    if (iItem->IsCueable()) {
        const TCuePositionType ramps[] = {ptRamp1, ptRamp2, ptRamp3};
        for (int n = 0; n < 3; ++n) {
            const double position = iItem->GetCuePosition(ramps[n]);
            // A ramp at 0 counts as not set and gives empty texts. A ramp at 12.7 gives "12" and
            // "00:12", both cut to whole seconds.
            const bool set = position > 0.0 && std::isfinite(position);
            f[nffRamp1Seconds + n] = set ? QString::number(qint64(std::trunc(position))) : QString();
            f[nffRamp1MMSS + n] = set ? NexusDurationText(position) : QString();
        }
        const TCuePositionFormats formats = fSettings->GetCuePositionFormats();
        for (int i = 0; i < cCuePositionCount; ++i) {
            const double position = iItem->GetCuePosition(TCuePositionType(i));
            // Written as a negated comparison so that NaN is skipped as well; infinity needs the
            // second test.
            if (!(position > 0.0) || !std::isfinite(position))
                continue;
            // Without a format of its own a position is written as seconds with three decimals,
            // 12.7 as "12.700".
            data.CuePositionFieldValues[i] = formats[i].isEmpty()
                                                 ? QString::number(position, 'f', 3)
                                                 : FormatDuration(formats[i], false, position);
        }
    }
    // Takes over all attributes of the item, also those without a field on the server; the writing
    // methods look up only the mapped names.
    const TRef<IStrings> attributes = iItem->GetAttributes();
    for (int i = 0; i < attributes->GetCount(); ++i)
        data.AttributeValues.append(attributes->GetItem(i));
    return data;
}

// The caller's function fills only the "query" element; sort keys and fields are added around it.
// No match gives an empty list, while a reply without contents has already raised in
// PerformRequest.
QList<TSong> TNexusBackend::QuerySongs(const TQueryFiller& iFillQuery, TNexusStationType iStation,
                                       bool iIncludeAttributes, TNexusFixedFields iFields)
{
    const TNexusRequest request = PrepareRequest(QStringLiteral("getSongsByQuery"), iStation);
    iFillQuery(request.Contents->AddChild(QStringLiteral("query"), QString()).Get());
    AddSortKeys(request, iStation, QStringLiteral("fieldName"));
    AddFieldsToRequest(request, iStation, iIncludeAttributes, iFields);
    const TNexusReply reply = PerformRequest(request, false);
    QList<TSong> songs;
    const TRef<ISXMLNodeList> nodes = reply.Contents->SelectNodes(QStringLiteral("songList/song"));
    for (int i = 0; i < nodes->GetCount(); ++i)
        // Read with the queried station's field IDs: a Master station maps its own.
        songs.append(CreateSongFromXML(nodes->GetItem(i).Get(), iStation));
    return songs;
}

void TNexusBackend::AddSortKeys(const TNexusRequest& iRequest, TNexusStationType iStation, const QString& iType) const
{
    const TNexusStationConfig station = fSettings->GetStationConfig(iStation);
    const TRef<ISXMLNode> sortKeys = iRequest.Contents->AddChild(QStringLiteral("sortKeys"), QString());
    for (const TNexusFixedField field : {nffArtist, nffTitle}) {
        const TRef<ISXMLNode> key = sortKeys->AddChild(QStringLiteral("sortKey"), QString());
        key->SetAttribute(QStringLiteral("type"), iType);
        key->SetAttribute(QStringLiteral("target"), QString::number(station.FixedFields[field]));
        key->SetAttribute(QStringLiteral("order"), QStringLiteral("asc"));
    }
}

// Asks for a single song, so the first one in the reply is taken. ENexusSongNotFound is thrown
// outside PerformRequest and keeps its type, whereas an error reported by the server arrives as a
// general "Request error".
TSong TNexusBackend::GetSong(const QString& iSongID)
{
    const TNexusRequest request = PrepareRequest(QStringLiteral("getSongInfo"), nstDefault);
    request.Contents->AddChild(QStringLiteral("songList"), QString())
        ->AddChild(QStringLiteral("song"), QString())
        ->SetAttribute(QStringLiteral("songId"), iSongID);
    AddFieldsToRequest(request, nstDefault, true, TNexusFixedFields::FromMask(cAllFixedFieldsMask));
    const TNexusReply reply = PerformRequest(request, false);
    TRef<ISXMLNode> song;
    if (!reply.Contents->TrySelectNode(QStringLiteral("songList/song"), song))
        throw ENexusSongNotFound(QStringLiteral("Invalid song ID: %1").arg(iSongID));
    return CreateSongFromXML(song.Get(), nstDefault);
}

TNexusStationType TNexusBackend::WriteStation() const
{
    return fSettings->GetStationConfig(nstMaster).ID.isEmpty() ? nstDefault : nstMaster;
}

// An empty value is still sent, as a field without text; only an unmapped field is left out.
void TNexusBackend::AddValue(ISXMLNode* iSong, int iFieldID, const QString& iValue) const
{
    if (iFieldID == 0)
        return;
    iSong->AddChild(QStringLiteral("field"), iValue)->SetAttribute(QStringLiteral("id"), QString::number(iFieldID));
}

// Updates an existing song. The field IDs come from the station that WriteStation chooses, so
// request, song identifier and mapping all belong to the same station. iFields is a copy, and
// excluding from it does not touch the caller's set.
void TNexusBackend::SaveSong(const TSong& iSong, TNexusFixedFields iFields, bool iIncludeAttributes,
                             bool iIncludeCueMarkers)
{
    const TNexusStationType stationType = WriteStation();
    const TNexusStationConfig station = fSettings->GetStationConfig(stationType);
    const TNexusRequest request = PrepareRequest(QStringLiteral("updateSongs"), stationType);
    const TRef<ISXMLNode> song =
        request.Contents->AddChild(QStringLiteral("songList"), QString())->AddChild(QStringLiteral("song"), QString());
    // The Master station knows the song by its cut ID, the Default station by its song ID. The
    // TSong passed in must hold the one that applies.
    if (stationType == nstMaster)
        song->SetAttribute(QStringLiteral("cutId"), iSong.CutID);
    else
        song->SetAttribute(QStringLiteral("songId"), iSong.SongID);
    // Keywords, category, region and colour are the scheduler's own: an update never overwrites them.
    iFields.Exclude(nffArtistKeywords);
    iFields.Exclude(nffTitleKeywords);
    iFields.Exclude(nffCategory);
    iFields.Exclude(nffRegionalized);
    iFields.Exclude(nffColorKey);
    for (int i = 0; i < cNexusFixedFieldCount; ++i)
        if (iFields.Contains(TNexusFixedField(i)))
            AddValue(song.Get(), station.FixedFields[i], iSong.Data.FixedFieldValues[i]);
    if (iIncludeCueMarkers)
        for (int i = 0; i < cCuePositionCount; ++i)
            AddValue(song.Get(), station.CuePositionFields[i], iSong.Data.CuePositionFieldValues[i]);
    if (iIncludeAttributes)
        for (const TNexusAttributeField& field : station.AttributeFields)
            AddValue(song.Get(), field.Field, iSong.Data.Attribute(field.Name));
    // An update needs no contents in the reply; errors still raise.
    PerformRequest(request, true);
}

// Sends a new song, so the song element carries neither songId nor cutId. Unlike SaveSong it lets
// the keyword fields through, since there is nothing on the server yet to overwrite. Cue position
// fields are not sent.
void TNexusBackend::ImportSong(const TSongData& iData, TNexusFixedFields iFields, bool iIncludeAttributes)
{
    const TNexusStationType stationType = WriteStation();
    const TNexusStationConfig station = fSettings->GetStationConfig(stationType);
    const TNexusRequest request = PrepareRequest(QStringLiteral("importSongs"), stationType);
    const TRef<ISXMLNode> song =
        request.Contents->AddChild(QStringLiteral("songList"), QString())->AddChild(QStringLiteral("song"), QString());
    iFields.Exclude(nffCategory);
    iFields.Exclude(nffRegionalized);
    iFields.Exclude(nffColorKey);
    for (int i = 0; i < cNexusFixedFieldCount; ++i)
        if (iFields.Contains(TNexusFixedField(i)))
            AddValue(song.Get(), station.FixedFields[i], iData.FixedFieldValues[i]);
    if (iIncludeAttributes)
        for (const TNexusAttributeField& field : station.AttributeFields)
            AddValue(song.Get(), field.Field, iData.Attribute(field.Name));
    PerformRequest(request, true);
}

// ---------------------------------------------------------------- wrapper

TNexusBackendWrapper::TNexusBackendWrapper(IInstanceData* iInstance, const INexusBackendSettings* iSettings)
    : fBackend(iInstance, iSettings)
{
}

// Like the other two methods it only passes the call on, so users of the interface and of
// Backend() share one copy of the settings and one cached token.
TNexusRequest TNexusBackendWrapper::PrepareRequest(const QString& iCommand, TNexusStationType iStation)
{
    return fBackend.PrepareRequest(iCommand, iStation);
}

TNexusRequest TNexusBackendWrapper::PrepareRequestForStationID(const QString& iCommand, const QString& iStationID)
{
    return fBackend.PrepareRequestForStationID(iCommand, iStationID);
}

TNexusReply TNexusBackendWrapper::PerformRequest(const TNexusRequest& iRequest, bool iIgnoreContents)
{
    return fBackend.PerformRequest(iRequest, iIgnoreContents);
}
