/*
 * Leads the user from the scheduling dialogs to stored hour playlists, for a whole period or for
 * one slot. The period run collects the playlists of all its stations in one list and hands it
 * over for saving after the last station, so each early return before that drops everything
 * generated. The single slot route picks templates, generates one playlist and saves it directly.
 * Both keep templates in arrays ordered hour, music, transitions, where an empty first entry means
 * there is nothing to generate. The menu entries start the period run and turn its exceptions into
 * message boxes.
 */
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
#include "DB/GUI/Window/DBSlotPlaylistSave.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Date values count in days, so an hour is a 24th: a date plus 6 * cHour is 06:00 of that day.
constexpr double cHour = 1.0 / 24;

void Show(QWidget* iOwner, const TDBMiniSchedulerHooks& iHooks, const QString& iMessage)
{
    // A hook takes the message instead of the modal box, so a run with hooks need not wait for a
    // click.
    if (iHooks.ShowMessage)
        iHooks.ShowMessage(iMessage);
    else
        QMessageBox::information(iOwner, QString(), iMessage);
}

} // namespace

QString MiniSchedulerLogFileName(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation)
{
    // Without a configuration the folder stays empty and the instance's root folder takes its
    // place below.
    QString folder = iInstance->GetConfig() ? GetDefaultDirectory(iInstance->GetConfig(), ddMiniSchedulerLog, QString())
                                            : QString();
    if (folder.isEmpty())
        folder = iInstance->GetRootFolder();
    // Asking for the name also creates the folder with any missing parents; an existing one is
    // left as it is.
    QDir().mkpath(folder);
    // The current time is part of the name, so a later call gives another file. Callers keep the
    // result instead of asking twice.
    return TDBGeneratePlaylistsAction::DecisionLogFileName(folder, iDatabase->GetDatabaseID(), iStation,
                                                           TDateTime::Now());
}

double SubPlaylistTargetDuration(IDBAccess* iDatabase, int iSubPlaylist)
{
    const TDBSubPlaylistInfoArray subPlaylists = iDatabase->GetSubPlaylists();
    // The index is tested before it is used, so a negative one or one past the end gives the hour
    // as well. A duration of 1800 is returned as it is, 0 becomes 3600.
    return iSubPlaylist >= 0 && iSubPlaylist < subPlaylists.size() && subPlaylists[iSubPlaylist].TargetDuration > 0
               ? subPlaylists[iSubPlaylist].TargetDuration
               : 3600.0;
}

QVector<TDateTime> MiniSchedulerSlots(const TDBSchedulerParameters& iParameters)
{
    QVector<TDateTime> slotTimes;
    const QDate last = iParameters.LastDay.ToQDate();
    // The last day is included: two days with hours 6 and 7 give four slots, 06:00 and 07:00 of
    // the first day and then of the second. A first day after the last gives an empty list.
    for (QDate day = iParameters.FirstDay.ToQDate(); day.isValid() && day <= last; day = day.addDays(1))
        for (int hour = 0; hour < 24; ++hour)
            if (iParameters.Hours.test(hour))
                slotTimes.append(TDateTime::FromDate(day) + hour * cHour);
    return slotTimes;
}

