/*
 * Answers two GET requests with a playlist's stored form plus the live state of its items. The
 * JSON request runs through the endpoint registered in the constructor, the XML one through
 * HandleRequestRaw. Both find the control by number, query it for its playlist, hold the
 * playlist's read lock while they serialize, and merge in what GetPlaybackInfo reports through the
 * matching AddPlaybackInfo overload. The lock must span both steps, because serialized entries and
 * live items are paired by index alone.
 */
#include "Playout/PlaylistReadRESTPlugin.h"

#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Lists/BaseList.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A negative value stands for no start time and gives an empty text; 0.0 is still formatted.
QString StartTimeText(TDateTime iTime)
{
    return iTime.Value() < 0.0 ? QString() : FormatDateTimeEx(QStringLiteral("tt"), false, iTime);
}

// Seconds with three decimals and a point, whatever the locale.
QString SecondsText(double iSeconds)
{
    return QString::number(iSeconds, 'f', 3);
}

bool IsPlaying(const TPlaybackInfo& iInfo)
{
    // Position 0.0 already counts as playing; just negative values mean the item does not play.
    return iInfo.PlaybackPosition >= 0.0;
}

// "State" and "Time" are written even when the time is empty. "Linked" and "Player" appear only
// when they apply, and the three second values only while the item plays, so a client has to read
// a missing key as "no".
void AddPlaybackInfo(IPersistentObject& ioEntry, const TPlaybackInfo& iInfo)
{
    ioEntry.SetString(QStringLiteral("State"), iInfo.StateText);
    ioEntry.SetString(QStringLiteral("Time"), iInfo.Time);
    if (iInfo.Linked)
        ioEntry.SetBoolean(QStringLiteral("Linked"), true);
    if (iInfo.PlayerIndex >= 0)
        ioEntry.SetNumber(QStringLiteral("Player"), iInfo.PlayerIndex);
    if (IsPlaying(iInfo)) {
        ioEntry.SetString(QStringLiteral("PlaybackPosition"), SecondsText(iInfo.PlaybackPosition));
        ioEntry.SetString(QStringLiteral("PlaybackEnd"), SecondsText(iInfo.PlaybackEnd));
        ioEntry.SetString(QStringLiteral("DisplayEnd"), SecondsText(iInfo.DisplayEnd));
    }
}

// The XML twin of the overload above, with the same names and the same omissions; a field added to
// one belongs in the other as well, or the two replies drift apart.
void AddPlaybackInfo(ISXMLNode& ioElement, const TPlaybackInfo& iInfo)
{
    ioElement.SetAttribute(QStringLiteral("State"), iInfo.StateText);
    ioElement.SetAttribute(QStringLiteral("Time"), iInfo.Time);
    if (iInfo.Linked)
        ioElement.SetAttribute(QStringLiteral("Linked"), QStringLiteral("true"));
    if (iInfo.PlayerIndex >= 0)
        ioElement.SetAttribute(QStringLiteral("Player"), QString::number(iInfo.PlayerIndex));
    if (IsPlaying(iInfo)) {
        ioElement.SetAttribute(QStringLiteral("PlaybackPosition"), SecondsText(iInfo.PlaybackPosition));
        ioElement.SetAttribute(QStringLiteral("PlaybackEnd"), SecondsText(iInfo.PlaybackEnd));
        ioElement.SetAttribute(QStringLiteral("DisplayEnd"), SecondsText(iInfo.DisplayEnd));
    }
}

quint32 FilterOf(const TRESTParameters& iParameters)
{
    return quint32(RESTIntegerParameter(iParameters, QStringLiteral("filter")));
}

} // namespace

KV_DEFINE_CLASS(TPlaylistReadRESTPlugin, [](TClassInfoBuilder<TPlaylistReadRESTPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("PlaylistRead")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Playlist read access")));
})

TPlaylistReadRESTPlugin::TPlaylistReadRESTPlugin(IInstanceData* iInstance)
    : TBaseInstanceRESTPlugin(iInstance)
{
    AddEndpoint(
        QStringLiteral("GET"), QStringLiteral("/playlist/(\\d+)/content"), QStringLiteral("Retrieve playlist content"),
        [this](const TRESTRequest& iRequest, const QStringList& iGroups, TRef<IPersistentStorage>& oResponse) {
            // Group 1 is the number from the path. Should it be missing, value() gives an empty
            // text, which PlaybackControl rejects with its exception.
            const TRef<IPlaybackControl> control = PlaybackControl(iGroups.value(1));
            const TRef<IPlaylist> playlist = QueryForced<IPlaylist>(control);
            // Held until the handler ends. Were it released after Save, an insertion could shift
            // the items and the loop would attach one item's state to another's entry.
            const TListReadLock lock(playlist.Get());
            const TRef<IPersistentObject> root = playlist->Save(FilterOf(iRequest.Parameters));
            root->SetBoolean(QStringLiteral("Automation"), control->GetAutomation());
            TRef<IPersistentArray> items;
            // The reply thus has an "Items" array even when the stored form has none.
            if (!root->FindArray(QStringLiteral("Items"), items))
                items = root->CreateArray(QStringLiteral("Items"));
            // The filtered stored form need not have as many entries as the playlist has items,
            // and the smaller count keeps both index accesses in range: with 5 entries and 7
            // items, indexes 0 to 4 are handled.
            const int count = std::min(items->GetCount(), playlist->GetCount());
            for (int index = 0; index < count; ++index) {
                const TRef<IPersistentStorage> entry = items->GetItem(index);
                // An entry that is no object cannot take the extra fields and stays as it was
                // stored.
                if (!entry || entry->GetType() != ptObject)
                    continue;
                const TRef<IPersistentObject> object = entry->AsObject();
                object->SetNumber(QStringLiteral("Version"), playlist->GetItem(index)->GetUpdateState());
                AddPlaybackInfo(*object, GetPlaybackInfo(*control, *playlist, index));
            }
            // Assigned last, so an exception on the way leaves the response unset.
            oResponse = root;
        });
}

