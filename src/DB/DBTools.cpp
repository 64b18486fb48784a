/*
 * Turns flat library records and stored settings into the forms callers work with: trees, groups,
 * tables, request parameters and display texts. The routines keep no results between calls. For a
 * template lookup, ReadWeekReference, LoadSeasonConfigs and LoadTemplateAssignments supply the
 * inputs of GetAssignedTemplate, which collects the conditions of the date and then searches the
 * table. The folder texts are built from the same tree as the name lookups, and both message tests
 * go through one matcher. Conditions are reached by arithmetic on their ordinals, so the order of
 * that enumeration is part of the logic.
 */
#include "DB/DBTools.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "DB/DBAccessIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Works from the root downwards, so a folder is added only once its parent is in the tree, and
// folders that hang on an unknown parent are never reached. iDepth bounds the recursion.
void AddChildren(TDBFolderTreeNode& ioNode, const QHash<QString, QVector<const TDBFolderInfo*>>& iByParent,
                 int iDepth)
{
    // A parent chain that loops back is cut where it would repeat.
    if (iDepth > 10000)
        return;
    const auto children = iByParent.constFind(ioNode.ID);
    if (children == iByParent.constEnd())
        return;
    for (const TDBFolderInfo* info : *children) {
        // Compares the folder with the node it would go under and with all nodes above that. If A
        // lies under the root, B under A, and a second record with ID A under B, the walk root, A,
        // B stops at the second A instead of descending again.
        bool looping = false;
        for (const TDBFolderTreeNode* up = &ioNode; up; up = up->Parent) {
            if (up->ID == info->ID)
                looping = true;
        }
        if (looping)
            continue;
        auto node = std::make_unique<TDBFolderTreeNode>();
        node->ID = info->ID;
        node->Name = info->Name;
        node->IsSmartFolder = info->IsSmartFolder;
        AddChildren(*ioNode.AddSubfolder(std::move(node)), iByParent, iDepth + 1);
    }
}

void ListNodes(const TDBFolderTreeNode& iNode, int iDepth, IStrings& oLines)
{
    for (const auto& child : iNode.Subfolders) {
        // The two-argument arg() fills both places in one pass, so a folder name that itself
        // contains "%1" or "%2" is kept as it is.
        oLines.AddObject(QStringLiteral("%1=%2").arg(child->ID, child->Name), iDepth);
        ListNodes(*child, iDepth + 1, oLines);
    }
}

// Non-negative remainder: a week before the reference takes the last
// positions of the cycles.
int CyclePosition(qint64 iWeeks, int iCycle)
{
    // In C++ the remainder takes the sign of the dividend: -1 % 4 is -1, and adding 4 gives 3, the
    // last of the positions 0 to 3. Week 5 in the same cycle gives 1.
    const qint64 position = iWeeks % iCycle;
    return static_cast<int>(position < 0 ? position + iCycle : position);
}

// Callers add a position to the first enumerator of a run, so the enumerators of each run must
// stay adjacent and in ascending order. The cast checks no range.
TDBTemplateAssignmentCondition ConditionAt(int iOrdinal)
{
    return static_cast<TDBTemplateAssignmentCondition>(iOrdinal);
}

QString ConditionKey(int iOrdinal)
{
    return TEnum<TDBTemplateAssignmentCondition>::ToKey(ConditionAt(iOrdinal));
}

QString LowerKey(const QString& iKey)
{
    return iKey.toLower();
}

// A field without a value is left out together with its condition. Equality is the implied
// condition and is not written, so a lone "title=abc" means an exact match.
void AddTextField(IStrings& oParams, const QString& iName, const IItemSearchTextFieldConfig* iField)
{
    if (!iField || iField->GetValue().isEmpty())
        return;
    oParams.Add(iName + QLatin1Char('=') + iField->GetValue());
    if (iField->GetCondition() != istcEquals)
        oParams.Add(iName + QStringLiteral("_condition=") +
                    LowerKey(TEnum<TItemSearchTextCondition>::ToKey(iField->GetCondition())));
}

