/*
 * Turns scheduler XML into playlists: an importer parses the file, checks the name of the root
 * element and appends an item for each matching node to a playlist made by the factory. A wrong
 * root raises EMessage, while missing or unreadable child values fall back to empty text, 0 or an
 * unknown type, so a sparse entry still yields an item. The first two importers share one loading
 * path, and the portable one replaces just the step that finds an element's audio file. The NAS
 * importer walks its elements twice, first to collect parent ids, then to build and nest the
 * items.
 */
#include "Playlist/Importers/SchedulerXMLImporters.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/DurationTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Importers/SchedulerLineImporters.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Empty text stands for a missing child, so callers need no separate check. Callers also pass
// paths such as FLAGS/STARTTYPE, not just plain child names.
QString ChildText(ISXMLNode* iNode, const QString& iName)
{
    return iNode->GetChildNodeText(iName, QString());
}

// Integer milliseconds of a child as seconds; missing, unreadable or
// absurd values (beyond a week) are 0.
double Milliseconds(ISXMLNode* iNode, const QString& iName)
{
    bool ok = false;
    const qint64 value = ChildText(iNode, iName).trimmed().toLongLong(&ok);
    // The limit is 604,800,000 ms and is itself still accepted. Negative values down to the same
    // magnitude pass too.
    constexpr qint64 cMaxMilliseconds = 7LL * 24 * 3600 * 1000;
    if (!ok || value < -cMaxMilliseconds || value > cMaxMilliseconds)
        return 0;
    // The floating-point divisor keeps the fraction: 1500 gives 1.5, where an integer division
    // would give 1.
    return value / 1000.0;
}

// A time value ([h:]m:ss[.zzz] or plain seconds) of a child; 0 when it
// cannot be read.
double TimeValue(ISXMLNode* iNode, const QString& iName)
{
    try {
        return ParseTimeValue(ChildText(iNode, iName).trimmed(), 0);
    } catch (const Exception&) {
        // Swallowing the parse error lets a bad time cost only its own value instead of ending the
        // whole import.
        return 0;
    }
}

TPlaylistItemType ItemTypeOfKey(const QString& iKey)
{
    return TEnum<TPlaylistItemType>::FromKeyDef(iKey.trimmed(), pitUnknown);
}

// The match is exact and the text is not trimmed, so "Music" gives pitMusic but "music" gives
// pitUnknown. The table is built once, on the first call.
TPlaylistItemType DigASItemType(const QString& iClass)
{
    static const QHash<QString, TPlaylistItemType> cTypes{
        {QStringLiteral("News"), pitNews},       {QStringLiteral("Music"), pitMusic},
        {QStringLiteral("Commercial"), pitAdvertising}, {QStringLiteral("Cart"), pitJingle},
        {QStringLiteral("Magazine"), pitShow},   {QStringLiteral("Promotion"), pitPromo}};
    return cTypes.value(iClass, pitUnknown);
}

// Copies the matches into a QList so that callers can use a range-based for. A null node list
// gives an empty result.
QList<TRef<ISXMLNode>> Nodes(ISXMLNode* iNode, const QString& iPath)
{
    QList<TRef<ISXMLNode>> result;
    const TRef<ISXMLNodeList> list = iNode->SelectNodes(iPath);
    for (int index = 0; list && index < list->GetCount(); ++index)
        result.append(list->GetItem(index));
    return result;
}

} // namespace

// ---- DigAS ----

KV_DEFINE_CLASS(TDigASPlaylistImporter, [](TClassInfoBuilder<TDigASPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DigASImport")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DigAS")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("xml")));
})

TRef<IPlaylist> TDigASPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int, int,
                                                           IProgressIndicator* iProgress)
{
    // Hour and block are ignored: asking for a part loads the whole file.
    return DoLoadPlaylist(iFilename, iProgress);
}

TRef<IPlaylist> TDigASPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<ISXMLDocument> document = CreateXMLDocFromFile(iFilename);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    // A document without a root gets an empty name, which matches neither form and ends in the
    // exception below. The branches can therefore rely on a non-null root.
    const QString name = root ? root->GetNodeName() : QString();
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    // Letter case alone selects the layout: "SHOW" has flat ITEM nodes, "Show" has groups of
    // elements.
    if (name == QLatin1String("SHOW")) {
        AddUpperCaseShow(root.Get(), playlist.Get());
    } else if (name == QLatin1String("Show")) {
        // All Track groups are added before the Pool groups, whatever their order in the file.
        for (const QString& path : {QStringLiteral("Track/Group"), QStringLiteral("Pool/Group")}) {
            for (const TRef<ISXMLNode>& group : Nodes(root.Get(), path))
                AddGroup(group.Get(), playlist.Get());
        }
    } else {
        throw EMessage(Tr("Not a valid DigAS Show file. Invalid start tag \"%1\"").arg(name));
    }
    return playlist;
}

