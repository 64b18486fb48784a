#pragma once

// The music scheduler: turns an hour template into the playlist of one
// slot of one station. Each entry of the template gives its content (items
// picked from folders under rotation and separation rules, songs of the
// music template's blocks, items of sub-playlists, advertising blocks,
// placeholders, included templates); the content is decorated (opener and
// closer, containers, fixed times), fill entries take the time that is
// left, transitions go between songs, automix and float balancing follow,
// and the template's post-processing script runs last.
//
// One generator serves one run: consecutive slots share its caches, the
// statistics of what it scheduled and its decision log. It works through
// the database facade on the caller's thread and is not shared between
// threads.
//
// The units of the class:
//   DBPlaylistGenerator.cpp           construction, the slot's passes, the entry kinds
//   DBPlaylistGeneratorSelection.cpp  loading folders and picking from them
//   DBPlaylistGeneratorBlocks.cpp     music blocks, sub-playlists, decoration, transitions
//   DBPlaylistGeneratorStatistics.cpp run statistics and the decision log

#include "DB/DBPlaylistGeneratorIntf.h"
#include "DB/DBTools.h"
#include "DB/DBTypes.h"
#include "DB/Generator/DBPlaylistGeneratorTypes.h"
#include "DB/Generator/DBSchedulerSettings.h"
#include "DB/Templates/DBMusicTemplateIntf.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <unordered_map>

class IDBAccess;
class IDBPlaylistGeneratorPlaylist;
class IInstanceData;
class IPlaylist;
class IPlaylistItem;
class IProgressIndicator;
class IProgressIndicatorAccess;
class IStrings;
class TDBItemCache;
class TPlaylistImportManager;

class TDBPlaylistGenerator : public TRefCounted, public virtual IDBPlaylistGenerator
{
public:
    // iReferenceSlot (truncated to the hour; 0: none) is the time of the
    // statistics the run starts from. An empty iLogFileName writes no
    // decision log. Raises what the initial requests raise.
    TDBPlaylistGenerator(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                         TDateTime iReferenceSlot, const TDBSeasonConfigArray& iSeasonConfig,
                         const QString& iLogFileName);
    TDBPlaylistGenerator(const TDBPlaylistGenerator&) = delete;
    TDBPlaylistGenerator& operator=(const TDBPlaylistGenerator&) = delete;

    // A fixed seed makes runs repeatable: the generator then draws from one
    // sequence for its whole life instead of re-seeding from the clock at
    // every template.
    void SetRandomSeed(quint32 iSeed);

    TRef<IPlaylist> GenerateSinglePlaylist(const QString& iTemplateID, const QString& iMusicTemplateID,
                                           const QString& iTransitionTemplateID, TDateTime iSlot,
                                           double iTargetDuration, IProgressIndicator* iProgress) override;

    // True with oItem a clone of the pick; false with oItem an error item
    // and no opener or closer. Never raises, except for an empty folder ID.
    bool PickFromFolder(const QString& iFolder, bool iRecursive, TPlaylistItemType iItemType, IStrings* iAttributes,
                        const TSoftAttributeFilterArray& iSoftAttributes, const QString& iArtist, bool iForceArtist,
                        double iMinDuration, double iMaxDuration, TDateTime iSlot, TRef<IPlaylistItem>& oItem,
                        TRef<IPlaylistItem>& oOpener, TRef<IPlaylistItem>& oCloser,
                        IProgressIndicator* iParentPI);
    bool PickMostRecentFromFolder(const QString& iFolder, bool iRecursive, TDateTime iSlot,
                                  TRef<IPlaylistItem>& oItem, TRef<IPlaylistItem>& oOpener,
                                  TRef<IPlaylistItem>& oCloser, IProgressIndicator* iParentPI);

    // Write the advanced rotation positions back; close the decision log.
    // Each runs once; the destructor runs both (and swallows a failed flush).
    void FlushStatistics();
    void CloseLogFile();