// Fixed notation with a point as the decimal separator whatever the user's locale: 2.5 becomes
// "2.500".
QString Seconds3(double iValue)
{
    return QString::number(iValue, 'f', 3);
}

// A bound of 0 or less counts as not set. A range from 0 to 30 therefore yields only the "_max"
// parameter, with the value 30.000.
void AddTimeField(IStrings& oParams, const QString& iName, const IItemSearchTimeValueFieldConfig* iField)
{
    if (!iField)
        return;
    if (iField->GetMinValue() > 0)
        oParams.Add(iName + QStringLiteral("_min=") + Seconds3(iField->GetMinValue()));
    if (iField->GetMaxValue() > 0)
        oParams.Add(iName + QStringLiteral("_max=") + Seconds3(iField->GetMaxValue()));
}

// Checks run from cheap to costly, and the size test comes first because entries 0 (the message
// name) and 2 (the payload object) are read without further checks. oObject may already be set
// when the result is false, so callers use it only after true.
bool PlaylistChangeObject(const TMessageRec& iMessage, const QString& iDatabaseID, int iSubPlaylist, TDateTime iSlot,
                          TRef<IPersistentObject>& oObject)
{
    if (iMessage.MessageType != MSG_NETWORKMSG || iMessage.Data.size() < 3)
        return false;
    if (iMessage.Data.at(0).toString() != cDBPlaylistChangeMessage)
        return false;
    const QVariant& data = iMessage.Data.at(2);
    if (!data.canConvert<TRef<IInterface>>())
        return false;
    oObject = Query<IPersistentObject>(data.value<TRef<IInterface>>().Get());
    if (!oObject)
        return false;
    if (oObject->FindString(QStringLiteral("Database"), QString()) != iDatabaseID)
        return false;
    const TDateTime slot = ISOToDateTimeDef(oObject->FindString(QStringLiteral("Slot"), QString()), TDateTime());
    if (!(slot == iSlot))
        return false;
    // A payload without the number reads as -1 and so does not match a sub-playlist numbered from
    // 0.
    return oObject->FindInteger(QStringLiteral("SubPlaylist"), -1) == iSubPlaylist;
}

} // namespace

// The returned pointer stays valid when more subfolders are added: the vector may move its
// unique_ptrs, but the nodes themselves stay where they are. The Parent pointers of the children
// rely on this too.
TDBFolderTreeNode* TDBFolderTreeNode::AddSubfolder(std::unique_ptr<TDBFolderTreeNode> iNode)
{
    iNode->Parent = this;
    Subfolders.push_back(std::move(iNode));
    return Subfolders.back().get();
}

// On failure oNode is left untouched, so callers set it to null first or look only at the result.
// If an ID occurs twice, the first one in depth-first order is found.
bool TDBFolderTreeNode::FindByID(const QString& iID, const TDBFolderTreeNode*& oNode) const
{
    const QString& id = iID.isEmpty() ? cDBUnsortedFolderID : iID;
    if (ID == id) {
        oNode = this;
        return true;
    }
    for (const auto& child : Subfolders) {
        if (child->FindByID(id, oNode))
            return true;
    }
    return false;
}

QString TDBFolderTreeNode::NameOfID(const QString& iID) const
{
    const TDBFolderTreeNode* node = nullptr;
    if (FindByID(iID, node))
        return node->Name;
    // An empty ID was searched as "unsorted". It gets here only in a tree that has no such node,
    // and then counts as no folder, not as an unknown one.
    return iID.isEmpty() ? QString() : QStringLiteral("?");
}

QString TDBFolderTreeNode::FullNameOfID(const QString& iID, const QString& iDelimiter) const
{
    const TDBFolderTreeNode* node = nullptr;
    if (!FindByID(iID, node))
        return iID.isEmpty() ? QString() : QStringLiteral("?");
    QString name = node->Name;
    // Stops below the root, whose name is empty and would otherwise put a leading delimiter in
    // front. For "Rock" under "Music" and the delimiter "/" the result is "Music/Rock".
    for (const TDBFolderTreeNode* up = node->Parent; up && up->ID != cDBFolderTreeRootID; up = up->Parent)
        name = up->Name + iDelimiter + name;
    return name;
}

