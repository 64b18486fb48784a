/*
 * Fills the coming hour slots of a library database with generated playlists. DoExecute collects
 * in a TGenerationRun what all hours share, finds the first hour still to do and passes the slots
 * one by one to GenerateHour, which keeps the stored hour or generates, saves and counts a new
 * one. The sub-playlist has to be settled before the template assignments are read, and
 * assignments, week reference and seasons must be loaded before the first GenerateHour, whose
 * template lookup uses all three.
 */
#include "Actions/DBGeneratePlaylistsAction.h"

#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBPlaylistGeneratorIntf.h"
#include "DB/DBTools.h"
#include "DB/DatabaseIntf.h"
#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/PlaylistVersionInfo.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>

namespace {

// TDateTime counts in days. 1/24 has no exact binary form, so repeated additions drift slightly;
// the loops round each slot to the hour for that reason.
constexpr double cHour = 1.0 / 24;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// "ddddd t": the short date and the short time.
QString SlotText(TDateTime iSlot)
{
    // Follows the default locale, so the text varies between machines; it is used for log messages
    // only, while requests work with the slot itself.
    const QDateTime time = iSlot.ToQDateTime();
    return QLocale().toString(time.date(), QLocale::ShortFormat) + u' ' +
           QLocale().toString(time.time(), QLocale::ShortFormat);
}

// A text that can stand in a file name: letters, digits and "-_.{}"
// stay, every other character (path separators, blanks, ":" and the like)
// becomes "_".
QString SafeFileNamePart(const QString& iText)
{
    QString result = iText;
    // The limit of 128 is needed because isLetterOrNumber also accepts letters outside ASCII: "Süd
    // 1" becomes "S_d_1".
    for (QChar& c : result)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringView(u"-_.{}").contains(c))
            c = u'_';
    return result;
}

struct TTemplateKind
{
    // Becomes part of the request path, both for the template list and for the assignments.
    const char* Path;
    // Serves the log only. An ID without an entry shows as an empty name and does not stop the
    // generation.
    QHash<QString, QString> Names; // template ID -> name
    TDBTemplateAssignmentArray Assignments;
};

// Where the decision log goes: the scheduler log folder, else the root folder.
QString DecisionLogFolder(IInstanceData* iInstance)
{
    // Without a configuration the folder stays empty and the root folder below takes its place.
    QString folder =
        iInstance->GetConfig() ? GetDefaultDirectory(iInstance->GetConfig(), ddMiniSchedulerLog, QString()) : QString();
    if (folder.isEmpty())
        folder = iInstance->GetRootFolder();
    // Creates missing parent folders as well and leaves an existing folder as it is.
    QDir().mkpath(folder);
    return folder;
}

// One run of the action over the library: what it read once (templates by
// kind, their assignments, the seasons) and the problems it counted.
struct TGenerationRun
{
    // DoExecute fills the first four members by position, so their order must stay as it is. The
    // instance is a plain pointer that the run does not own.
    IInstanceData* Instance;
    TRef<IDBAccess> Access;
    QString Caption;
    QString Station;
    int SubPlaylist = 0;
    double TargetDuration = 3600.0;
    TDateTime WeekReference;
    TDBSeasonConfigArray Seasons{};
    // GenerateHour picks the kinds by index: 0 is hour, 1 music, 2 transitions. Reordering them
    // would hand the generator the wrong templates.
    std::array<TTemplateKind, 3> Kinds{{{"hour", {}, {}}, {"music", {}, {}}, {"transitions", {}, {}}}};
    bool Overwrite = false;
    bool OverwriteErrors = false;
    int ProblemPlaylists = 0;
    int TotalErrors = 0;
    int TotalUnderruns = 0;

    void Log(TLogCategory iCategory, const QString& iMessage) const
    {
        // Without a system log the messages are dropped and the run goes on.
        if (ISystemLog* systemLog = Instance->GetSystemLog())
            systemLog->Log(iCategory, iMessage);
    }

