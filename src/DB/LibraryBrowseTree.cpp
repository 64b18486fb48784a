/*
 * Expands one node per call: Fill switches on the node type, builds request parameters from what
 * the node holds and adds a child for each usable entry of the reply. The object changes none of
 * its members after construction, so a deeper level gets its input from the caption, Data, Data2
 * and SubType of the node above. Dates open in stages: AddAttributeValues picks the first,
 * AddDateGroupChildren the next by SubType, and both leave the matching to AddGroupedValueNodes.
 */
#include "DB/LibraryBrowseTree.h"

#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Persistence/AttributeKind.h"
#include "DB/DBAccessIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

namespace {

// For fixed captions. Names that a later request sends back, such as artists and attributes, must
// stay untranslated and do not pass through here.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Stands in for a folder ID in a node's Data and goes to the server as it is in "folder=unsorted";
// the visible caption is translated separately.
const QString cUnsorted = QStringLiteral("unsorted");

// The reply as an array; anything else is an empty list.
TRef<IPersistentArray> ArrayOf(const TRef<IPersistentStorage>& iReply)
{
    // The null check comes first, so callers can loop over GetCount() without testing the reply
    // themselves.
    if (iReply && iReply->GetType() == ptArray)
        return iReply->AsArray();
    return CreatePersistentArray();
}

} // namespace

// The pointers are kept as given and not owned: they must stay valid as long as Fill is called.
TLibraryBrowseTree::TLibraryBrowseTree(IDatabase* iDatabase, IDBAccess* iAccess, const QString& iStation,
                                       bool iHasAdvertising, const IStandardAttributeList* iStandardAttributes)
    : fDatabase(iDatabase)
    , fAccess(iAccess)
    , fStation(iStation)
    , fHasAdvertising(iHasAdvertising)
    , fStandardAttributes(iStandardAttributes)
{
}

TRef<IPersistentStorage> TLibraryBrowseTree::Get(const QString& iPath, const QStringList& iParameters)
{
    // Checked here rather than in Fill: the database, types and advertising nodes send no request
    // and open even without an access.
    if (!fAccess)
        throw ENotConnected(QStringLiteral("Not connected"));
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>(iParameters);
    return fAccess->ProcessRequestForStation(QStringLiteral("GET"), iPath, fStation, parameters.Get(), nullptr,
                                             nullptr);
}

quint32 TLibraryBrowseTree::Add(IDatabaseTree* iTree, quint32 iParent, TDatabaseTreeNodeType iType,
                                const QString& iCaption, const QString& iData, const QString& iData2, qint32 iSubType)
{
    // Passes true and a zero duration for nodes that can be opened; AddItemNodes calls AddNode
    // itself because its leaves need false and the item's duration.
    return iTree->AddNode(iParent, fDatabase, iType, iCaption, true, 0, iData, iData2, iSubType, nullptr);
}

void TLibraryBrowseTree::Fill(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iParentData)
{
    using namespace LibraryBrowseNode;
    switch (iParentData.NodeType) {
    case cDatabaseTreeRootNode:
        Add(iTree, iParent, cFolders, Tr("Folders"));
        Add(iTree, iParent, cArtists, Tr("Artists"));
        Add(iTree, iParent, cTypes, Tr("Types"));
        Add(iTree, iParent, cAttributes, Tr("Attributes"));
        if (fHasAdvertising)
            Add(iTree, iParent, cAdvertising, Tr("Advertising"));
        break;
    case cFolders:
        AddFolderNodes(iTree, iParent, QStringLiteral("root"));
        // An ordinary cFolder node with the keyword in place of an ID, so opening it takes the
        // cFolder branch below.
        Add(iTree, iParent, cFolder, Tr("Unsorted"), cUnsorted);
        break;
    case cArtists: {
        const TRef<IPersistentArray> artists = ArrayOf(Get(QStringLiteral("/items"), {QStringLiteral("artists")}));
        for (int i = 0; i < artists->GetCount(); ++i) {
            const TRef<IPersistentStorage> entry = artists->GetItem(i);
            // The type is tested before AsObject. An entry that is no object ends up with an empty
            // name and is shown as "(not set)", like an object without "Name".
            const QString name =
                entry->GetType() == ptObject ? entry->AsObject()->FindString(QStringLiteral("Name"), {}) : QString();
            if (name.isEmpty())
                Add(iTree, iParent, cArtistNotSet, Tr("(not set)"));
            else
                Add(iTree, iParent, cArtist, name);
        }
        break;
    }
    case cFolder:
        // The keyword is no parent ID, so no subfolders are requested for it; its items are.
        if (iParentData.Data != cUnsorted)
            AddFolderNodes(iTree, iParent, iParentData.Data);
        AddItemNodes(iTree, iParent, {QStringLiteral("folder=") + iParentData.Data}, true);
        break;
    case cAttributes:
        for (const QString& name : StringValues({QStringLiteral("attributes")}))
            Add(iTree, iParent, cAttribute, name);
        break;
    case cAttribute:
        // Attribute nodes carry their name in the caption alone. The nodes below them show a
        // value, so they carry the name in Data.
        AddAttributeValues(iTree, iParent, iParentData.Caption);
        break;
    case cAttributeValue:
        // Data2 holds the whole value. The caption would not do: a leaf below a day shows
        // "14:30:00" while its value is "2024-05-17T14:30:00".
        AddItemNodes(iTree, iParent,
                     {QStringLiteral("attribute=") + iParentData.Data, QStringLiteral("value=") + iParentData.Data2},
                     true);
        break;
    case cDateGroup:
        AddDateGroupChildren(iTree, iParent, iParentData);
        break;
    case cTypes:
        // Runs over the integer values from pitMusic to pitCustom3, both included; a type outside
        // that range gets no node. The caption is for display, the key goes into Data for the
        // "type=" request.
        for (int type = int(pitMusic); type <= int(pitCustom3); ++type) {
            const auto value = TPlaylistItemType(type);
            Add(iTree, iParent, cItemType, TEnum<TPlaylistItemType>::ToCaption(value),
                TEnum<TPlaylistItemType>::ToKey(value));
        }
        break;
    case cItemType:
        AddItemNodes(iTree, iParent, {QStringLiteral("type=") + iParentData.Data}, true);
        break;
    case cArtist:
        // The caption is the artist's name as the server gave it. The items leave the artist out
        // of their captions, as the parent already shows it.
        AddItemNodes(iTree, iParent, {QStringLiteral("artist=") + iParentData.Caption}, false);
        break;
    case cArtistNotSet:
        AddItemNodes(iTree, iParent, {QStringLiteral("artist=")}, false);
        break;
    case cAdvertising:
        Add(iTree, iParent, cCurrentCampaigns, Tr("Current"));
        Add(iTree, iParent, cAllCampaigns, Tr("All"));
        break;
    case cCurrentCampaigns:
        AddItemNodes(iTree, iParent, {QStringLiteral("withcampaign=current")}, true);
        break;
    case cAllCampaigns:
        AddItemNodes(iTree, iParent, {QStringLiteral("withcampaign=all")}, true);
        break;
    default:
        break;
    }
}

