#pragma once

// Free routines shared by the library code, the playlist generator and the
// database windows: the folder tree and its name lookups, station groups,
// the template assignment table with the conditions of a date and the
// seasons, search queries as request parameters, the tests of the network
// message that announces a changed hour playlist, and a few texts.

#include "DB/DBTypes.h"
#include "DB/PlaylistVersionInfo.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

class IConfigValues;
class IDBAccess;
class IInstanceData;
class IItemSearchQuery;
class IPersistentArray;
class IStandardAttributeList;
class IStrings;
struct TMessageRec;

inline const QString cDBFolderTreeRootID = QStringLiteral("root");
inline const QString cDBUnsortedFolderID = QStringLiteral("unsorted");
// The network message a facade sends when it saved an hour playlist.
inline const QString cDBPlaylistChangeMessage = QStringLiteral("DB_PLAYLIST_CHANGE");

// One folder of the in-memory tree; a node owns its subfolders.
class TDBFolderTreeNode
{
public:
    TDBFolderTreeNode() = default;
    TDBFolderTreeNode(const TDBFolderTreeNode&) = delete;
    TDBFolderTreeNode& operator=(const TDBFolderTreeNode&) = delete;

    QString ID;
    QString Name;
    bool IsSmartFolder = false;
    // Not owned; null for the root.
    TDBFolderTreeNode* Parent = nullptr;
    std::vector<std::unique_ptr<TDBFolderTreeNode>> Subfolders;

    // Sets the child's parent and appends it; returns it.
    TDBFolderTreeNode* AddSubfolder(std::unique_ptr<TDBFolderTreeNode> iNode);

    // Depth first, the node itself first; an empty ID looks for "unsorted".
    bool FindByID(const QString& iID, const TDBFolderTreeNode*& oNode) const;
    // "?" for an unknown ID, empty for an empty ID that is not found.
    QString NameOfID(const QString& iID) const;
    // The names from below the root down to the folder, joined by iDelimiter.
    QString FullNameOfID(const QString& iID, const QString& iDelimiter) const;
};

// The root ("root", no name) of the folders in input order under their
// parents; folders whose parent chain misses the root are left out. With
// iWithUnsorted the root's last child is "unsorted" with the translated
// name "Unsorted".
std::unique_ptr<TDBFolderTreeNode> BuildFolderTree(const TDBFolderInfoArray& iFolders, bool iWithUnsorted);
// Every node below the root, depth first, as ID=Name; each line's object
// is its depth (0 for the root's children).
TRef<IStrings> FolderInfosToStrings(const TDBFolderInfoArray& iFolders, bool iWithUnsorted);

// ID=Name lines in array order.
TRef<IStrings> StationInfosToStrings(const TDBStationInfoArray& iStations);

struct TDBStationGroup
{
    QString Name;
    TDBStationInfoArray Stations;

    // -1 when absent.
    int IndexOfStation(const QString& iID) const;
};
using TDBStationGroupArray = QVector<TDBStationGroup>;

// Entry 0 "All" with every station; then one group per name part before a
// station name's last backslash (sorted, case ignored), holding the stations
// whose names start with group + "\", named by the rest.
TDBStationGroupArray BuildStationGroups(const TDBStationInfoArray& iStations);

inline constexpr int cDBTemplateAssignmentConditionCount = 37;
inline constexpr int cDBWeekdays = 7;
inline constexpr int cDBHours = 24;

// Template IDs by [condition][weekday - 1][hour]; weekday 1 is Monday.
// Empty: no template.
struct TDBTemplateAssignmentArray
{
    std::array<std::array<std::array<QString, cDBHours>, cDBWeekdays>, cDBTemplateAssignmentConditionCount> Cells;

    // iWeekday 1..7, iHour 0..23.
    QString& At(TDBTemplateAssignmentCondition iCondition, int iWeekday, int iHour)
    {
        return Cells[static_cast<int>(iCondition)][iWeekday - 1][iHour];
    }
    const QString& At(TDBTemplateAssignmentCondition iCondition, int iWeekday, int iHour) const
    {
        return Cells[static_cast<int>(iCondition)][iWeekday - 1][iHour];
    }
    void Clear();
};