    // The decision log (nothing without a log file). WriteLogLineFmt takes a
    // printf format; pass texts as qUtf8Printable.
    void WriteLogLine(const QString& iText);

protected:
    ~TDBPlaylistGenerator() override;

private:
    // ---- construction, passes and entry kinds (DBPlaylistGenerator.cpp) ----
    TRef<IPlaylist> GenerateTemplate(const QString& iTemplateID, const QString& iTransitionTemplateID,
                                     double iTargetDuration, IProgressIndicator* iProgress);
    TRef<IPlaylist> InternalGenerateSinglePlaylist(const QString& iTemplateID, const QString& iTransitionTemplateID,
                                                   double iTargetDuration, IProgressIndicator* iProgress);
    // Produces the content of one entry into ioSelection; iTarget is the
    // fill target of a fill entry (seconds).
    void GenerateTemplateItem(IDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                              IDBPlaylistGeneratorPlaylist* ioSelection, double iTarget);
    void GenerateRandomFill(IRandomFillDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                            IDBPlaylistGeneratorPlaylist* ioSelection, double iTarget);
    void GenerateRegionContainer(IRegionContainerDBTemplateItem* iEntry, IDBPlaylistGeneratorPlaylist* ioSelection);

    // The list operations: items entering a working playlist count in the
    // statistics (null items are skipped).
    void InsertSelectionItem(IPlaylist* ioPlaylist, int iIndex, IPlaylistItem* iItem);
    void AppendSelectionItem(IPlaylist* ioPlaylist, IPlaylistItem* iItem);
    void AppendSelectionItems(IPlaylist* ioPlaylist, IPlaylist* iSource);
    // Opener, item and closer in that order.
    void AppendPick(IPlaylist* ioPlaylist, IPlaylistItem* iOpener, IPlaylistItem* iItem, IPlaylistItem* iCloser);
    TRef<IPlaylistItem> CreateItemFromID(const QString& iID);

    // Cached per generator; a miss loads the template from the database.
    TRef<IDBTemplate> GetHourTemplate(const QString& iID);
    TRef<IDBMusicTemplate> GetMusicTemplate(const QString& iID);
    TRef<IDBTransitionTemplate> GetTransitionTemplate(const QString& iID);

    TRef<IDBPlaylistGeneratorPlaylist> NewWorkingPlaylist() const;
    // Saves a bug report when the instance is in debug mode.
    void ReportEntryFailure(const std::exception& iError) const;

    // Uniform on 0..iCount-1 (0 for iCount <= 0).
    int Random(int iCount);
    // Re-seeds from the clock unless a fixed seed was set.
    void Randomize();

    // The replacement pass over ioPlaylist and every playlist nested in it;
    // iOutermost is the outermost container around ioPlaylist (null at the top).
    // iReport shows the entry being generated.
    void ReplaceTitles(IPlaylist* ioPlaylist, IPlaylistItem* iOutermost,
                       const QList<TRef<IDBTemplateItem>>& iReplaceItems,
                       const std::function<void(const QString&)>& iReport, IProgressIndicator* iIndicator,
                       bool iDSTShift);
    // Only for connections that allow scripts; every run is logged.
    void RunPostprocessingScript(const QString& iScript, IPlaylist* ioPlaylist);

    // ---- folders and picks (DBPlaylistGeneratorSelection.cpp) ----
    TFolderCacheEntry* DoLoadFolder(const QString& iFolderID, bool iRecursive, IProgressIndicator* iProgress);
    // A pick's start: its progress ("Load folder ...") and the loaded folder.
    TFolderCacheEntry* LoadFolderForPick(const QString& iFolder, bool iRecursive, IProgressIndicator* iParentPI,
                                         TRef<IProgressIndicatorAccess>& oAccess);
    // A failed pick: an error item with the message, no opener or closer,
    // and a bug report.
    void FailPick(const std::exception& iError, TRef<IPlaylistItem>& oItem, TRef<IPlaylistItem>& oOpener,
                  TRef<IPlaylistItem>& oCloser);
    TRef<IStrings> GetFolderConfig(const QString& iFolderID);
    // The smart pick among ioFolder->Items; raises "Did not find any item
    // that matches all filters." when none passes the hard filters.
    TItemCacheEntry* SmartPick(TFolderCacheEntry* ioFolder, TPlaylistItemType iItemType, IStrings* iAttributes,
                               const TSoftAttributeFilterArray& iSoftAttributes, const QString& iArtist,
                               bool iForceArtist, double iMinDuration, double iMaxDuration, TDateTime iSlot);
    void PrepareArtistGroups(TItemCacheEntry* ioEntry);
    void CalculateSeparationPenalty(TItemCacheEntry* iEntry, const TDBSchedulerSettings& iSettings, TDateTime iSlot,
                                    int& oTrackPenalty, int& oTotal);
    // The artist or title penalty: the shortest distance of iNames' last
    // uses below iSeparation hours, iPenaltyPerHour for each hour short.
    int NameSeparationPenalty(const char* iKind, const QStringList& iNames, const QHash<QString, TDateTime>& iLastUse,
                              qint32 iSeparation, qint32 iPenaltyPerHour, TDateTime iSlot);
    // Logs the message and returns an error item carrying it.
    TRef<IPlaylistItem> CreateErrorItem(const QString& iMessage, const QString& iDetail = QString());
    void ReplaceInvalidItem(const QString& iID, const QString& iMessage, TRef<IPlaylistItem>& oItem);
    QString FolderName(const QString& iFolderID) const;