void TDigASPlaylistImporter::AddUpperCaseShow(ISXMLNode* iRoot, IPlaylist* iPlaylist)
{
    for (const TRef<ISXMLNode>& element : Nodes(iRoot, QStringLiteral("ITEM"))) {
        TRef<ISXMLNode> file;
        // The presence of the node decides, not its text. An ITEM without AUDIO/FILENAME becomes
        // an empty container, which keeps its title and place in the list. The explicit TRef
        // conversion gives both branches of the conditional the same type.
        const TRef<IPlaylistItem> item = element->TrySelectNode(QStringLiteral("AUDIO/FILENAME"), file)
                                             ? CreateFileItem(file->GetNodeText())
                                             : TRef<IPlaylistItem>(Factory().CreateContainerPlaylistItem());
        item->SetTitle(ChildText(element.Get(), QStringLiteral("TITLE")));
        item->SetArtist(ChildText(element.Get(), QStringLiteral("AUTHOR")));
        // Only the exact text "0" links the item; a missing STARTTYPE reads as empty and leaves
        // the options alone.
        if (ChildText(element.Get(), QStringLiteral("FLAGS/STARTTYPE")) == QLatin1String("0")) {
            // Options are read, extended and written back, so flags the item already has survive.
            TPlaylistItemOptions options = item->GetOptions();
            options.Include(pioLinked);
            item->SetOptions(options);
        }
        iPlaylist->Add(item.Get());
    }
}

// Flattens a group: a dummy item carrying the group's title is followed by the elements on the
// same level. A group of three elements thus adds four entries, and an empty group still adds its
// heading.
void TDigASPlaylistImporter::AddGroup(ISXMLNode* iGroup, IPlaylist* iPlaylist)
{
    const TRef<IPlaylistItem> heading = Factory().CreateDummyPlaylistItem();
    heading->SetTitle(ChildText(iGroup, QStringLiteral("Title")));
    iPlaylist->Add(heading.Get());
    for (const TRef<ISXMLNode>& element : Nodes(iGroup, QStringLiteral("Element")))
        iPlaylist->Add(ItemOfElement(element.Get()).Get());
}

QString TDigASPlaylistImporter::FilenameOfElement(ISXMLNode* iElement)
{
    return ChildText(iElement, QStringLiteral("File_Filename0"));
}