// The conditions a date meets, in a bit per condition (37 do not fit a set).
class TDBTemplateAssignmentConditions
{
public:
    void Include(TDBTemplateAssignmentCondition iCondition) { fBits |= Bit(iCondition); }
    bool Contains(TDBTemplateAssignmentCondition iCondition) const { return (fBits & Bit(iCondition)) != 0; }
    friend bool operator==(const TDBTemplateAssignmentConditions&, const TDBTemplateAssignmentConditions&) = default;

private:
    static quint64 Bit(TDBTemplateAssignmentCondition iCondition)
    {
        return quint64(1) << static_cast<int>(iCondition);
    }
    quint64 fBits = 0;
};

// The stored form: objects "Condition" (key; unknown or missing gives
// Default), "Day" 1..7, "Hour" 0..23, "Template"; other days and hours are
// skipped, a later element for one cell wins. The table is cleared first.
void LoadTemplateAssignments(const IPersistentArray* iDocument, TDBTemplateAssignmentArray& ioTable);
// One object per non-empty cell, by condition, day and hour.
TRef<IPersistentArray> SaveTemplateAssignments(const TDBTemplateAssignmentArray& iTable);

// Default, odd or even ISO week, the weekday in the month and the position
// in each week cycle counted from iWeekReference (no seasons, no Special).
// Dates before the reference count backwards in the same cycles: the
// position is the remainder made non-negative, so the week just before the
// reference is the last of every cycle.
TDBTemplateAssignmentConditions GetAssignmentConditions(TDateTime iWeekReference, TDateTime iDate);
// Season numbers 1..8 that contain the day, ascending.
QVector<int> GetMatchingSeasons(const TDBSeasonConfigArray& iSeasons, TDateTime iDay);
// The template of the hour of iTime: Special (with iWithSpecial), the week
// cycles from 6 down to 2, weekday in month, odd or even week, seasons 8
// down to 1, Default; empty when no cell of those is set.
QString GetAssignedTemplate(const TDBTemplateAssignmentArray& iTable, const TDBSeasonConfigArray& iSeasons,
                            bool iWithSpecial, TDateTime iWeekReference, TDateTime iTime);
// The week the weekly assignment conditions count from: the library's
// "WeekReference" (ISO date), else Monday 2 January 2017.
TDateTime ReadWeekReference(IDBAccess* iAccess);
// The column (1..7) of a week grid that starts on iFirstDayOfWeek (ISO, 1
// Monday .. 7 Sunday) for ISO weekday iWeekday, and back.
int WeekdayToColumn(int iWeekday, int iFirstDayOfWeek);
int ColumnToWeekday(int iColumn, int iFirstDayOfWeek);
// "SeasonConfig1".."SeasonConfig8" as JSON objects; an entry that is
// missing or does not read leaves its season as it was.
void LoadSeasonConfigs(const IConfigValues* iConfig, TDBSeasonConfigArray& ioSeasons);
// "RecursiveOpenerCloser" on/off, defaulting to its membership in iDefaults.
TDBSchedulerOptions ReadSchedulerOptions(const IConfigValues* iConfig, TDBSchedulerOptions iDefaults);

// "term" (also when empty), the advanced filter's parameters when it is not
// empty, "limit".
TRef<IStrings> ItemSearchQueryToParams(const IItemSearchQuery* iQuery);
// "search" (when not empty) and "limit".
TRef<IStrings> ItemSearchQueryToSimpleParams(const IItemSearchQuery* iQuery);

// Whether iMessage is the "DB_PLAYLIST_CHANGE" network message of that
// database, exact slot and sub-playlist.
bool IsPlaylistChangeMessage(const TMessageRec& iMessage, const QString& iDatabaseID, int iSubPlaylist,
                             TDateTime iSlot);
// The same, announcing a version other than iVersionInfo's.
bool IsPlaylistChangeWithOtherVersion(const TMessageRec& iMessage, const QString& iDatabaseID, int iSubPlaylist,
                                      const TPlaylistVersionInfo& iVersionInfo, TDateTime iSlot);

// "ID: title"; "?" for the title of an item that cannot be made; empty for
// an empty ID.
QString FormatItemIDAndTitle(IDBAccess* iAccess, const QString& iID);
// A copy of the instance's standard attributes with the database's merged in.
TRef<IStandardAttributeList> GetCombinedStandardAttributes(IInstanceData* iInstance, IDBAccess* iAccess);