    // The names of every template of each kind and the kinds' assignments
    // for the sub-playlist.
    void LoadTemplateKinds()
    {
        for (TTemplateKind& kind : Kinds) {
            const TRef<IPersistentStorage> reply = Access->ProcessRequestForStation(
                QStringLiteral("GET"), QStringLiteral("/templates/%1/items").arg(QLatin1String(kind.Path)), Station,
                nullptr, nullptr, nullptr);
            // A missing or unexpected reply costs only the names in the log, so it is passed over.
            if (!reply || reply->GetType() != ptArray)
                continue;
            const TRef<IPersistentArray> templates = reply->AsArray();
            for (int index = 0; index < templates->GetCount(); ++index) {
                const TRef<IPersistentStorage> entry = templates->GetItem(index);
                if (entry->GetType() != ptObject)
                    continue;
                const TRef<IPersistentObject> object = entry->AsObject();
                kind.Names.insert(object->FindString(QStringLiteral("ID"), QString()),
                                  object->FindString(QStringLiteral("Name"), QString()));
            }
        }
        for (TTemplateKind& kind : Kinds) {
            const TRef<IPersistentStorage> reply = Access->ProcessRequestForStation(
                QStringLiteral("GET"),
                QStringLiteral("/templates/%1/assignment/%2").arg(QLatin1String(kind.Path)).arg(SubPlaylist), Station,
                nullptr, nullptr, nullptr);
            // Cleared before the reply is looked at, so a kind whose reply is unusable has no
            // assignments at all. For the hour kind that means no hour template is found and the
            // hours are skipped.
            kind.Assignments.Clear();
            if (reply && reply->GetType() == ptArray)
                LoadTemplateAssignments(reply->AsArray().Get(), kind.Assignments);
        }
    }

    TRef<IPlaylist> StoredPlaylist(TDateTime iSlot) const
    {
        // The call requires a version info, but nothing here uses it.
        TPlaylistVersionInfo version;
        return Access->GetPlaylist(iSlot, Station, SubPlaylist, version);
    }

    // The hours from iStart on, at most iHours, that already have a stored
    // playlist without a gap.
    int ScheduledHoursFrom(TDateTime iStart, int iHours) const
    {
        int scheduled = 0;
        TDateTime slot = iStart;
        for (int hour = 0; hour < iHours; ++hour) {
            slot = RoundToHour(slot);
            const TRef<IPlaylist> stored = StoredPlaylist(slot);
            // A stored playlist without items counts as missing, just as in KeepsStoredHour. With
            // 10:00 and 11:00 stored, 12:00 missing and 13:00 stored, the result is 2;
            // GenerateHour decides about 13:00 later.
            if (!stored || stored->GetCount() == 0)
                break;
            ++scheduled;
            slot = slot + cHour;
        }
        return scheduled;
    }

    // Whether the hour already stored stays: it does unless overwriting, or
    // unless it has errors and those are to be generated again.
    bool KeepsStoredHour(TDateTime iSlot, const QString& iSlotText) const
    {
        // Asked first, so that overwriting does not load a stored playlist just to replace it.
        if (Overwrite)
            return false;
        const TRef<IPlaylist> stored = StoredPlaylist(iSlot);
        if (!stored || stored->GetCount() == 0)
            return false;
        // The error check runs only when OverwriteErrors is set; otherwise a filled stored hour is
        // kept whatever its state.
        if (OverwriteErrors && stored->ErrorCheck(nullptr, nullptr) > 0) {
            Log(lcInfo, Tr("%1: Playlist for %2 already exists, but has errors, re-generating").arg(Caption, iSlotText));
            return false;
        }
        Log(lcInfo, Tr("%1: Playlist for %2 already exists, skipping").arg(Caption, iSlotText));
        return true;
    }