TRef<IPlaylistItem> TDigASPlaylistImporter::ItemOfElement(ISXMLNode* iElement)
{
    // This call is virtual, and its result decides between a dummy and a file item, so an override
    // must keep returning empty text for elements without a file.
    const QString filename = FilenameOfElement(iElement);
    const double duration = Milliseconds(iElement, QStringLiteral("Time_Duration"));
    TRef<IPlaylistItem> item;
    if (filename.isEmpty()) {
        item = Factory().CreateDummyPlaylistItem();
        item->SetDuration(duration);
    } else {
        item = CreateFileItem(filename);
        item->SetArtist(ChildText(iElement, QStringLiteral("Music_Performer")));
        item->SetDuration(duration);
        const double cueIn = Milliseconds(iElement, QStringLiteral("Fade_MarkIn"));
        const double cueOut = Milliseconds(iElement, QStringLiteral("Fade_MarkOut"));
        // Fade-out and link-out are stored as distances back from the end, so an end is needed
        // even without a cue-out. With a duration of 180000 and no Fade_MarkOut, end is 180 and a
        // Fade_FadeOut of 5000 gives 175; with a Fade_MarkOut of 170000 it gives 165.
        const double end = cueOut != 0 ? cueOut : duration;
        item->SetCuePosition(ptCueIn, cueIn);
        item->SetCuePosition(ptCueOut, cueOut);
        // The fade-in is a length counted from the cue-in: 2000 and 500 put the position at 2.5 s.
        if (const double fadeIn = Milliseconds(iElement, QStringLiteral("Fade_FadeIn")); fadeIn > 0)
            item->SetCuePosition(ptFadeIn, cueIn + fadeIn);
        if (const double fadeOut = Milliseconds(iElement, QStringLiteral("Fade_FadeOut")); fadeOut > 0)
            item->SetCuePosition(ptFadeOut, end - fadeOut);
        // Tested against 0 rather than for a positive value, so a negative link-out is used as
        // well: with end at 180, -2000 gives 182.
        if (const double linkOut = Milliseconds(iElement, QStringLiteral("Fade_LinkOut")); linkOut != 0)
            item->SetCuePosition(ptStartNext, end - linkOut);
        // From here on the values are positions already and are passed on as read, without adding
        // the cue-in.
        item->SetCuePosition(ptRamp1, Milliseconds(iElement, QStringLiteral("Fade_Intro")));
        item->SetCuePosition(ptRamp2, Milliseconds(iElement, QStringLiteral("Fade_Intro2")));
        item->SetCuePosition(ptOutro, Milliseconds(iElement, QStringLiteral("Fade_Outro")));
        item->SetCuePosition(ptHookIn, Milliseconds(iElement, QStringLiteral("Fade_HookIn")));
        item->SetCuePosition(ptHookOut, Milliseconds(iElement, QStringLiteral("Fade_HookOut")));
        bool ok = false;
        // A decimal comma is accepted, so "-3,5" is read as -3.5. Unreadable text leaves the
        // item's amplification untouched.
        const double gain = ChildText(iElement, QStringLiteral("Fade_Gain")).trimmed().replace(u',', u'.').toDouble(&ok);
        // A gain beyond what any output can use is refused, not applied.
        if (ok && gain >= -200 && gain <= 100)
            item->SetAmplification(gain);
    }
    // The remaining steps apply to dummies as well as to file items.
    item->SetTitle(ChildText(iElement, QStringLiteral("Title")));
    item->SetComment(ChildText(iElement, QStringLiteral("Info")));
    item->SetItemType(DigASItemType(ChildText(iElement, QStringLiteral("Class"))));
    const TRef<ISXMLNodeList> children = iElement->GetChildNodes();
    for (int index = 0; children && index < children->GetCount(); ++index) {
        const TRef<ISXMLNode> child = children->GetItem(index);
        const QString name = child->GetNodeName();
        if (!IsElementNode(*child) || !name.startsWith(QLatin1String("Music_")))
            continue;
        // mid(6) cuts off the prefix "Music_", so Music_Performer is also stored as the attribute
        // "Performer", besides being the artist of a file item.
        if (const QString text = child->GetNodeText(); !text.isEmpty())
            item->GetAttributes()->AddValue(name.mid(6), text);
    }
    return item;
}

KV_DEFINE_CLASS(TSRPortableDigASPlaylistImporter, [](TClassInfoBuilder<TSRPortableDigASPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DigASImportPortale")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DigAS (SR Portable)")));
})

QString TSRPortableDigASPlaylistImporter::FilenameOfElement(ISXMLNode* iElement)
{
    // The stored name serves two purposes: being empty it marks an element without a file,
    // otherwise it supplies the extension. The rest of the path is rebuilt, so with the playlist
    // in /shows, "C:\audio\X1.WAV" by Band titled Song becomes /shows/Band-Song.wav, provided
    // FilenameSafeForm leaves the name as it is.
    const QString given = TDigASPlaylistImporter::FilenameOfElement(iElement);
    if (given.isEmpty())
        return given;
    const QString performer = ChildText(iElement, QStringLiteral("Music_Performer"));
    const QString title = ChildText(iElement, QStringLiteral("Title"));
    const QString name = performer.isEmpty() ? title : performer + u'-' + title;
    // The stored name may be a Windows path: its extension is what follows the last dot of its last part.
    const QString lastPart = given.mid(qMax(given.lastIndexOf(u'/'), given.lastIndexOf(u'\\')) + 1);
    // Searching only the last part keeps a dot in a folder name from counting: "D:\a.b\track" has
    // no extension.
    const qsizetype dot = lastPart.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? lastPart.mid(dot).toLower() : QString();
    // Only the name goes through FilenameSafeForm, so the folder's separators and the extension
    // stay as they are.
    return QFileInfo(CurrentFilename()).absolutePath() + u'/' + FilenameSafeForm(name) + extension;
}

// ---- d'accord NAS ----

KV_DEFINE_CLASS(TDaccordNASPlaylistImporter, [](TClassInfoBuilder<TDaccordNASPlaylistImporter>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DaccordNAS")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("d'accord NAS")));
    b.Attribute(SupportsExtensionAttribute(QStringLiteral("nas")));
})

TRef<IPlaylist> TDaccordNASPlaylistImporter::DoLoadPlaylistPart(const QString& iFilename, int, int,
                                                                IProgressIndicator* iProgress)
{
    return DoLoadPlaylist(iFilename, iProgress);
}