    // The upper-case single artists of an artist text.
    QStringList SplitArtists(const QString& iText) const;
    // Each name replaced by all names of its artist group.
    QStringList ExpandArtistGroups(const QStringList& iNames) const;

    // ---- music blocks, sub-playlists, decoration (DBPlaylistGeneratorBlocks.cpp) ----
    void LoadMusicTemplate();
    bool PickFromMusicBlock(int iBlock, bool iSingle, IProgressIndicator* iProgress, bool& oRandom, bool& oReset,
                            int& oIndex, TRef<IPlaylistItem>& oCloser, TRef<IPlaylistItem>& oOpener,
                            TRef<IPlaylistItem>& oItem, double iMaxDuration, bool iRandomOrder,
                            bool iRaiseWhenEmpty);
    void GenerateMusicOneSong(IMusicOneSongDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                              IDBPlaylistGeneratorPlaylist* ioSelection);
    void GenerateMusicBlock(IMusicBlockDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                            IDBPlaylistGeneratorPlaylist* ioSelection);
    void GenerateMusicFill(IMusicFillDBTemplateItem* iEntry, IProgressIndicator* iProgress,
                           IDBPlaylistGeneratorPlaylist* ioSelection, double iTarget);
    TRef<IPlaylist> FetchSubPlaylist(ISubPlaylistDBTemplateItem* iEntry);
    QString GetSubPlaylistCacheKey(ISubPlaylistDBTemplateItem* iEntry) const;
    void GenerateSubPlaylistContainer(ISubPlaylistContainerDBTemplateItem* iEntry,
                                      IDBPlaylistGeneratorPlaylist* ioSelection);
    void GenerateNextFromSubPlaylist(INextFromSubPlaylistDBTemplateItem* iEntry,
                                     IDBPlaylistGeneratorPlaylist* ioSelection);
    void GenerateAllFromSubPlaylist(IAllFromSubPlaylistDBTemplateItem* iEntry,
                                    IDBPlaylistGeneratorPlaylist* ioSelection);
    void PostprocessSelection(IDBPlaylistGeneratorPlaylist* ioSelection, IDBTemplateItem* iEntry, bool iDSTShift);
    void AddTransitions(IPlaylist* ioPlaylist, IDBTransitionRuleList* iRules, IProgressIndicator* iProgress);
    TPlaylistImportManager& GetImportManager(IDBMusicTemplate* iTemplate);