QStringList TLibraryBrowseTree::StringValues(const QStringList& iParameters)
{
    const TRef<IPersistentArray> reply = ArrayOf(Get(QStringLiteral("/items"), iParameters));
    QStringList values;
    for (int i = 0; i < reply->GetCount(); ++i) {
        const TRef<IPersistentStorage> entry = reply->GetItem(i);
        // An entry that is no string is kept as its JSON text instead of being dropped.
        values.append(entry->GetType() == ptString ? entry->AsString()->GetValue() : entry->AsJSon(false, false));
    }
    return values;
}

// Adds one level; deeper folders are requested when their parent is opened. The ID in Data later
// serves as both "parent=" and "folder=".
void TLibraryBrowseTree::AddFolderNodes(IDatabaseTree* iTree, quint32 iParent, const QString& iParentID)
{
    const TRef<IPersistentArray> folders =
        ArrayOf(Get(QStringLiteral("/folders"), {QStringLiteral("parent=") + iParentID}));
    for (int i = 0; i < folders->GetCount(); ++i) {
        const TRef<IPersistentStorage> entry = folders->GetItem(i);
        if (entry->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> folder = entry->AsObject();
        Add(iTree, iParent, LibraryBrowseNode::cFolder, folder->FindString(QStringLiteral("Name"), {}),
            folder->FindString(QStringLiteral("ID"), {}));
    }
}

void TLibraryBrowseTree::AddItemNodes(IDatabaseTree* iTree, quint32 iParent, QStringList iParameters,
                                      bool iWithArtist)
{
    // The summaries give what a node shows; the full items are made only
    // for what a drag or the item dialog takes (IDatabaseItemBatch), not
    // for every row of a folder that may hold thousands.
    iParameters.append(QStringLiteral("return=summary"));
    const TRef<IPersistentArray> items = ArrayOf(Get(QStringLiteral("/items"), iParameters));
    const QString cTitle = QStringLiteral("Title");
    const QString cArtist = QStringLiteral("Artist");
    const QString cDuration = QStringLiteral("Duration");
    const QString cDatabaseID = QStringLiteral("DatabaseID");
    for (int i = 0; i < items->GetCount(); ++i) {
        const TRef<IPersistentStorage> entry = items->GetItem(i);
        if (entry->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> object = entry->AsObject();
        const QString title = object->FindString(cTitle, {});
        // Artist "Anna" and title "Rain" give "Anna - Rain"; with no artist the separator stays,
        // giving " - Rain".
        const QString caption = iWithArtist ? object->FindString(cArtist, {}) + QStringLiteral(" - ") + title : title;
        iTree->AddNode(iParent, fDatabase, cDatabaseTreeItemNode, caption, false, object->FindNumber(cDuration, 0),
                       object->FindString(cDatabaseID, {}), QString(), 0, nullptr);
    }
}

void TLibraryBrowseTree::AddAttributeValues(IDatabaseTree* iTree, quint32 iParent, const QString& iAttribute)
{
    QStringList values = StringValues({QStringLiteral("attributevalues"), QStringLiteral("name=") + iAttribute});
    // Without a list, or for an attribute it does not know, this is null and all values are listed
    // flat.
    const TRef<IStandardAttribute> standard = fStandardAttributes ? fStandardAttributes->FindByName(iAttribute) : nullptr;
    if (standard && standard->GetKind() == akDate)
        AddGroupedValueNodes(iTree, iParent, values, QStringLiteral("^((\\d\\d\\d\\d)-)\\d\\d-\\d\\d$"), iAttribute, 0,
                             LibraryBrowseNode::cDateGroup);
    else if (standard && standard->GetKind() == akDateTime)
        AddGroupedValueNodes(iTree, iParent, values,
                             QStringLiteral("^((\\d\\d\\d\\d)-)\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"), iAttribute, 2,
                             LibraryBrowseNode::cDateGroup);
    // Whatever the grouping did not take: all values of an ordinary attribute, or those of a date
    // attribute that are not in the expected form. They follow the year nodes.
    for (const QString& value : values)
        Add(iTree, iParent, LibraryBrowseNode::cAttributeValue, value, iAttribute, value);
}

void TLibraryBrowseTree::AddDateGroupChildren(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData& iGroup)
{
    using namespace LibraryBrowseNode;
    // Values that match no pattern below get no node here: not being complete dates, they were
    // already listed flat beside the years.
    QStringList values = StringValues(
        {QStringLiteral("attributevalues"), QStringLiteral("name=") + iGroup.Data, QStringLiteral("prefix=") + iGroup.Data2});
    // The prefix is the match of an earlier stage (digits, hyphens, a "T");
    // escaped, it matches the same and nothing else.
    const QString p = QRegularExpression::escape(iGroup.Data2);
    switch (iGroup.SubType) {
    // Year to months: prefix "2024-" turns "2024-05-17" into caption "2024-05" with the new prefix
    // "2024-05-".
    case 0:
        AddGroupedValueNodes(iTree, iParent, values, QStringLiteral("^((") + p + QStringLiteral("\\d\\d)-)\\d\\d$"),
                             iGroup.Data, 1, cDateGroup);
        break;
    // Month to days, the last stage of a plain date. The doubled parentheses put the whole value
    // into group 2, where the caption is read.
    case 1:
        AddGroupedValueNodes(iTree, iParent, values, QStringLiteral("^((") + p + QStringLiteral("\\d\\d))$"),
                             iGroup.Data, 0, cAttributeValue);
        break;
    // Stages 2 to 4 do the same for values with a time; here a year opens to months.
    case 2:
        AddGroupedValueNodes(iTree, iParent, values,
                             QStringLiteral("^((") + p + QStringLiteral("\\d\\d)-)\\d\\dT\\d\\d:\\d\\d:\\d\\d$"),
                             iGroup.Data, 3, cDateGroup);
        break;
    // The new prefix includes the "T": "2024-05-17T" under the caption "2024-05-17".
    case 3:
        AddGroupedValueNodes(iTree, iParent, values,
                             QStringLiteral("^((") + p + QStringLiteral("\\d\\d)T)\\d\\d:\\d\\d:\\d\\d$"), iGroup.Data,
                             4, cDateGroup);
        break;
    // Day to times: the caption is the time alone, "14:30:00".
    case 4:
        AddGroupedValueNodes(iTree, iParent, values, QStringLiteral("^(") + p + QStringLiteral(")(\\d\\d:\\d\\d:\\d\\d)$"),
                             iGroup.Data, 0, cAttributeValue);
        break;
    default:
        break;
    }
}

void TLibraryBrowseTree::AddGroupedValueNodes(IDatabaseTree* iTree, quint32 iParent, QStringList& ioValues,
                                              const QString& iPattern, const QString& iAttribute, qint32 iStage,
                                              TDatabaseTreeNodeType iNodeType)
{
    const QRegularExpression pattern(iPattern);
    QSet<QString> seen;
    QStringList rest;
    for (const QString& value : std::as_const(ioValues)) {
        const QRegularExpressionMatch match = pattern.match(value);
        // Unmatched values are collected in their order for the caller.
        if (!match.hasMatch()) {
            rest.append(value);
            continue;
        }
        const QString caption = match.captured(2);
        // A repeated caption is skipped but still counts as matched: "2024-05-17" and "2024-06-01"
        // make one node "2024", and neither returns to the caller.
        if (seen.contains(caption))
            continue;
        seen.insert(caption);
        // A group stores its prefix and the stage that will open it; a leaf stores the complete
        // value for the item request.
        if (iNodeType == LibraryBrowseNode::cDateGroup)
            Add(iTree, iParent, iNodeType, caption, iAttribute, match.captured(1), iStage);
        else
            Add(iTree, iParent, iNodeType, caption, iAttribute, match.captured(0), 0);
    }
    // Assigned after the loop, which still reads the old list.
    ioValues = rest;
}
