#pragma once

// Routines on items and playlists that windows, remotes and logs share:
// display names, export file names, countdowns to ramp markers, cue position
// clean-up, the end of an item's playback, container and hook items, the
// standard action lists, playlist importers and shortcuts to the modules.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class IAutoMixRuleList;
class IStandardAttributeList;
class IActionList;
class IAudioSource;
class IContainerPlaylistItem;
class IFactoryClass;
class IFilePlaylistItem;
class IInstanceData;
class IPlaylist;
class IPlaylistImporter;
class IPlaylistItem;
class IPlayoutEngine;
class IProgressIndicator;

// Seconds, indexed by TCuePositionType; 0 means that the position is not set.
using TCuePositions = std::array<double, ptAnchor + 1>;

// "title - artist", or the title alone when the artist is empty.
QString FormatTitleArtist(const IPlaylistItem& iItem);
// "artist - title", or the title alone when the artist is empty.
QString FormatArtistTitle(const IPlaylistItem& iItem);

// Each run of blanks, quotes and characters no file system accepts
// (* / : < > ? \ |) becomes one space; the result is trimmed. Raises EMessage
// when nothing is left.
QString SanitizeFileName(const QString& iText);

// The name (without folder) a file item is exported under: its own file name
// when the option "ExportFilenameFormat" is empty, else that template
// expanded for the item with iNumber as the running number, sanitised, with
// the file's extension.
QString GetExportFileName(IInstanceData* iInstance, IFilePlaylistItem* iItem, int iNumber);
// For every file item of iPlaylist stored on a local or mounted file system,
// in order: its file name to oFileNames and its export name (numbered from
// 1) to oExportNames.
void BuildExportFileList(IInstanceData* iInstance, IPlaylist* iPlaylist, QStringList& oFileNames,
                         QStringList& oExportNames);

// A copy in which every position outside 0..duration, before the cue-in or
// (when the cue-out is set) after the cue-out is cleared.
TCuePositions SanitizeCuePositions(const TCuePositions& iPositions, double iDuration);

// What of the instance decides where a fade ends.
struct TFadeEndSettings
{
    // The instance's global option goFadeOutToCueOut.
    bool FadeOutToCueOut = false;
    // Seconds: the instance's default fade duration.
    double DefaultFadeDuration = 0.0;
};

// Seconds: the time at which playback of an item with these positions ends.
// iFadeLength > 0 overrides the default fade duration.
double GetEffectiveFadeEnd(const TFadeEndSettings& iSettings, const TCuePositions& iPositions, double iFadeLength,
                           double iDuration);

// A short excerpt of a cueable item: a clone detached from its database
// record, with cue-in, fade-in, fade-out and cue-out taken from the item's
// hook positions or the configured hook defaults. Raises EMessage for an
// item that is not cueable.
TRef<IPlaylistItem> CreateHookItem(IInstanceData* iInstance, IPlaylistItem* iItem);

// A new container titled "Container" holding iPlaylist's items: copies when
// iCopy is set, else the items themselves.
TRef<IContainerPlaylistItem> CreateContainerItem(IInstanceData* iInstance, IPlaylist* iPlaylist, bool iCopy);

// Normalises a file item with the configured method (Normalization/Method,
// true peak by default). Raises EMessage for any other item.
void NormalizeFileItem(IInstanceData* iInstance, IPlaylistItem* iItem, IProgressIndicator* iProgress);

// The engine of the loaded playout module; false when none is loaded.
bool TryGetPlayoutEngine(IInstanceData* iInstance, TRef<IPlayoutEngine>& oEngine);
// Raises EMessage "Engine not found" when no playout module is loaded.
TRef<IPlayoutEngine> GetPlayoutEngine(IInstanceData* iInstance);

// Raises EMessage "Module not found" when no scripting module is loaded.
void RunScriptFile(IInstanceData* iInstance, const QString& iFilename, const QStringList& iParameters);

// Asks each database-server client of the instance's databases, in list
// order, to turn a "dbserver:" URL into a download URL for iPurpose; false
// when none does (or the instance has no databases).
bool ResolveDBServerURL(IInstanceData* iInstance, const QString& iURL, TAudioPurpose iPurpose, QString& oResolvedURL);

// A new playlist: iItem first, then the items of iIncludeItemTypes that the
// first playback control will play after it, in order, each with its
// calculated start time. Only iItem when there is no playout or the item is
// not coming up.
TRef<IPlaylist> GetUpcomingItems(IInstanceData* iInstance, IPlaylistItem* iItem, TPlaylistItemTypes iIncludeItemTypes);