    // Generates and stores the hour at iSlot from the templates assigned to it.
    void GenerateHour(IDBPlaylistGenerator* iGenerator, TDateTime iSlot)
    {
        const QString slotText = SlotText(iSlot);
        if (KeepsStoredHour(iSlot, slotText))
            return;
        // Looks up all three kinds with the same seasons, week reference and slot, so the
        // templates of an hour belong together.
        const auto assigned = [&](const TTemplateKind& iKind) {
            return GetAssignedTemplate(iKind.Assignments, Seasons, false, WeekReference, iSlot);
        };
        const QString hourTemplate = assigned(Kinds[0]);
        const QString musicTemplate = assigned(Kinds[1]);
        const QString transitionTemplate = assigned(Kinds[2]);
        // Only the hour template is required. An empty music or transition template is passed on
        // to the generator as it is.
        if (hourTemplate.isEmpty()) {
            Log(lcInfo, Tr("%1: No hour template set for %2, skipping").arg(Caption, slotText));
            return;
        }
        Log(lcInfo, Tr("%1: Generating playlist for %2 with hour template \"%3\", music template \"%4\", "
                       "transition template \"%5\"")
                        .arg(Caption, slotText, Kinds[0].Names.value(hourTemplate),
                             Kinds[1].Names.value(musicTemplate), Kinds[2].Names.value(transitionTemplate)));
        const TRef<IPlaylist> playlist = iGenerator->GenerateSinglePlaylist(hourTemplate, musicTemplate,
                                                                            transitionTemplate, iSlot, TargetDuration,
                                                                            nullptr);
        // Saved before the problems are counted: a playlist with errors or underruns is stored
        // too, and the counts only feed the log.
        Access->SavePlaylist(Station, iSlot, SubPlaylist, playlist.Get());
        CountProblems(playlist->GetErrorCount(), playlist->GetUnderrunCount());
    }

    void CountProblems(int iErrors, int iUnderruns)
    {
        if (iErrors > 0)
            Log(lcWarning, Tr("Playlist has %1 errors").arg(iErrors));
        if (iUnderruns > 0)
            Log(lcWarning, Tr("Playlist has %1 underruns").arg(iUnderruns));
        // A playlist with 2 errors and 1 underrun raises ProblemPlaylists by 1, TotalErrors by 2
        // and TotalUnderruns by 1.
        if (iErrors > 0 || iUnderruns > 0) {
            ++ProblemPlaylists;
            TotalErrors += iErrors;
            TotalUnderruns += iUnderruns;
        }
    }

    void LogProblems() const
    {
        // Silent when every generated hour was clean. DoExecute calls this after its loop, so a
        // run ended by an exception has no summary, only the warnings of its single hours.
        if (ProblemPlaylists > 0)
            Log(lcWarning, Tr("%1 generated playlists had errors or underruns (total errors: %2, total underruns: %3)")
                               .arg(ProblemPlaylists)
                               .arg(TotalErrors)
                               .arg(TotalUnderruns));
    }
};

} // namespace

// Adds just the interface that marks actions on library databases; it has no fields of its own and
// no class ID.
KV_DEFINE_CLASS(TBaseDBAction, [](TClassInfoBuilder<TBaseDBAction>& b) { b.Implements<IDBAction>(); })

KV_DEFINE_CLASS(TDBGeneratePlaylistsAction, [](TClassInfoBuilder<TDBGeneratePlaylistsAction>& b) {
    b.Implements<IDBGeneratePlaylistsAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DatabaseGeneratePlaylists")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Database")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Generate playlists")));
    // The defaults given here match the member initialisers in the header: 1 hour, and false for
    // the four switches. The two places have to change together.
    b.Field("fHours", &TDBGeneratePlaylistsAction::fHours, PersistentIntegerAttribute(QStringLiteral("Hours"), 1));
    b.Field("fIncludeCurrent", &TDBGeneratePlaylistsAction::fIncludeCurrent,
            PersistentBooleanAttribute(QStringLiteral("IncludeCurrent"), false));
    b.Field("fOverwrite", &TDBGeneratePlaylistsAction::fOverwrite,
            PersistentBooleanAttribute(QStringLiteral("Overwrite"), false));
    b.Field("fOverwriteErrors", &TDBGeneratePlaylistsAction::fOverwriteErrors,
            PersistentBooleanAttribute(QStringLiteral("OverwriteErrors"), false));
    b.Field("fDebugLog", &TDBGeneratePlaylistsAction::fDebugLog,
            PersistentBooleanAttribute(QStringLiteral("DebugLog"), false));
})

