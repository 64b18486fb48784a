#include "DB/GUI/Window/DBMiniScheduler.h"

#include "Actions/DBGeneratePlaylistsAction.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBTools.h"
#include "DB/Generator/DBPlaylistGenerator.h"
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "DB/GUI/Forms/Scheduling/DBSelectTemplatesForm.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBMainFormDialogs.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

constexpr double cHour = 1.0 / 24;

bool Ask(QWidget* iOwner, const TDBMiniSchedulerHooks& iHooks, const QString& iQuestion)
{
    if (iHooks.AskYesNo)
        return iHooks.AskYesNo(iQuestion);
    return QMessageBox::question(iOwner, QString(), iQuestion, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Yes;
}

void Show(QWidget* iOwner, const TDBMiniSchedulerHooks& iHooks, const QString& iMessage)
{
    if (iHooks.ShowMessage)
        iHooks.ShowMessage(iMessage);
    else
        QMessageBox::information(iOwner, QString(), iMessage);
}

QString LogFolder(IInstanceData* iInstance)
{
    QString folder = iInstance->GetConfig() ? GetDefaultDirectory(iInstance->GetConfig(), ddMiniSchedulerLog, QString())
                                            : QString();
    if (folder.isEmpty())
        folder = iInstance->GetRootFolder();
    QDir().mkpath(folder);
    return folder;
}

} // namespace

QVector<TDateTime> MiniSchedulerSlots(const TDBSchedulerParameters& iParameters)
{
    QVector<TDateTime> slotTimes;
    const QDate last = iParameters.LastDay.ToQDate();
    for (QDate day = iParameters.FirstDay.ToQDate(); day.isValid() && day <= last; day = day.addDays(1))
        for (int hour = 0; hour < 24; ++hour)
            if (iParameters.Hours.test(hour))
                slotTimes.append(TDateTime::FromDate(day) + hour * cHour);
    return slotTimes;
}

TDBSlotAssignmentArray MiniSchedulerAssignments(IDBAccess* iDatabase, const QString& iStation, int iSubPlaylist,
                                                const QVector<TDateTime>& iSlots, bool iWithSpecial)
{
    const TDBSeasonConfigArray seasons = ReadStationSeasons(iDatabase, iStation);
    const TDateTime weekReference = ReadWeekReference(iDatabase);
    std::array<TDBTemplateAssignmentArray, 3> assignments;
    for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions})
        assignments[int(kind)] = ReadTemplateAssignment(iDatabase, iStation, kind, iSubPlaylist);
    TDBSlotAssignmentArray result;
    result.reserve(iSlots.size());
    for (const TDateTime slot : iSlots) {
        TDBSlotAssignment row;
        row.Slot = slot;
        for (int kind = 0; kind < 3; ++kind)
            row.Templates[kind] = GetAssignedTemplate(assignments[kind], seasons, iWithSpecial, weekReference, slot);
        result.append(row);
    }
    return result;
}

TDBSlotPlaylistsSaveResult SaveSlotPlaylists(IDBAccess* iDatabase, int iSubPlaylist, const TDBSlotPlaylists& iEntries,
                                             bool iOverwritePrompt, const std::function<bool(const QString&)>& iAsk)
{
    TDBSlotPlaylistsSaveResult result;
    const auto stored = [&](const TDBSlotPlaylistsEntry& iEntry) {
        TPlaylistVersionInfo version;
        const TRef<IPlaylist> playlist = iDatabase->GetPlaylist(iEntry.Slot, iEntry.Station, iSubPlaylist, version);
        return playlist && playlist->GetCount() > 0;
    };
    bool overwrite = true;
    if (iOverwritePrompt) {
        int existing = 0;
        for (const TDBSlotPlaylistsEntry& entry : iEntries)
            if (entry.Playlist && stored(entry))
                ++existing;
        if (existing > 0)
            overwrite = iAsk(Tr("%1 of the playlists already exist. Overwrite them?").arg(existing));
    }
    for (const TDBSlotPlaylistsEntry& entry : iEntries) {
        if (!entry.Playlist || (!overwrite && stored(entry)))
            continue;
        iDatabase->SavePlaylist(entry.Station, entry.Slot, iSubPlaylist, entry.Playlist.Get());
        if (result.SavedPlaylists++ == 0)
            result.FirstHour = entry.Slot;
    }
    return result;
}

