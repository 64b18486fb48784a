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

constexpr double cHour = 1.0 / 24;
// Monday 2017-01-02.
constexpr double cDefaultWeekReference = 42737;

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// "ddddd t": the short date and the short time.
QString SlotText(TDateTime iSlot)
{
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
    for (QChar& c : result)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringView(u"-_.{}").contains(c))
            c = u'_';
    return result;
}

struct TTemplateKind
{
    const char* Path;
    QHash<QString, QString> Names; // template ID -> name
    TDBTemplateAssignmentArray Assignments;
};

} // namespace

KV_DEFINE_CLASS(TBaseDBAction, [](TClassInfoBuilder<TBaseDBAction>& b) { b.Implements<IDBAction>(); })

KV_DEFINE_CLASS(TDBGeneratePlaylistsAction, [](TClassInfoBuilder<TDBGeneratePlaylistsAction>& b) {
    b.Implements<IDBGeneratePlaylistsAction>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DatabaseGeneratePlaylists")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Database")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Generate playlists")));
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
    QString folder = QDir::cleanPath(iFolder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString name = QStringLiteral("SchedulerLog-%1-%2-%3.txt")
                             .arg(SafeFileNamePart(iDatabaseID), SafeFileNamePart(iStation),
                                  FormatDateTimeEx(QStringLiteral("yyyymmdd-hhnnss"), false, iStartTime));
    const QString path = folder + name;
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
    return TDateTime::Now();
}

void TDBGeneratePlaylistsAction::DoExecute(int iDefaultPlaylist, double iTimeOffset)
{
    Q_UNUSED(iDefaultPlaylist);
    int hours = GetHours();
    if (hours <= 0)
        return;
    IInstanceData* instance = Instance();
    const auto log = [instance](TLogCategory iCategory, const QString& iMessage) {
        if (ISystemLog* systemLog = instance->GetSystemLog())
            systemLog->Log(iCategory, iMessage);
    };

    const TRef<IDatabase> database = GetDatabase();
    const TRef<IDBConnection> connection = Query<IDBConnection>(database.Get());
    if (!connection)
        throw EMessage(Tr("%1 is not a library database").arg(database->GetCaption()));
    const TRef<IDBAccess> access = connection->CreateAccess(true);
    const QString caption = database->GetCaption();
    const QString station = connection->GetDefaultStation();

    const TDBSubPlaylistInfoArray subPlaylists = access->GetSubPlaylists();
    const int sub = std::max(0, std::min(GetSubPlaylist(), int(subPlaylists.size()) - 1));
    // Without sub-playlists an hour is an hour long.
    const double target = sub < subPlaylists.size() ? subPlaylists.at(sub).TargetDuration : 3600.0;

    std::array<TTemplateKind, 3> kinds{{{"hour", {}, {}}, {"music", {}, {}}, {"transitions", {}, {}}}};
    for (TTemplateKind& kind : kinds) {
        const TRef<IPersistentStorage> reply = access->ProcessRequestForStation(
            QStringLiteral("GET"), QStringLiteral("/templates/%1/items").arg(QLatin1String(kind.Path)), station,
            nullptr, nullptr, nullptr);
        if (reply && reply->GetType() == ptArray) {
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
    }
    for (TTemplateKind& kind : kinds) {
        const TRef<IPersistentStorage> reply = access->ProcessRequestForStation(
            QStringLiteral("GET"), QStringLiteral("/templates/%1/assignment/%2").arg(QLatin1String(kind.Path)).arg(sub),
            station, nullptr, nullptr, nullptr);
        kind.Assignments.Clear();
        if (reply && reply->GetType() == ptArray)
            LoadTemplateAssignments(reply->AsArray().Get(), kind.Assignments);
    }

    TDateTime weekReference(cDefaultWeekReference);
    const QDate referenceDate =
        QDate::fromString(access->GetConfigValue(QStringLiteral("WeekReference"), QString()).trimmed(), Qt::ISODate);
    if (referenceDate.isValid())
        weekReference = TDateTime::FromDate(referenceDate);

    TDateTime start = TruncToHour(instance->FakeNow() + (GetTimeOffset() + iTimeOffset) / 86400.0);
    if (!GetIncludeCurrent())
        start = start + cHour;

    QString logFileName;
    if (GetDebugLog()) {
        QString folder = instance->GetConfig()
                             ? GetDefaultDirectory(instance->GetConfig(), ddMiniSchedulerLog, QString())
                             : QString();
        if (folder.isEmpty())
            folder = instance->GetRootFolder();
        QDir().mkpath(folder);
        logFileName = DecisionLogFileName(folder, access->GetDatabaseID(), station, LocalNow());
    }

    const bool overwrite = GetOverwrite();
    const auto storedPlaylist = [&](TDateTime iSlot) {
        TPlaylistVersionInfo version;
        return access->GetPlaylist(iSlot, station, sub, version);
    };
    int scheduled = 0;
    if (!overwrite) {
        TDateTime slot = start;
        for (int hour = 0; hour < hours; ++hour) {
            slot = RoundToHour(slot);
            const TRef<IPlaylist> stored = storedPlaylist(slot);
            if (!stored || stored->GetCount() == 0)
                break;
            ++scheduled;
            slot = slot + cHour;
        }
    }

    log(lcInfo, Tr("%1: Initializing Scheduler").arg(caption));
    if (scheduled > 0) {
        log(lcInfo, Tr("%1: %2 hours are already scheduled, advancing...").arg(caption).arg(scheduled));
        hours -= scheduled;
        start = TruncToHour(start + scheduled * cHour);
    }
    if (hours <= 0)
        return;

    TDBSeasonConfigArray seasons{};
    LoadSeasonConfigs(access->GetAllStationConfigValues(station).Get(), seasons);
    // Freed when the run ends, also by an exception: that flushes its
    // statistics and closes the decision log.
    const TRef<IDBPlaylistGenerator> generator = CreateGenerator(access.Get(), station, start, seasons, logFileName);
    const bool overwriteErrors = GetOverwriteErrors();
    int problemPlaylists = 0;
    int totalErrors = 0;
    int totalUnderruns = 0;
    TDateTime slot = start;
    for (int hour = 0; hour < hours; ++hour, slot = slot + cHour) {
        slot = RoundToHour(slot);
        const QString slotText = SlotText(slot);
        if (!overwrite) {
            const TRef<IPlaylist> stored = storedPlaylist(slot);
            if (stored && stored->GetCount() > 0) {
                if (overwriteErrors && stored->ErrorCheck(nullptr, nullptr) > 0) {
                    log(lcInfo, Tr("%1: Playlist for %2 already exists, but has errors, re-generating")
                                    .arg(caption, slotText));
                } else {
                    log(lcInfo, Tr("%1: Playlist for %2 already exists, skipping").arg(caption, slotText));
                    continue;
                }
            }
        }
        const auto assigned = [&](const TTemplateKind& iKind) {
            return GetAssignedTemplate(iKind.Assignments, seasons, false, weekReference, slot);
        };
        const QString hourTemplate = assigned(kinds[0]);
        const QString musicTemplate = assigned(kinds[1]);
        const QString transitionTemplate = assigned(kinds[2]);
        if (hourTemplate.isEmpty()) {
            log(lcInfo, Tr("%1: No hour template set for %2, skipping").arg(caption, slotText));
            continue;
        }
        log(lcInfo, Tr("%1: Generating playlist for %2 with hour template \"%3\", music template \"%4\", "
                       "transition template \"%5\"")
                        .arg(caption, slotText, kinds[0].Names.value(hourTemplate),
                             kinds[1].Names.value(musicTemplate), kinds[2].Names.value(transitionTemplate)));
        const TRef<IPlaylist> playlist =
            generator->GenerateSinglePlaylist(hourTemplate, musicTemplate, transitionTemplate, slot, target, nullptr);
        access->SavePlaylist(station, slot, sub, playlist.Get());
        const int errors = playlist->GetErrorCount();
        const int underruns = playlist->GetUnderrunCount();
        if (errors > 0)
            log(lcWarning, Tr("Playlist has %1 errors").arg(errors));
        if (underruns > 0)
            log(lcWarning, Tr("Playlist has %1 underruns").arg(underruns));
        if (errors > 0 || underruns > 0) {
            ++problemPlaylists;
            totalErrors += errors;
            totalUnderruns += underruns;
        }
    }
    if (problemPlaylists > 0)
        log(lcWarning, Tr("%1 generated playlists had errors or underruns (total errors: %2, total underruns: %3)")
                           .arg(problemPlaylists)
                           .arg(totalErrors)
                           .arg(totalUnderruns));
}