TDBGeneratePlaylistsAction::TDBGeneratePlaylistsAction(IInstanceData* iInstance)
    : TBaseDBAction(iInstance)
{
}

TDBGeneratePlaylistsAction::~TDBGeneratePlaylistsAction() = default;

qint32 TDBGeneratePlaylistsAction::GetHours() const { return LockedRead(fHours); }
void TDBGeneratePlaylistsAction::SetHours(qint32 iValue) { LockedWrite(fHours, iValue); }
bool TDBGeneratePlaylistsAction::GetIncludeCurrent() const { return LockedRead(fIncludeCurrent); }
void TDBGeneratePlaylistsAction::SetIncludeCurrent(bool iValue) { LockedWrite(fIncludeCurrent, iValue); }
bool TDBGeneratePlaylistsAction::GetOverwrite() const { return LockedRead(fOverwrite); }
void TDBGeneratePlaylistsAction::SetOverwrite(bool iValue) { LockedWrite(fOverwrite, iValue); }
bool TDBGeneratePlaylistsAction::GetOverwriteErrors() const { return LockedRead(fOverwriteErrors); }
void TDBGeneratePlaylistsAction::SetOverwriteErrors(bool iValue) { LockedWrite(fOverwriteErrors, iValue); }
bool TDBGeneratePlaylistsAction::GetDebugLog() const { return LockedRead(fDebugLog); }
void TDBGeneratePlaylistsAction::SetDebugLog(bool iValue) { LockedWrite(fDebugLog, iValue); }