// Groups the folders by parent first, so a child may stand before its parent in the input. The
// groups point into iFolders, but the nodes copy what they need, so the tree may outlive the
// array.
std::unique_ptr<TDBFolderTreeNode> BuildFolderTree(const TDBFolderInfoArray& iFolders, bool iWithUnsorted)
{
    QHash<QString, QVector<const TDBFolderInfo*>> byParent;
    // Top-level folders have no parent.
    for (const TDBFolderInfo& folder : iFolders)
        byParent[folder.Parent.isEmpty() ? cDBFolderTreeRootID : folder.Parent].append(&folder);
    auto root = std::make_unique<TDBFolderTreeNode>();
    root->ID = cDBFolderTreeRootID;
    AddChildren(*root, byParent, 0);
    if (iWithUnsorted) {
        auto unsorted = std::make_unique<TDBFolderTreeNode>();
        unsorted->ID = cDBUnsortedFolderID;
        unsorted->Name = Tr("Unsorted");
        root->AddSubfolder(std::move(unsorted));
    }
    return root;
}

TRef<IStrings> FolderInfosToStrings(const TDBFolderInfoArray& iFolders, bool iWithUnsorted)
{
    const std::unique_ptr<TDBFolderTreeNode> root = BuildFolderTree(iFolders, iWithUnsorted);
    const TRef<IStrings> lines = MakeRef<TStringsAdapter>();
    ListNodes(*root, 0, *lines);
    return lines;
}

TRef<IStrings> StationInfosToStrings(const TDBStationInfoArray& iStations)
{
    const TRef<IStrings> lines = MakeRef<TStringsAdapter>();
    for (const TDBStationInfo& station : iStations)
        lines->Add(QStringLiteral("%1=%2").arg(station.ID, station.Name));
    return lines;
}

int TDBStationGroup::IndexOfStation(const QString& iID) const
{
    for (int index = 0; index < Stations.size(); ++index) {
        if (Stations.at(index).ID == iID)
            return index;
    }
    return -1;
}