TDBMiniSchedulerResult RunMiniScheduler(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase,
                                        const QString& iCurrentStation, int iSubPlaylist,
                                        const TDBMiniSchedulerHooks& iHooks)
{
    TDBMiniSchedulerResult result;
    TDBSchedulerParameters parameters;
    QStringList stations;
    {
        TDBSchedulerParametersForm form(iOwner, iSubPlaylist, iCurrentStation, iDatabase, nullptr, iInstance);
        if ((iHooks.RunParameters ? iHooks.RunParameters(form) : form.exec()) != QDialog::Accepted)
            return result;
        parameters = form.GetParameters();
        stations = form.StationsToSchedule();
    }
    const QVector<TDateTime> slotTimes = MiniSchedulerSlots(parameters);
    if (slotTimes.isEmpty()) {
        Show(iOwner, iHooks, Tr("No hours selected."));
        return result;
    }
    const TDBSubPlaylistInfoArray subPlaylists = iDatabase->GetSubPlaylists();
    const double targetDuration = iSubPlaylist >= 0 && iSubPlaylist < subPlaylists.size() &&
                                          subPlaylists[iSubPlaylist].TargetDuration > 0
                                      ? subPlaylists[iSubPlaylist].TargetDuration
                                      : 3600.0;
    const TDBSchedulerRuntimeOptions options = parameters.Options;
    QStringList logFiles;
    TDBSlotPlaylists generated;
    for (const QString& station : stations) {
        TDBSlotAssignmentArray assignments = MiniSchedulerAssignments(
            iDatabase, station, iSubPlaylist, slotTimes, options.Contains(dbsroSpecialAssignment));
        if (options.Contains(dbsroAdjustAssignment)) {
            TDBSchedulerAssignmentForm form(iOwner, station, iDatabase, nullptr, iInstance);
            form.SetSlotAssignments(assignments);
            if ((iHooks.RunAssignment ? iHooks.RunAssignment(form) : form.exec()) != QDialog::Accepted)
                return result;
            assignments = form.SlotAssignments();
        }
        QString logFile;
        if (options.Contains(dbsroDebugLog)) {
            logFile = TDBGeneratePlaylistsAction::DecisionLogFileName(LogFolder(iInstance), iDatabase->GetDatabaseID(),
                                                                      station, TDateTime::Now());
            logFiles << logFile;
        }
        TDBSlotPlaylists stationPlaylists;
        {
            const TRef<TDBPlaylistGenerator> generator = MakeRef<TDBPlaylistGenerator>(
                iInstance, iDatabase, station, slotTimes.first(), ReadStationSeasons(iDatabase, station), logFile);
            if (iHooks.RandomSeed != 0)
                generator->SetRandomSeed(iHooks.RandomSeed);
            TRef<IProgressIndicator> indicator;
            TRef<ISimpleProgressIndicatorAccess> progress;
            if (iHooks.Progress) {
                indicator = iHooks.Progress->CreateProgressIndicator(Tr("Generating playlists..."), false, acAlways);
                if (indicator)
                    progress = indicator->StartSimpleProgress(assignments.size(), rmNumber);
            }
            for (const TDBSlotAssignment& assignment : assignments) {
                if (progress) {
                    progress->SetCurrentItem(assignment.Templates[0].isEmpty()
                                                 ? Tr("No template")
                                                 : QLocale().toString(assignment.Slot.ToQDateTime(), QLocale::ShortFormat));
                    progress->StepIt();
                }
                // A slot without an hour template is shown as such and not saved.
                TDBSlotPlaylistsEntry entry{station, assignment.Slot, {}};
                if (!assignment.Templates[0].isEmpty())
                    entry.Playlist = generator->GenerateSinglePlaylist(assignment.Templates[0], assignment.Templates[1],
                                                                       assignment.Templates[2], assignment.Slot,
                                                                       targetDuration, nullptr);
                stationPlaylists.append(entry);
            }
        }
        if (options.Contains(dbsroPreview)) {
            TDBSchedulerPreviewForm form(iOwner, stationPlaylists, iDatabase, nullptr, iInstance);
            if ((iHooks.RunPreview ? iHooks.RunPreview(form) : form.exec()) != QDialog::Accepted)
                return result;
        }
        generated += stationPlaylists;
    }

    const TDBSlotPlaylistsSaveResult saved = SaveSlotPlaylists(
        iDatabase, iSubPlaylist, generated, options.Contains(dbsroOverwritePrompt),
        [&](const QString& iQuestion) { return Ask(iOwner, iHooks, iQuestion); });
    result.SavedPlaylists = saved.SavedPlaylists;
    result.FirstHour = saved.FirstHour;
    result.JumpToFirstHour = options.Contains(dbsroJumpToFirstHour) && result.SavedPlaylists > 0;
    if (options.Contains(dbsroDebugLogOpen))
        for (const QString& file : logFiles) {
            if (iHooks.OpenLog)
                iHooks.OpenLog(file);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        }
    return result;
}