TDBSlotAssignmentArray MiniSchedulerAssignments(IDBAccess* iDatabase, const QString& iStation, int iSubPlaylist,
                                                const QVector<TDateTime>& iSlots, bool iWithSpecial)
{
    // Seasons, week reference and assignments are read once for the station, not again for each
    // slot.
    const TDBSeasonConfigArray seasons = ReadStationSeasons(iDatabase, iStation);
    const TDateTime weekReference = ReadWeekReference(iDatabase);
    std::array<TDBTemplateAssignmentArray, 3> assignments;
    // The kind serves as array index here and the loop below counts 0 to 2 over the same array, so
    // the three kinds must keep the values 0, 1 and 2.
    for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions})
        assignments[int(kind)] = ReadTemplateAssignment(iDatabase, iStation, kind, iSubPlaylist);
    TDBSlotAssignmentArray result;
    result.reserve(iSlots.size());
    for (const TDateTime slot : iSlots) {
        TDBSlotAssignment row;
        row.Slot = slot;
        // The row is added even when no template is assigned, so the result matches iSlots in size
        // and order. The run deals with empty hour templates later.
        for (int kind = 0; kind < 3; ++kind)
            row.Templates[kind] = GetAssignedTemplate(assignments[kind], seasons, iWithSpecial, weekReference, slot);
        result.append(row);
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
        // Parameters and stations are copied out before the block ends, because the form is
        // destroyed there.
        if ((iHooks.RunParameters ? iHooks.RunParameters(form) : form.exec()) != QDialog::Accepted)
            return result;
        parameters = form.GetParameters();
        stations = form.StationsToSchedule();
    }
    // No station ends the run silently, while a choice without hours is told to the user.
    if (stations.isEmpty())
        return result;
    const QVector<TDateTime> slotTimes = MiniSchedulerSlots(parameters);
    // This check also protects slotTimes.first() further down, which needs at least one slot.
    if (slotTimes.isEmpty()) {
        Show(iOwner, iHooks, Tr("No hours selected."));
        return result;
    }
    const double targetDuration = SubPlaylistTargetDuration(iDatabase, iSubPlaylist);
    const TDBSchedulerRuntimeOptions options = parameters.Options;
    QHash<QString, QString> stationNames;
    for (const TDBStationInfo& station : iDatabase->GetStations())
        stationNames.insert(station.ID, station.Name);
    // Lives outside the station loop, since the preview and the saving work on the playlists of
    // all stations together.
    TDBSlotPlaylists generated;
    for (const QString& station : stations) {
        TDBSlotAssignmentArray assignments = MiniSchedulerAssignments(
            iDatabase, station, iSubPlaylist, slotTimes, options.Contains(dbsroSpecialAssignment));
        if (options.Contains(dbsroAdjustAssignment)) {
            TDBSchedulerAssignmentForm form(iOwner, station, iDatabase, nullptr, iInstance);
            form.SetSlotAssignments(assignments);
            // Cancelling for a later station gives up the earlier ones as well; the returned
            // result still has Stored false.
            if ((iHooks.RunAssignment ? iHooks.RunAssignment(form) : form.exec()) != QDialog::Accepted)
                return result;
            // From here on the dialog's rows count, including their number, which the progress
            // below takes as its total.
            assignments = form.SlotAssignments();
        }
        // A log of its own per station: a generator starts its log afresh,
        // so a shared one would keep only the last station's decisions.
        const QString logFile =
            options.Contains(dbsroDebugLog) ? MiniSchedulerLogFileName(iInstance, iDatabase, station) : QString();
        {
            // Each station gets its own generator, built with the first slot of the run. A fixed
            // seed is set anew on each of them, so every station starts from the same seed.
            const TRef<TDBPlaylistGenerator> generator = MakeRef<TDBPlaylistGenerator>(
                iInstance, iDatabase, station, slotTimes.first(), ReadStationSeasons(iDatabase, station), logFile);
            if (iHooks.RandomSeed != 0)
                generator->SetRandomSeed(iHooks.RandomSeed);
            // Both stay null without a provider, and the second also when the provider returns no
            // indicator; hence the tests before each use.
            TRef<IProgressIndicator> indicator;
            TRef<ISimpleProgressIndicatorAccess> progress;
            if (iHooks.Progress) {
                indicator = iHooks.Progress->CreateProgressIndicator(Tr("Generating playlists..."), false, acAlways);
                if (indicator)
                    progress = indicator->StartSimpleProgress(assignments.size(), rmNumber);
            }
            for (const TDBSlotAssignment& assignment : assignments) {
                QString step = FormatDateTimeEx(QStringLiteral("dddddd t"), false, assignment.Slot);
                // The station is added only when there are several. One missing from the name
                // table shows its ID.
                if (stations.size() > 1)
                    step += QStringLiteral(" - ") + stationNames.value(station, station);
                if (progress)
                    progress->SetCurrentItem(step);
                // A slot without an hour template is shown as such and gets no playlist.
                if (assignment.Templates[0].isEmpty()) {
                    // The skipped slot still counts as a step, as the total was taken from all
                    // rows.
                    if (progress) {
                        progress->SetError(Tr("No template"));
                        progress->StepIt();
                    }
                    continue;
                }
                TRef<IPlaylist> playlist;
                // Only EMessage is handled here. Other exceptions leave the run, and the menu
                // entry's wrapper shows those derived from Exception.
                try {
                    playlist = generator->GenerateSinglePlaylist(assignment.Templates[0], assignment.Templates[1],
                                                                 assignment.Templates[2], assignment.Slot,
                                                                 targetDuration, nullptr);
                } catch (const EMessage& error) {
                    // The generator's own refusal ends the whole run before anything is stored.
                    Show(iOwner, iHooks, error.Message());
                    return result;
                }
                // The playlist starts at its slot, so its times are those of the hour it was made
                // for.
                playlist->SetBaseTime(assignment.Slot);
                generated.append({station, assignment.Slot, playlist});
                if (progress)
                    progress->StepIt();
            }
            // Called once per station, after its last slot and while the generator still exists.
            generator->FlushStatistics();
        }
        // Comes after the generator's block, so its reference is released before a viewer opens
        // the log. The name is empty unless the debug log was chosen, so the open option alone
        // does nothing.
        if (!logFile.isEmpty() && options.Contains(dbsroDebugLogOpen)) {
            if (iHooks.OpenLog)
                iHooks.OpenLog(logFile);
            else
                QDesktopServices::openUrl(QUrl::fromLocalFile(logFile));
        }
        if (options.Contains(dbsroPreview)) {
            // Everything generated so far, the stations before this one too.
            TDBSchedulerPreviewForm form(iOwner, generated, iDatabase, nullptr, iInstance);
            // Shown once per station with a growing list: two stations with 24 playlists each show
            // 24, then 48. Cancelling the second preview drops the first station's playlists too.
            if ((iHooks.RunPreview ? iHooks.RunPreview(form) : form.exec()) != QDialog::Accepted)
                return result;
        }
    }

    TSlotPlaylistSaveHooks save;
    save.AskOverwrite = iHooks.AskOverwrite;
    save.Progress = iHooks.Progress;
    // The argument is the prompt option inverted: true lets the saving overwrite without a
    // question.
    const TSlotPlaylistSaveResult saved = SaveSlotPlaylists(iOwner, iDatabase, iSubPlaylist, generated,
                                                            !options.Contains(dbsroOverwritePrompt), save);
    result.SavedPlaylists = saved.Saved;
    // Set even when no playlist was generated or saved; it tells a finished run from a cancelled
    // one.
    result.Stored = true;
    // Slots without an hour template never enter the list. If 06:00 had none and 07:00 had one,
    // the first hour is 07:00.
    if (!generated.isEmpty())
        result.FirstHour = generated.first().Slot;
    result.JumpToFirstHour = options.Contains(dbsroJumpToFirstHour) && !generated.isEmpty();
    return result;
}