TDBStationGroupArray BuildStationGroups(const TDBStationInfoArray& iStations)
{
    // The first group is greedy and takes everything up to the last backslash: "North\City\Radio"
    // gives the group "North\City". A name without a backslash does not match and forms no group.
    static const QRegularExpression groupPattern(QStringLiteral("^(.*)\\\\(.*)$"),
                                                 QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    for (const TDBStationInfo& station : iStations) {
        const QRegularExpressionMatch match = groupPattern.match(station.Name);
        if (!match.hasMatch())
            continue;
        const QString group = match.captured(1);
        bool known = false;
        for (const QString& name : names)
            known = known || name.compare(group, Qt::CaseInsensitive) == 0;
        if (!known)
            names.append(group);
    }
    std::sort(names.begin(), names.end(),
              [](const QString& iA, const QString& iB) { return iA.compare(iB, Qt::CaseInsensitive) < 0; });

    TDBStationGroupArray groups;
    groups.append(TDBStationGroup{Tr("All"), iStations});
    for (const QString& name : names) {
        TDBStationGroup group{name, {}};
        // The backslash belongs to the prefix so that the group "Rock" does not take in
        // "Rockabilly\One". Nested names also join an outer group if that exists: with "North\One"
        // present, "North\City\Radio" appears under "North" as "City\Radio" and under "North\City"
        // as "Radio".
        const QString prefix = name + QLatin1Char('\\');
        for (const TDBStationInfo& station : iStations) {
            if (station.Name.startsWith(prefix, Qt::CaseSensitive))
                group.Stations.append(TDBStationInfo{station.ID, station.Name.mid(prefix.size())});
        }
        groups.append(group);
    }
    return groups;
}

void TDBTemplateAssignmentArray::Clear()
{
    for (auto& condition : Cells) {
        for (auto& day : condition) {
            for (QString& cell : day)
                cell.clear();
        }
    }
}

// Since the table is emptied before the null test, a null document means no assignments at all,
// not unchanged ones.
void LoadTemplateAssignments(const IPersistentArray* iDocument, TDBTemplateAssignmentArray& ioTable)
{
    ioTable.Clear();
    if (!iDocument)
        return;
    for (int index = 0; index < iDocument->GetCount(); ++index) {
        const TRef<IPersistentStorage> element = iDocument->GetItem(index);
        if (!element || element->GetType() != ptObject)
            continue;
        const TRef<IPersistentObject> object = element->AsObject();
        const TDBTemplateAssignmentCondition condition = TEnum<TDBTemplateAssignmentCondition>::FromKeyDef(
            object->FindString(QStringLiteral("Condition"), QString()), tacDefault);
        // The defaults lie outside the valid ranges, so an element without a day or an hour is
        // dropped by the check below. That check must come before At, which indexes the arrays
        // directly, and it compares the 64-bit values before they are narrowed to int.
        const qint64 day = object->FindInteger(QStringLiteral("Day"), 0);
        const qint64 hour = object->FindInteger(QStringLiteral("Hour"), -1);
        if (day < 1 || day > cDBWeekdays || hour < 0 || hour >= cDBHours)
            continue;
        ioTable.At(condition, static_cast<int>(day), static_cast<int>(hour)) =
            object->FindString(QStringLiteral("Template"), QString());
    }
}

// Empty cells need no entry because loading starts from a cleared table. Days are written as 1 to
// 7 and hours as 0 to 23, the ranges that LoadTemplateAssignments accepts.
TRef<IPersistentArray> SaveTemplateAssignments(const TDBTemplateAssignmentArray& iTable)
{
    const TRef<IPersistentArray> document = CreatePersistentArray();
    for (int condition = 0; condition < cDBTemplateAssignmentConditionCount; ++condition) {
        for (int day = 1; day <= cDBWeekdays; ++day) {
            for (int hour = 0; hour < cDBHours; ++hour) {
                const QString& cell = iTable.At(ConditionAt(condition), day, hour);
                if (cell.isEmpty())
                    continue;
                document->AddObject()
                    ->SetString(QStringLiteral("Condition"), ConditionKey(condition))
                    ->SetNumber(QStringLiteral("Day"), day)
                    ->SetNumber(QStringLiteral("Hour"), hour)
                    ->SetString(QStringLiteral("Template"), cell);
            }
        }
    }
    return document;
}

TDBTemplateAssignmentConditions GetAssignmentConditions(TDateTime iWeekReference, TDateTime iDate)
{
    TDBTemplateAssignmentConditions conditions;
    conditions.Include(tacDefault);
    conditions.Include(GetWeekOfYear(iDate) % 2 != 0 ? tacOddWeekNumber : tacEvenWeekNumber);
    const int dayOfMonth = iDate.ToQDate().day();
    // Days 1 to 7 give 0, days 8 to 14 give 1, and days 29 to 31 give 4. The 15th is (15 - 1) / 7
    // = 2, the third occurrence of its weekday in the month.
    conditions.Include(ConditionAt(static_cast<int>(tacWeekday1) + (dayOfMonth - 1) / 7));
    // Expects dates without a time of day: truncation goes toward zero, so noon on the day before
    // the reference, -0.5, would count as day 0. The week formula below then maps days 0 to 6 to
    // week 0, -1 to -7 to week -1, and -8 to week -2.
    const qint64 days = static_cast<qint64>(std::trunc(iDate - iWeekReference));
    // Whole weeks, rounded toward minus infinity so that every date has one
    // position in each cycle.
    const qint64 weeks = days >= 0 ? days / 7 : -((-days + 6) / 7);
    const struct
    {
        TDBTemplateAssignmentCondition First;
        int Cycle;
    } cycles[] = {{tacWeek1of2, 2}, {tacWeek1of3, 3}, {tacWeek1of4, 4}, {tacWeek1of5, 5}, {tacWeek1of6, 6}};
    // Exactly one condition of each cycle is included. Week 7 after the reference is at position 1
    // of 2, 1 of 3, 3 of 4, 2 of 5 and 1 of 6, counted from 0. Week -2 is at position 0 of 2 and 1
    // of 3.
    for (const auto& cycle : cycles)
        conditions.Include(ConditionAt(static_cast<int>(cycle.First) + CyclePosition(weeks, cycle.Cycle)));
    return conditions;
}

// Seasons may overlap, so several numbers can come back. Numbers start at 1, array entries at 0.
QVector<int> GetMatchingSeasons(const TDBSeasonConfigArray& iSeasons, TDateTime iDay)
{
    QVector<int> seasons;
    for (int number = 1; number <= MAX_DB_SEASON; ++number) {
        if (iSeasons[number - 1].ContainsDate(iDay))
            seasons.append(number);
    }
    return seasons;
}

// Gathers all conditions the day meets, then takes the first filled cell in order of precedence.
// With the default reference, Monday 9 January 2017 is day 7 and so week 1: it meets the second
// week of every cycle, the second Monday of the month and the even week 2. A template in the cell
// for the second of two weeks therefore beats one for even weeks, which beats Default.
QString GetAssignedTemplate(const TDBTemplateAssignmentArray& iTable, const TDBSeasonConfigArray& iSeasons,
                            bool iWithSpecial, TDateTime iWeekReference, TDateTime iTime)
{
    const QDateTime moment = iTime.ToQDateTime();
    // Qt numbers the weekdays from Monday as 1 to Sunday as 7, just as At expects them.
    const int weekday = moment.date().dayOfWeek();
    const int hour = moment.time().hour();
    // Week counting works on whole days, so the time is cut off here; the hour was taken
    // beforehand and only selects the cell.
    const TDateTime day = iTime.DatePart();
    TDBTemplateAssignmentConditions conditions = GetAssignmentConditions(iWeekReference, day);
    if (iWithSpecial)
        conditions.Include(tacSpecial);
    for (int season : GetMatchingSeasons(iSeasons, day))
        conditions.Include(ConditionAt(static_cast<int>(tacSeason1) - 1 + season));
    // Precedence is the ordinal itself: a higher condition wins. Moving an enumerator would change
    // which template is chosen. A condition that is met but has an empty cell does not end the
    // search; lower ones still get their turn.
    for (int condition = cDBTemplateAssignmentConditionCount - 1; condition >= 0; --condition) {
        if (!conditions.Contains(ConditionAt(condition)))
            continue;
        const QString& cell = iTable.At(ConditionAt(condition), weekday, hour);
        if (!cell.isEmpty())
            return cell;
    }
    return {};
}

TDateTime ReadWeekReference(IDBAccess* iAccess)
{
    // Monday 2017-01-02.
    constexpr double cDefaultWeekReference = 42737;
    // Missing, empty or unreadable text gives an invalid date and so the default. A valid date is
    // used as it stands and is not moved to a Monday: with a Wednesday as the reference, the cycle
    // weeks run from Wednesday to Tuesday.
    const QDate referenceDate =
        QDate::fromString(iAccess->GetConfigValue(QStringLiteral("WeekReference"), QString()).trimmed(), Qt::ISODate);
    return referenceDate.isValid() ? TDateTime::FromDate(referenceDate) : TDateTime(cDefaultWeekReference);
}

void LoadSeasonConfigs(const IConfigValues* iConfig, TDBSeasonConfigArray& ioSeasons)
{
    if (!iConfig)
        return;
    for (int number = 1; number <= MAX_DB_SEASON; ++number) {
        // The try block sits inside the loop, so one unreadable season does not keep the later
        // ones from loading.
        try {
            const QString text = iConfig->ReadString(QStringLiteral("SeasonConfig%1").arg(number), QString());
            if (text.isEmpty())
                continue;
            const TRef<IPersistentStorage> value = JSONToPersistentStorage(text);
            if (!value || value->GetType() != ptObject)
                continue;
            // Read into a local object and stored only once SetConfig has returned, so a
            // configuration that fails halfway does not leave a partly changed season behind.
            TDBSeasonConfig season;
            season.SetConfig(*value->AsObject());
            ioSeasons[number - 1] = season;
        } catch (const Exception&) {
            // That season stays as it was.
        }
    }
}

// Starts from an empty set, so other members of iDefaults do not carry over into the result.
// Without a configuration the default decides alone.
TDBSchedulerOptions ReadSchedulerOptions(const IConfigValues* iConfig, TDBSchedulerOptions iDefaults)
{
    TDBSchedulerOptions options;
    const bool byDefault = iDefaults.Contains(dbsoRecursiveOpenerCloser);
    if (iConfig ? iConfig->ReadOnOff(QStringLiteral("RecursiveOpenerCloser"), byDefault) : byDefault)
        options.Include(dbsoRecursiveOpenerCloser);
    return options;
}

// iQuery must not be null. Each entry is plain "name=value" text, and values go in without URL
// encoding. Conditions that equal the implied one are left out, so whoever reads the parameters
// must assume the same defaults.
TRef<IStrings> ItemSearchQueryToParams(const IItemSearchQuery* iQuery)
{
    const TRef<IStrings> params = MakeRef<TStringsAdapter>();
    params->Add(QStringLiteral("term=") + iQuery->GetTerm());
    const TRef<IItemSearchFilter> filter = iQuery->GetAdvancedFilters();
    if (filter && !filter->IsEmpty()) {
        AddTextField(*params, QStringLiteral("title"), filter->GetTitle().Get());
        AddTextField(*params, QStringLiteral("artist"), filter->GetArtist().Get());
        AddTextField(*params, QStringLiteral("comment"), filter->GetComment().Get());
        AddTextField(*params, QStringLiteral("endtype"), filter->GetEndType().Get());
        AddTextField(*params, QStringLiteral("databaseid"), filter->GetDatabaseID().Get());
        AddTextField(*params, QStringLiteral("externalid"), filter->GetExternalID().Get());
        const TRef<IItemSearchPlaylistItemTypesFilter> types = filter->GetItemTypes();
        if (types && !types->IsEmpty()) {
            params->Add(QStringLiteral("itemtypes=") + TEnumSet<TPlaylistItemTypes>::ToString(types->GetItemTypes()));
            // Only the "none of" condition is written; a list of item types without a condition
            // parameter stands for the other case.
            if (types->GetCondition() == isescNoneOf)
                params->Add(QStringLiteral("itemtypes_condition=") +
                            LowerKey(TEnum<TItemSearchEnumSetCondition>::ToKey(isescNoneOf)));
        }
        AddTimeField(*params, QStringLiteral("duration"), filter->GetDuration().Get());
        AddTimeField(*params, QStringLiteral("ramp"), filter->GetRamp().Get());
        const TRef<IItemSearchAttributeConfigList> attributes = filter->GetAttributes();
        // The list is tested in the loop condition, so a filter without attributes simply adds
        // nothing. Entries with an empty name are skipped because the name becomes part of the
        // parameter name.
        for (int index = 0; attributes && index < attributes->GetCount(); ++index) {
            const TRef<IItemSearchAttributeConfig> attribute = attributes->GetItem(index);
            const QString name = attribute->GetAttribute();
            if (name.isEmpty())
                continue;
            const TItemSearchAttributeCondition condition = attribute->GetCondition();
            const QString conditionKey = LowerKey(TEnum<TItemSearchAttributeCondition>::ToKey(condition));
            // Range conditions use the two bounds and ignore the single value; the others do the
            // reverse. One bound is enough: for "BPM" with only a minimum of 120 the result is
            // "attribute_BPM_min=120" plus the condition, which tells a range from its negation
            // and is therefore always sent with a bound.
            if (condition == isacInBetween || condition == isacNotInBetween) {
                const QString minimum = attribute->GetMinValue();
                const QString maximum = attribute->GetMaxValue();
                if (!minimum.isEmpty())
                    params->Add(QStringLiteral("attribute_%1_min=%2").arg(name, minimum));
                if (!maximum.isEmpty())
                    params->Add(QStringLiteral("attribute_%1_max=%2").arg(name, maximum));
                if (!minimum.isEmpty() || !maximum.isEmpty())
                    params->Add(QStringLiteral("attribute_condition_%1=%2").arg(name, conditionKey));
            } else if (!attribute->GetValue().isEmpty()) {
                params->Add(QStringLiteral("attribute_%1=%2").arg(name, attribute->GetValue()));
                if (condition != isacEquals)
                    params->Add(QStringLiteral("attribute_condition_%1=%2").arg(name, conditionKey));
            }
        }
    }
    params->Add(QStringLiteral("limit=%1").arg(iQuery->GetLimit()));
    return params;
}

// Leaves the advanced filters out, so a query that relies on them can find more through these
// parameters than through the full set.
TRef<IStrings> ItemSearchQueryToSimpleParams(const IItemSearchQuery* iQuery)
{
    const TRef<IStrings> params = MakeRef<TStringsAdapter>();
    if (!iQuery->GetTerm().isEmpty())
        params->Add(QStringLiteral("search=") + iQuery->GetTerm());
    params->Add(QStringLiteral("limit=%1").arg(iQuery->GetLimit()));
    return params;
}

bool IsPlaylistChangeMessage(const TMessageRec& iMessage, const QString& iDatabaseID, int iSubPlaylist,
                             TDateTime iSlot)
{
    TRef<IPersistentObject> object;
    return PlaylistChangeObject(iMessage, iDatabaseID, iSubPlaylist, iSlot, object);
}

bool IsPlaylistChangeWithOtherVersion(const TMessageRec& iMessage, const QString& iDatabaseID, int iSubPlaylist,
                                      const TPlaylistVersionInfo& iVersionInfo, TDateTime iSlot)
{
    TRef<IPersistentObject> object;
    if (!PlaylistChangeObject(iMessage, iDatabaseID, iSubPlaylist, iSlot, object))
        return false;
    // An announcement that carries no version reads as an empty one and so counts as different,
    // unless iVersionInfo's version is empty as well.
    const TRef<IPersistentObject> version = object->FindObjectOrEmpty(QStringLiteral("VersionInfo"));
    return version->FindString(QStringLiteral("Version"), QString()) != iVersionInfo.Version;
}

QString FormatItemIDAndTitle(IDBAccess* iAccess, const QString& iID)
{
    if (iID.isEmpty())
        return {};
    QString title = QStringLiteral("?");
    // The text is meant for display, so a failed lookup leaves the "?" in place and does not reach
    // the caller as an exception. An item that comes back null has the same effect.
    try {
        if (const TRef<IPlaylistItem> item = iAccess->CreatePlaylistItem(iID, false))
            title = item->GetTitle();
    } catch (const std::exception&) {
        title = QStringLiteral("?");
    }
    return QStringLiteral("%1: %2").arg(iID, title);
}

TRef<IStandardAttributeList> GetCombinedStandardAttributes(IInstanceData* iInstance, IDBAccess* iAccess)
{
    // Merging changes the target list, so it is done on a clone and the instance's own list keeps
    // its content. Without a database, or if that has no list, the plain clone is returned.
    const TRef<IStandardAttributeList> combined =
        QueryForced<IStandardAttributeList>(iInstance->GetStandardAttributes()->Clone().Get());
    if (iAccess) {
        if (const TRef<IStandardAttributeList> own = iAccess->GetStandardAttributes())
            combined->Merge(own.Get());
    }
    return combined;
}

int WeekdayToColumn(int iWeekday, int iFirstDayOfWeek)
{
    // Adding 7 keeps the dividend from going negative. In a week that starts on Sunday (7), Monday
    // gives (1 - 7 + 7) % 7 + 1 = 2 and Sunday gives column 1.
    return ((iWeekday - iFirstDayOfWeek + 7) % 7) + 1;
}

int ColumnToWeekday(int iColumn, int iFirstDayOfWeek)
{
    // Undoes WeekdayToColumn. With Sunday (7) first, column 2 gives 8 % 7 = 1, Monday; column 1
    // gives 7 % 7 = 0, which stands for Sunday and has to become 7.
    const int weekday = (iColumn + iFirstDayOfWeek - 1) % 7;
    return weekday == 0 ? 7 : weekday;
}