TRef<IPlaylist> TDaccordNASPlaylistImporter::DoLoadPlaylist(const QString& iFilename, IProgressIndicator*)
{
    const TRef<ISXMLDocument> document = CreateXMLDocFromFile(iFilename);
    const TRef<ISXMLNode> root = document->GetDocumentElement();
    const QString rootName = root ? root->GetNodeName() : QString();
    if (rootName != QLatin1String("OnAirTransmission"))
        throw EMessage(Tr("Not a valid d'accord NAS file. Invalid start tag \"%1\"").arg(rootName));
    // The path matches OAElement nodes at any depth below the root; nesting comes from
    // ParentElementId, not from the XML structure.
    const QList<TRef<ISXMLNode>> elements = Nodes(root.Get(), QStringLiteral(".//OAElement"));
    // Parent ids are collected beforehand because an element has to be created as a container
    // before its children are reached.
    QSet<QString> parentIDs;
    for (const TRef<ISXMLNode>& element : elements) {
        TRef<ISXMLNode> parent;
        if (element->TrySelectNode(QStringLiteral("ParentElementId"), parent))
            parentIDs.insert(parent->GetNodeText());
    }
    const TRef<IPlaylist> playlist = Factory().CreatePlaylist();
    QHash<QString, TRef<IContainerPlaylistItem>> containers;
    for (const TRef<ISXMLNode>& element : elements) {
        const QString id = element->GetAttribute(QStringLiteral("Id"));
        TRef<ISXMLNode> media;
        TRef<IPlaylistItem> item;
        // An element with a MediaItem becomes a file item even if others name it as their parent;
        // those are then added at the top level.
        if (element->TrySelectNode(QStringLiteral("MediaItem"), media)) {
            item = CreateFileItem(ChildText(media.Get(), QStringLiteral("FileLocation")));
            item->SetTitle(ChildText(media.Get(), QStringLiteral("Title")));
            const QString interpret = ChildText(media.Get(), QStringLiteral("MainInterpret"));
            // MainInterpret takes precedence; Author is used only when it is empty.
            item->SetArtist(interpret.isEmpty() ? ChildText(media.Get(), QStringLiteral("Author")) : interpret);
            item->SetDuration(qMax(0.0, TimeValue(media.Get(), QStringLiteral("Duration"))));
            TRef<ISXMLNode> markers;
            if (media->TrySelectNode(QStringLiteral("MarkerSet"), markers)) {
                const QList<std::pair<QString, TCuePositionType>> cMarkers{
                    {QStringLiteral("MarkIn"), ptCueIn},   {QStringLiteral("MarkOut"), ptCueOut},
                    {QStringLiteral("FadeIn"), ptFadeIn},  {QStringLiteral("FadeOut"), ptFadeOut},
                    {QStringLiteral("Intro"), ptRamp1},    {QStringLiteral("Outro"), ptOutro},
                    {QStringLiteral("CrossOut"), ptStartNext}};
                // Every listed marker is set, and one that is absent or unreadable is set to 0.
                for (const auto& [name, type] : cMarkers)
                    item->SetCuePosition(type, TimeValue(markers.Get(), name));
            }
        } else {
            // With duplicate ids only the first element becomes the container; later ones become
            // dummies, so children keep going to the first.
            if (parentIDs.contains(id) && !containers.contains(id)) {
                const TRef<IContainerPlaylistItem> container = Factory().CreateContainerPlaylistItem();
                containers.insert(id, container);
                item = container;
            } else {
                item = Factory().CreateDummyPlaylistItem();
            }
            item->SetTitle(ChildText(element.Get(), QStringLiteral("Title")));
            item->SetDuration(qMax(0.0, TimeValue(element.Get(), QStringLiteral("Duration"))));
        }
        const QString elementType = ChildText(element.Get(), QStringLiteral("ElementType"));
        item->SetItemType(elementType == QLatin1String("Story") ? pitNews : ItemTypeOfKey(elementType));
        // Only containers created so far are found, so a parent must precede its children for them
        // to be nested. This also rules out cycles: if A and B name each other, A goes to the top
        // level and B into A.
        const TRef<IContainerPlaylistItem> parent = containers.value(ChildText(element.Get(), QStringLiteral("ParentElementId")));
        // An element is never put into itself.
        if (parent && parent.Get() != Query<IContainerPlaylistItem>(item).Get())
            parent->GetPlaylist()->Add(item.Get());
        else
            playlist->Add(item.Get());
    }
    return playlist;
}