bool ChooseSlotTemplates(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                         int iSubPlaylist, TDateTime iSlot,
                         const std::function<int(TDBSelectTemplatesForm& iForm)>& iRun, TDBChosenTemplates& oChosen)
{
    bool debugLog = false;
    {
        TDBSelectTemplatesForm form(iOwner, iSubPlaylist, iSlot, iStation, iDatabase, nullptr, iInstance);
        if ((iRun ? iRun(form) : form.exec()) != QDialog::Accepted)
            return false;
        // The choices are read while the form still exists; the log name is made only after it has
        // closed.
        for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions})
            oChosen.Templates[int(kind)] = form.GetTemplateID(kind);
        debugLog = form.GetDebugLogEnabled();
    }
    // Templates is already filled at this point but LogFile is not, so callers may use oChosen
    // only after true.
    if (oChosen.Templates[0].isEmpty())
        return false;
    oChosen.LogFile = debugLog ? MiniSchedulerLogFileName(iInstance, iDatabase, iStation) : QString();
    return true;
}

TRef<IPlaylist> GenerateSlotPlaylist(IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation,
                                     int iSubPlaylist, TDateTime iSlot, const std::array<QString, 3>& iTemplates,
                                     const QString& iLogFile, quint32 iRandomSeed, IProgressIndicator* iProgress)
{
    // The generator lives for this one call, and the slot is both its reference time and the hour
    // it fills. Its exceptions pass to the caller, unlike in the period run.
    const TRef<TDBPlaylistGenerator> generator = MakeRef<TDBPlaylistGenerator>(
        iInstance, iDatabase, iStation, iSlot, ReadStationSeasons(iDatabase, iStation), iLogFile);
    if (iRandomSeed != 0)
        generator->SetRandomSeed(iRandomSeed);
    return generator->GenerateSinglePlaylist(iTemplates[0], iTemplates[1], iTemplates[2], iSlot,
                                             SubPlaylistTargetDuration(iDatabase, iSubPlaylist), iProgress);
}