    // ---- statistics and the decision log (DBPlaylistGeneratorStatistics.cpp) ----
    void OpenLogFile(const QString& iFileName);
    // The item and every item nested in it.
    void UpdateItemStatistics(IPlaylistItem* iItem);
    void UpdateSingleItemStatistics(IPlaylistItem* iItem);
    template <class... Args>
    void WriteLogLineFmt(const QString& iFormat, Args&&... iArgs);
    // Keeps the later of the stored and the given time.
    static void UpdateLastUse(QHash<QString, TDateTime>& ioCache, const QString& iKey, TDateTime iTime);
    // The last-use table of the log, "%-40.40s  %s" per entry.
    void LogLastUseTable(const QHash<QString, TDateTime>& iCache);
    // ---- helpers of the construction, selection and statistics ----
    // The database configuration values, read once.
    TRef<class IConfigValues> LoadConfiguration();
    void LoadArtistGroups(class IPersistentArray* iGroups);
    void FetchLastUse(bool iArtists);
    // The items, settings, opener and closer of a new folder entry.
    void FillFolder(TFolderCacheEntry* ioFolder, bool iRecursive, IProgressIndicator* iProgress);
    void SortAdvancedRotation(TFolderCacheEntry* ioFolder) const;
    // name=value conditions of a pick: "!" negates, "~" makes a regular expression.
    struct TAttributeCondition;
    QList<TAttributeCondition> PrepareAttributeConditions(IStrings* iAttributes, TDateTime iSlot);
    static bool MatchesAttributes(TItemCacheEntry* iEntry, const QList<TAttributeCondition>& iConditions);
    void ApplyOpenerCloser(TItemCacheEntry* iEntry, TFolderCacheEntry* iFolder, const QString& iFolderID,
                           bool iRecursive, TRef<IPlaylistItem>& oOpener, TRef<IPlaylistItem>& oCloser);
    // "%.06d" of the milliseconds and two spaces.
    static QByteArray LogLinePrefix(qint64 iElapsedMs);
    QString fDatabaseUniqueID; // of the items the statistics count; read once
    friend struct TDBPlaylistGeneratorTestAccess; // the tests' view of the caches and helpers

    // ---- state ----
    IInstanceData* fInstance;
    TRef<IDBAccess> fDBAccess;
    QString fStation;
    TDBSeasonConfigArray fSeasonConfig{};
    QStringList fSubPlaylists;
    TDateTime fReferenceSlot;
    QElapsedTimer fStartTS;
    qint64 fLogLine = 0;
    bool fLogFileClosed = false;
    bool fStatisticsFlushed = false;
    TDateTime fCurrentSlot;
    TRef<IDBTemplate> fCurrentTemplate;
    QString fCurrentMusicTemplateID;
    TRef<IDBMusicTemplate> fCurrentMusicTemplate;
    std::array<TMusicTemplateBlockInfo, 16> fCurrentMusicTemplateBlocks; // blocks 1..16 at 0..15
    QHash<QString, bool> fHourTemplatesInUse;
    bool fLogging = false;
    QFile fLogFile;
    TDBFolderInfoArray fFolders;
    std::unique_ptr<TDBFolderTreeNode> fFolderTree;
    TRef<IStrings> fFolderNames;
    TDBSchedulerSettings fDefaultSchedulerSettings;
    QHash<QString, TRef<IDBTemplate>> fTemplateCache;
    QHash<QString, TRef<IDBMusicTemplate>> fMusicTemplateCache;
    QHash<QString, TRef<IDBTransitionTemplate>> fTransitionTemplateCache;
    std::unordered_map<QString, std::unique_ptr<TItemCacheEntry>> fItemCache;
    std::array<std::unordered_map<QString, std::unique_ptr<TFolderCacheEntry>>, 2> fFolderCache; // [recursive]
    QHash<QString, TRef<IStrings>> fFolderConfigCache;
    QHash<QString, TDateTime> fArtistCache;
    QHash<QString, TDateTime> fTitleCache;
    std::unique_ptr<TDBItemCache> fPlaylistItemCache;
    std::map<const IDBMusicTemplate*, std::unique_ptr<TPlaylistImportManager>> fImportManagerCache;
    QHash<int, TRef<IPlaylist>> fImportedPlaylists;
    QHash<QString, TRef<IPlaylist>> fSubPlaylistCache;
    std::unordered_map<QString, TSoftAttributeFilterHistoryInfo> fSoftAttributeFilterHistory;
    TRef<IAdBlockScheduler> fAdScheduler; // null while no advertising module is loaded
    TDBSchedulerOptions fOptions;
    QHash<QString, std::shared_ptr<QStringList>> fArtistGroups; // members of one group share one list
    QHash<QString, QStringList> fArtistGroupCache;
    QStringList fArtistSeparators;
    QString fAlternativeArtistAttribute;
    QString fAlternativeTitleAttribute;
    QString fOpenerAttribute;
    QString fCloserAttribute;

    std::mt19937 fRandom;
    std::optional<quint32> fFixedSeed;
};

template <class... Args>
void TDBPlaylistGenerator::WriteLogLineFmt(const QString& iFormat, Args&&... iArgs)
{
    if (fLogging)
        WriteLogLine(QString::asprintf(iFormat.toUtf8().constData(), std::forward<Args>(iArgs)...));
}