QString TDBGeneratePlaylistsAction::DecisionLogFileName(const QString& iFolder, const QString& iDatabaseID,
                                                        const QString& iStation, TDateTime iStartTime)
{
    // cleanPath drops a trailing delimiter except for a root folder, so the delimiter is added
    // only where it is missing and "/" does not become "//".
    QString folder = QDir::cleanPath(iFolder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // In this format "mm" is the month and "nn" the minutes: a start at 14:07:09 ends the name in
    // "-140709.txt". A database ID "Main DB" appears as "Main_DB".
    const QString name = QStringLiteral("SchedulerLog-%1-%2-%3.txt")
                             .arg(SafeFileNamePart(iDatabaseID), SafeFileNamePart(iStation),
                                  FormatDateTimeEx(QStringLiteral("yyyymmdd-hhnnss"), false, iStartTime));
    const QString path = folder + name;
    // Backs up SafeFileNamePart: if a path separator ever got into the name, the file's directory
    // would no longer be the folder and the run would raise before a log is opened.
    if (QFileInfo(path).absolutePath() != QDir(folder).absolutePath())
        throw EMessage(QStringLiteral("Invalid scheduler log file name: %1").arg(name));
    return path;
}

TRef<IDBPlaylistGenerator> TDBGeneratePlaylistsAction::CreateGenerator(IDBAccess* iDatabase, const QString& iStation,
                                                                       TDateTime iReferenceSlot,
                                                                       const TDBSeasonConfigArray& iSeasons,
                                                                       const QString& iLogFileName)
{
    return MakeRef<TDBPlaylistGenerator>(Instance(), iDatabase, iStation, iReferenceSlot, iSeasons, iLogFileName);
}

TDateTime TDBGeneratePlaylistsAction::LocalNow() const
{
    // Differs from the slots, which follow the instance's FakeNow.
    return TDateTime::Now();
}

void TDBGeneratePlaylistsAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    Q_UNUSED(iDefaultPlaylist);
    // Execute holds the update lock during the whole run, so the settings read at different points
    // below belong together, and setters called by other threads wait until the run ends.
    int hours = GetHours();
    // Returns before the database is touched, so an action with no hours to do cannot fail on its
    // database.
    if (hours <= 0)
        return;
    IInstanceData* instance = Instance();
    const TRef<IDatabase> database = GetDatabase();
    const TRef<IDBConnection> connection = Query<IDBConnection>(database.Get());
    // The query gives null for a database of another kind, which has no stations or templates to
    // work with.
    if (!connection)
        throw EMessage(Tr("%1 is not a library database").arg(database->GetCaption()));
    // Declared before the generator and therefore destroyed after it, so the access and the
    // seasons handed to the generator outlive it.
    TGenerationRun run{instance, connection->CreateAccess(true), database->GetCaption(),
                       connection->GetDefaultStation()};

    const TDBSubPlaylistInfoArray subPlaylists = run.Access->GetSubPlaylists();
    // With 3 sub-playlists a setting of 5 becomes 2 and -1 becomes 0. With none, the inner min
    // gives -1 and the outer max lifts it to 0, so the order of the two matters.
    run.SubPlaylist = std::max(0, std::min(GetSubPlaylist(), int(subPlaylists.size()) - 1));
    // Without sub-playlists an hour is an hour long.
    run.TargetDuration = run.SubPlaylist < subPlaylists.size() ? subPlaylists.at(run.SubPlaylist).TargetDuration : 3600.0;
    // Needs the final SubPlaylist, which is part of the assignment request.
    run.LoadTemplateKinds();
    run.WeekReference = ReadWeekReference(run.Access.Get());

    // The offsets, in seconds, are added before cutting to the hour: 14:50 plus 900 seconds is
    // 15:05 and gives 15:00. Without IncludeCurrent the first hour is then 16:00.
    TDateTime start = TruncToHour(instance->FakeNow() + (GetTimeOffset() + iTimeOffset) / 86400.0);
    if (!GetIncludeCurrent())
        start = start + cHour;

    QString logFileName;
    if (GetDebugLog())
        logFileName = DecisionLogFileName(DecisionLogFolder(instance), run.Access->GetDatabaseID(), run.Station,
                                          LocalNow());

    run.Overwrite = GetOverwrite();
    // Overwriting starts at the first hour, so nothing is counted as done. Otherwise a retry after
    // a failure also passes over the unbroken hours that the failed attempt stored.
    const int scheduled = run.Overwrite ? 0 : run.ScheduledHoursFrom(start, hours);
    run.Log(lcInfo, Tr("%1: Initializing Scheduler").arg(run.Caption));
    if (scheduled > 0) {
        run.Log(lcInfo, Tr("%1: %2 hours are already scheduled, advancing...").arg(run.Caption).arg(scheduled));
        // Moves the start and shortens the count by the same amount, so the end stays put: 6 hours
        // from 10:00 with 2 stored become 4 hours from 12:00, and 15:00 is still the last.
        hours -= scheduled;
        start = TruncToHour(start + scheduled * cHour);
    }
    // Everything is already stored, so neither the seasons are read nor a generator created.
    if (hours <= 0)
        return;

    // Has to come before CreateGenerator and the loop, as both the generator and the template
    // lookup are given these seasons.
    LoadSeasonConfigs(run.Access->GetAllStationConfigValues(run.Station).Get(), run.Seasons);
    // Freed when the run ends, also by an exception: that flushes its
    // statistics and closes the decision log.
    const TRef<IDBPlaylistGenerator> generator =
        CreateGenerator(run.Access.Get(), run.Station, start, run.Seasons, logFileName);
    run.OverwriteErrors = GetOverwriteErrors();
    TDateTime slot = start;
    for (int hour = 0; hour < hours; ++hour, slot = slot + cHour) {
        // Rounded on each pass, so the drift of adding 1/24 does not build up and the stored
        // playlist is looked up and saved under the full hour.
        slot = RoundToHour(slot);
        run.GenerateHour(generator.Get(), slot);
    }
    run.LogProblems();
}