bool ScheduleSlotWithChosenTemplates(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase,
                                     const QString& iStation, int iSubPlaylist, TDateTime iSlot,
                                     const std::function<int(TDBSelectTemplatesForm& iForm)>& iRun, quint32 iRandomSeed)
{
    TDBChosenTemplates chosen;
    if (!ChooseSlotTemplates(iOwner, iInstance, iDatabase, iStation, iSubPlaylist, iSlot, iRun, chosen))
        return false;
    const TRef<IPlaylist> playlist = GenerateSlotPlaylist(iInstance, iDatabase, iStation, iSubPlaylist, iSlot,
                                                          chosen.Templates, chosen.LogFile, iRandomSeed, nullptr);
    // Reached only when the generation returned, so an exception stores nothing. The playlist goes
    // straight to the database, without the overwrite question of SaveSlotPlaylists.
    iDatabase->SavePlaylist(iStation, iSlot, iSubPlaylist, playlist.Get());
    return true;
}

void AddSchedulingEntries(QMenu* iMenu, QWidget* iWindow, IInstanceData* iInstance, IDBAccess* iDatabase,
                          std::function<QString()> iCurrentStation, IProgressIndicatorProvider* iProgress)
{
    // The menu actions outlive this call, so they hold a reference to the database. Window,
    // instance and progress provider are captured as plain pointers and must live as long as the
    // entries can be triggered.
    const TRef<IDBAccess> database(iDatabase);
    // Wraps an action for use as a slot, because exceptions must not travel through Qt's event
    // handling.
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
    // The station is asked for at the click, so the run follows a change made after the menu was
    // built.
    const auto run = [iWindow, iInstance, database, iCurrentStation, iProgress](int iSubPlaylist) {
        TDBMiniSchedulerHooks hooks;
        hooks.Progress = iProgress;
        RunMiniScheduler(iWindow, iInstance, database.Get(), iCurrentStation(), iSubPlaylist, hooks);
    };
    // An empty list, also after a failed read, and a list of one both give a plain entry that runs
    // index 0. Three sub-playlists give a submenu with the indexes 0 to 2.
    if (subPlaylists.size() <= 1) {
        QObject::connect(iMenu->addAction(Tr("Mini Scheduler...")), &QAction::triggered, iWindow,
                         guarded([run] { run(0); }));
        return;
    }
    QMenu* scheduler = iMenu->addMenu(Tr("Mini Scheduler"));
    // The index is captured by value as the position at the time the menu is built; the run looks
    // it up in a freshly read list.
    for (int index = 0; index < subPlaylists.size(); ++index)
        QObject::connect(scheduler->addAction(subPlaylists[index].Name + QStringLiteral("...")), &QAction::triggered,
                         iWindow, guarded([run, index] { run(index); }));
}

void RegisterSchedulingDialogs()
{
    // Only the function is registered. It asks the window for station and access when the dialog
    // opens, and returns true for an accepted dialog.
    RegisterDBMainFormDialog(dmdManageTemplates, [](TDBMainForm& iForm) {
        TDBAdminManageTemplatesForm form(&iForm, iForm.CurrentStation(), iForm.DBAccess(), nullptr, iForm.Instance());
        return form.exec() == QDialog::Accepted;
    });
}