// A copy of the instance's standard attributes with each database's merged
// in, in database-list order.
TRef<IStandardAttributeList> GetAllStandardAttributes(IInstanceData* iInstance);
// A copy of the instance's automix rules followed by each database's rules,
// in database-list order.
TRef<IAutoMixRuleList> GetAllAutoMixRules(IInstanceData* iInstance);

// The action lists the program runs on its own occasions; each is stored in
// the configuration folder as its key followed by "Actions.kva" ("MenuActions.kva").
KV_ENUM(TStandardActionList, quint8, salMenu, salStartup, salShutdown, salPlaylistEmpty, salOnAir, salOffAir, salPFLOn,
        salPFLOff, salExtPFLOn, salExtPFLOff)

QString GetStandardActionListFileName(IInstanceData* iInstance, TStandardActionList iKind);
// A new list from the factory, loaded from its file when the file exists. A
// load error is logged as a warning; the list keeps what was loaded.
TRef<IActionList> LoadStandardActionList(IInstanceData* iInstance, TStandardActionList iKind);
void SaveStandardActionList(IInstanceData* iInstance, TStandardActionList iKind, const IActionList* iList);

// A file dialog filter of every playlist importer that names extensions:
// "All supported files" with all their extensions, one entry per importer
// and "All files". oClasses receives those importers in factory order.
QString GetPlaylistImportFilter(IInstanceData* iInstance, QList<TRef<IFactoryClass>>& oClasses);
QString GetPlaylistImportFilterText(IInstanceData* iInstance);
// The first importer (in factory order) for the file's extension. Raises
// EMessage "Unknown file extension: %1" when none supports it.
TRef<IPlaylistImporter> CreatePlaylistImporterForFile(IInstanceData* iInstance, const QString& iFilename);

// An object of the first class of iClasses that supports iClassID, made for
// the instance. Raises EMessage "Unknown class: %1" when none does.
TRef<IInterface> CreateObjectByClassID(IInstanceData* iInstance, const QList<TRef<IFactoryClass>>& iClasses,
                                       const QString& iClassID);

// Countdowns from iPosition (seconds) to the item's ramp markers after it,
// each limited to the item's display end and at least its cue-in, formatted
// with FormatDateTimeEx. iSingle shows only the nearest ramp; else every
// ramp after the position in marker order, joined by iSeparator. oSeconds is
// the countdown shown (the longest of several); 0 and an empty text when no
// ramp lies ahead.
void FormatCueCountdownsEx(const IPlaylistItem& iItem, bool iSingle, const QString& iFormat, QString& oText,
                           double& oSeconds, const QString& iSeparator, double iPosition);
void FormatCueCountdowns(const IPlaylistItem& iItem, bool iSingle, const QString& iFormat, QString& oText,
                         const QString& iSeparator, double iPosition);

// The same over the values a reader copied (TCueCountdownValues below).
struct TCueCountdownValues;
void FormatCueCountdownsEx(const TCueCountdownValues& iValues, bool iSingle, const QString& iFormat, QString& oText,
                           double& oSeconds, const QString& iSeparator, double iPosition);

// From the source's position when a cueable source is given, else from the item's cue-in.
void FormatCueCountdowns(const IPlaylistItem& iItem, const IAudioSource* iSource, bool iSingle, QString& oText,
                         double& oSeconds, const QString& iSeparator, const QString& iFormat);
// The countdowns as FormatDuration shows them, from the same position; empty
// for an item that is not cueable. With iIncludeZero a ramp that is not
// ahead shows a zero duration (single mode: when none is ahead).
QString FormatCueCountdownDurations(const IPlaylistItem& iItem, const IAudioSource* iSource, const QString& iFormat,
                                    const QString& iSeparator, bool iIncludeZero, bool iStrip, bool iSingle);
// What the countdowns are made of, as plain values (what a reader copied
// without the item's lock).
struct TCueCountdownValues
{
    double CueIn = 0.0;
    double DisplayEnd = 0.0;
    // 0 for a marker that is not set.
    std::array<double, 3> Ramps{};
};
// The same from iPosition (the source's position, or the cue-in for a
// source that is not cueable) over those values, for a cueable item.
QString FormatCueCountdownDurations(const TCueCountdownValues& iValues, double iPosition, const QString& iFormat,
                                    const QString& iSeparator, bool iIncludeZero, bool iStrip, bool iSingle);