bool ScheduleSlotWithChosenTemplates(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase,
                                     const QString& iStation, int iSubPlaylist, TDateTime iSlot,
                                     const std::function<int(TDBSelectTemplatesForm& iForm)>& iRun, quint32 iRandomSeed)
{
    QString templates[3];
    bool debugLog = false;
    {
        TDBSelectTemplatesForm form(iOwner, iSubPlaylist, iSlot, iStation, iDatabase, nullptr, iInstance);
        if ((iRun ? iRun(form) : form.exec()) != QDialog::Accepted)
            return false;
        for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions})
            templates[int(kind)] = form.GetTemplateID(kind);
        debugLog = form.GetDebugLogEnabled();
    }
    if (templates[0].isEmpty())
        return false;
    const TDBSubPlaylistInfoArray subPlaylists = iDatabase->GetSubPlaylists();
    const double targetDuration = iSubPlaylist >= 0 && iSubPlaylist < subPlaylists.size() &&
                                          subPlaylists[iSubPlaylist].TargetDuration > 0
                                      ? subPlaylists[iSubPlaylist].TargetDuration
                                      : 3600.0;
    const QString logFile = debugLog ? TDBGeneratePlaylistsAction::DecisionLogFileName(
                                           LogFolder(iInstance), iDatabase->GetDatabaseID(), iStation, TDateTime::Now())
                                     : QString();
    TRef<IPlaylist> playlist;
    {
        const TRef<TDBPlaylistGenerator> generator = MakeRef<TDBPlaylistGenerator>(
            iInstance, iDatabase, iStation, iSlot, ReadStationSeasons(iDatabase, iStation), logFile);
        if (iRandomSeed != 0)
            generator->SetRandomSeed(iRandomSeed);
        playlist = generator->GenerateSinglePlaylist(templates[0], templates[1], templates[2], iSlot, targetDuration,
                                                     nullptr);
    }
    iDatabase->SavePlaylist(iStation, iSlot, iSubPlaylist, playlist.Get());
    return true;
}

void AddSchedulingEntries(QMenu* iMenu, QWidget* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase,
                          std::function<QString()> iCurrentStation, IProgressIndicatorProvider* iProgress)
{
    const TRef<IDBAccess> database(iDatabase);
    const auto guarded = [iWindow](std::function<void()> iAction) {
        return [iWindow, action = std::move(iAction)] {
            try {
                action();
            } catch (const Exception& error) {
                QMessageBox::warning(iWindow, QString(), error.Message());
            }
        };
    };
    iMenu->addSeparator();
    // The window opens also when the list cannot be read: the run then takes the first sub-playlist.
    TDBSubPlaylistInfoArray subPlaylists;
    try {
        subPlaylists = iDatabase->GetSubPlaylists();
    } catch (const Exception&) {
    }
    const auto run = [iWindow, iInstance, database, iCurrentStation, iProgress](int iSubPlaylist) {
        TDBMiniSchedulerHooks hooks;
        hooks.Progress = iProgress;
        RunMiniScheduler(iWindow, iInstance, database.Get(), iCurrentStation(), iSubPlaylist, hooks);
    };
    if (subPlaylists.size() <= 1) {
        QObject::connect(iMenu->addAction(Tr("Mini Scheduler...")), &QAction::triggered, iWindow,
                         guarded([run] { run(0); }));
        return;
    }
    QMenu* scheduler = iMenu->addMenu(Tr("Mini Scheduler"));
    for (int index = 0; index < subPlaylists.size(); ++index)
        QObject::connect(scheduler->addAction(subPlaylists[index].Name + QStringLiteral("...")), &QAction::triggered,
                         iWindow, guarded([run, index] { run(index); }));
}

void RegisterSchedulingDialogs()
{
    RegisterDBMainFormDialog(dmdManageTemplates, [](TDBMainForm& iForm) {
        TDBAdminManageTemplatesForm form(&iForm, iForm.CurrentStation(), iForm.DBAccess(), nullptr, iForm.Instance());
        return form.exec() == QDialog::Accepted;
    });
}