TPlaylistReadRESTPlugin::~TPlaylistReadRESTPlugin() = default;

// Returns without touching oResponse when the method is not GET or the path is another one. An
// invalid playlist number raises from PlaybackControl instead.
void TPlaylistReadRESTPlugin::HandleRequestRaw(const TRawRESTRequest& iRequest, TRawRESTResponse& oResponse)
{
    // The point stands for any character, as it always has.
    static const QRegularExpression cXMLDocument(QStringLiteral("^/playlist/(\\d+)/content.xml$"));
    if (iRequest.Method != QLatin1String("GET"))
        return;
    const QRegularExpressionMatch match = cXMLDocument.match(iRequest.Document);
    if (!match.hasMatch())
        return;
    const TRef<IPlaybackControl> control = PlaybackControl(match.captured(1));
    const TRef<IPlaylist> playlist = QueryForced<IPlaylist>(control);
    const quint32 filter = FilterOf(iRequest.Parameters);
    const TRef<ISXMLDocument> document = CreateXMLDoc();
    {
        // The lock covers just the building of the tree; creating the document before and turning
        // it into text afterwards need no access to the playlist.
        const TListReadLock lock(playlist.Get());
        // Read once under the lock, so the root and its elements carry the same number. This is
        // the playlist's update state, whereas the JSON reply gives each item its own.
        const QString version = QString::number(playlist->GetUpdateState());
        const TRef<ISXMLNode> root = document->CreateElement(QStringLiteral("Playlist"));
        document->SetDocumentElement(root.Get());
        root->SetAttribute(QStringLiteral("Version"), version);
        root->SetAttribute(QStringLiteral("Automation"),
                           control->GetAutomation() ? QStringLiteral("true") : QStringLiteral("false"));
        for (int index = 0; index < playlist->GetCount(); ++index) {
            // Each element is made by the item itself, so the playlist's count is the only bound
            // needed here. The item gets the document because the element is to become part of it.
            const TRef<ISXMLNode> element = playlist->GetItem(index)->SaveAsXML(document.Get(), filter);
            root->AppendChild(element.Get());
            element->SetAttribute(QStringLiteral("Version"), version);
            AddPlaybackInfo(*element, GetPlaybackInfo(*control, *playlist, index));
        }
    }
    TBaseRESTPlugin::SetRawResponse(oResponse, document->GetXMLUTF8(false), QStringLiteral("application/xml"));
    // Has to agree with the bytes that GetXMLUTF8 delivered.
    oResponse.CharSet = QStringLiteral("UTF-8");
}

// Joins three sources: the control gives the live state, player and position, the item its end
// points and link option, the metadata the outcome and start times. A played or skipped outcome
// overrides the state text, but State, PlayerIndex and PlaybackPosition still hold what the
// control reported.
TPlaybackInfo TPlaylistReadRESTPlugin::GetPlaybackInfo(const IPlaybackControl& iControl, const IPlaylist& iPlaylist,
                                                       int iIndex)
{
    TPlaybackInfo info;
    iControl.GetItemPlaybackState(iIndex, info.State, info.PlayerIndex, info.PlaybackPosition);
    const TRef<IPlaylistItem> item = iPlaylist.GetItem(iIndex);
    const TRef<IPlaylistItemMetadata> metadata = iPlaylist.GetMetadata(iIndex);
    info.PlaybackEnd = item->GetEffectivePlaybackEnd();
    info.DisplayEnd = item->GetEffectiveDisplayEnd();
    info.Linked = item->GetOptions().Contains(pioLinked);
    switch (metadata->GetState()) {
    case pisPlayed:
        info.StateText = QStringLiteral("played");
        // A played item shows when it really started; items that fall through the switch show the
        // calculated start.
        info.Time = StartTimeText(metadata->GetStartTime(sttReal));
        return info;
    case pisSkipped:
        info.StateText = QStringLiteral("skipped");
        // Leaves before any time is set, so Time stays empty.
        return info;
    default:
        break;
    }
    // The name without its "pbs".
    info.StateText = EnumName(info.State).mid(3).toLower();
    // An excluded or failed item gets its state text but no start time.
    if (item->GetTiming() != timExcluded && !metadata->GetStatusFlags().Contains(pisfError))
        info.Time = StartTimeText(metadata->GetStartTime(sttCalculated));
    return info;
}

TRef<IPlaybackControl> TPlaylistReadRESTPlugin::PlaybackControl(const QString& iNumber) const
{
    const TRef<IPlayoutEngine> engine = GetPlayoutEngine(Instance());
    bool ok = false;
    const int index = iNumber.toInt(&ok);
    // Digits alone do not make a valid number: "99999999999" does not fit an int and fails through
    // ok. With two controls, "0" and "1" pass and "2" raises, before the engine is asked for it.
    if (!ok || index < 0 || index >= engine->GetPlaybackControlCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iNumber));
    return engine->GetPlaybackControl(index);
}
