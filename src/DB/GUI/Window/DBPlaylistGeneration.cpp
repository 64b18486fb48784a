/*
 * Fills the editor's hour from database templates and offers this as menu commands. Each command
 * asks the editor's SaveChangesGuard first; after that the generator works on a playlist of its
 * own, which replaces the editor's content when it is finished. The Mini Scheduler stores its
 * hours itself, so the editor is loaded again afterwards. TDBPlaylistGenerationTarget carries the
 * editor, the database and the replaceable dialogs through all of this. TDBPlaylistGenerateMenu
 * keeps its own copy of it and builds the template entries anew at each opening.
 */
#include "DB/GUI/Window/DBPlaylistGeneration.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DBSelectPlaylistForm.h"
#include "DB/GUI/Forms/Scheduling/DBAdminManageTemplatesForm.h"
#include "DB/GUI/Forms/Scheduling/DBSelectTemplatesForm.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBPlaylistPage.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QUrl>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// The target's loader goes first, so that a window can update its own controls around the load;
// the editor's load is the fallback. The result is that of the loader used.
bool Load(const TDBPlaylistGenerationTarget& iTarget, TDateTime iSlot, int iSubPlaylist, bool iForce)
{
    if (iTarget.LoadSlot)
        return iTarget.LoadSlot(iSlot, iSubPlaylist, iForce);
    return iTarget.Editor->LoadSlot(iSlot, iSubPlaylist, iForce);
}

void OpenLogFile(const TDBPlaylistGenerationTarget& iTarget, const QString& iFile)
{
    // fromLocalFile is needed for the desktop call: a plain path with a drive letter, such as
    // C:/log.txt, would be parsed as a URL with the scheme "c".
    if (iTarget.OpenLog)
        iTarget.OpenLog(iFile);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(iFile));
}

// Sets bold but never takes it away again. That is enough because Rebuild creates the template
// entries anew instead of changing old ones.
void MarkDefault(QAction* iAction, bool iDefault)
{
    if (!iDefault)
        return;
    QFont font = iAction->font();
    font.setBold(true);
    iAction->setFont(font);
}

// A template as the menu needs it: the ID goes to the generator and is compared with the
// assignment, the name is the caption. An empty ID means that no template of this kind is used.
struct TTemplateEntry
{
    QString ID;
    QString Name;
};

QVector<TTemplateEntry> TemplateEntries(IDBAccess* iDatabase, const QString& iStation, TDBTemplateKind iKind)
{
    QVector<TTemplateEntry> entries;
    for (const TRef<IPersistentObject>& object : ReadTemplateObjects(iDatabase, iStation, iKind))
        entries.append({object->FindString(QStringLiteral("ID"), QString()),
                        object->FindString(QStringLiteral("Name"), QString())});
    return entries;
}

} // namespace

namespace {

// The generated hour into the editor, without asking first.
void FillShownHour(const TDBPlaylistGenerationTarget& iTarget, const std::array<QString, 3>& iTemplates,
                   const QString& iLogFile)
{
    TDBPlaylistEditor& editor = *iTarget.Editor;
    // The slot is read once, so generation and base time refer to the same hour.
    const TDateTime slot = editor.Slot();
    TRef<IProgressIndicator> indicator;
    // Without a provider the indicator stays null and the generation runs without a progress
    // window.
    if (iTarget.Progress)
        indicator = iTarget.Progress->CreateProgressIndicator(Tr("Generate playlist"), true, acAlways);
    // The editor is not touched yet: if the generation raises, the shown hour keeps its content.
    const TRef<IPlaylist> playlist = GenerateSlotPlaylist(iTarget.Instance, iTarget.Database, editor.Station(),
                                                          editor.SubPlaylist(), slot, iTemplates, iLogFile,
                                                          iTarget.RandomSeed, indicator.Get());
    // Lets go of the progress before the content changes rather than at the end of the function.
    indicator = {};
    editor.Content()->Assign(playlist.Get());
    // After Assign, so that the list starts at the shown hour whatever base time the generated one
    // carried.
    editor.Content()->SetBaseTime(slot);
    // Generated content is never stored by itself: it waits for a save.
    editor.Info().HashDiffers = true;
    if (iTarget.OnContentGenerated)
        iTarget.OnContentGenerated();
}

} // namespace

bool GenerateShownHour(const TDBPlaylistGenerationTarget& iTarget, const QString& iHourTemplate,
                       const QString& iMusicTemplate, const QString& iTransitionsTemplate, const QString& iLogFile)
{
    // A refusal leaves the content as it was. Errors of the generation are not turned into false;
    // they reach the caller as exceptions.
    if (!iTarget.Editor->SaveChangesGuard())
        return false;
    FillShownHour(iTarget, {iHourTemplate, iMusicTemplate, iTransitionsTemplate}, iLogFile);
    return true;
}

bool GenerateShownHourWithChosenTemplates(const TDBPlaylistGenerationTarget& iTarget)
{
    TDBPlaylistEditor& editor = *iTarget.Editor;
    // Before the dialog, so that nobody chooses templates for an hour that may not be replaced.
    if (!editor.SaveChangesGuard())
        return false;
    TDBChosenTemplates chosen;
    if (!ChooseSlotTemplates(iTarget.Owner, iTarget.Instance, iTarget.Database, editor.Station(), editor.SubPlaylist(),
                             editor.Slot(), iTarget.RunSelectTemplates, chosen))
        return false;
    FillShownHour(iTarget, chosen.Templates, chosen.LogFile);
    // Opened after the generation, when the decisions have been written. An empty name means that
    // no log was asked for.
    if (!chosen.LogFile.isEmpty())
        OpenLogFile(iTarget, chosen.LogFile);
    return true;
}

TDBMiniSchedulerResult RunSchedulerForShownHour(const TDBPlaylistGenerationTarget& iTarget)
{
    TDBPlaylistEditor& editor = *iTarget.Editor;
    if (!editor.SaveChangesGuard())
        return {};
    // A copy, as the target is const and gaps are filled below. What the Scheduler hooks bring
    // themselves wins: with a target seed of 7, a hook seed of 5 stays 5 and a hook seed of 0
    // becomes 7.
    TDBMiniSchedulerHooks hooks = iTarget.Scheduler;
    if (!hooks.Progress)
        hooks.Progress = iTarget.Progress;
    if (!hooks.OpenLog)
        hooks.OpenLog = iTarget.OpenLog;
    if (hooks.RandomSeed == 0)
        hooks.RandomSeed = iTarget.RandomSeed;
    const TDBMiniSchedulerResult result = RunMiniScheduler(iTarget.Owner, iTarget.Instance, iTarget.Database,
                                                           editor.Station(), editor.SubPlaylist(), hooks);
    // Needed because the scheduler writes to the database and not to the editor, so the shown hour
    // may be out of date. If nothing was stored, the editor is left alone.
    if (result.Stored)
        Load(iTarget, result.JumpToFirstHour ? result.FirstHour : editor.Slot(), editor.SubPlaylist(), true);
    return result;
}

bool SelectDBPlaylist(const TDBPlaylistGenerationTarget& iTarget)
{
    TDBPlaylistEditor& editor = *iTarget.Editor;
    if (!editor.SaveChangesGuard())
        return false;
    TDateTime slot;
    int subPlaylist = 0;
    bool chosen = false;
    {
        // The block ends the dialog before an hour is loaded; the choice is therefore copied out
        // of the form first.
        TDBSelectPlaylistForm form(iTarget.Owner, editor.Slot(), editor.SubPlaylist(), editor.Station(),
                                   iTarget.Database, nullptr, iTarget.Instance);
        chosen = (iTarget.RunSelectPlaylist ? iTarget.RunSelectPlaylist(form) : form.exec()) == QDialog::Accepted;
        slot = form.SelectedSlot();
        subPlaylist = form.SelectedSubPlaylist();
    }
    // Here false can also mean that the chosen hour did not load. After a Cancel the result is
    // true whatever the reload returns, because the guard had agreed.
    if (chosen)
        return Load(iTarget, slot, subPlaylist, false);
    Load(iTarget, editor.Slot(), editor.SubPlaylist(), true);
    return true;
}

// The two actions, the separator, the two advertising actions and the last separator make up the
// six of cFixedEntries; Rebuild removes everything from index 6 on. Whoever adds a fixed entry
// here must raise that number. The connections capture this object, so it has to live as long as
// the menu.
TDBPlaylistGenerateMenu::TDBPlaylistGenerateMenu(QMenu* iMenu, TDBPlaylistGenerationTarget iTarget)
    : fMenu(iMenu)
    , fTarget(std::move(iTarget))
{
    fMenu->setObjectName(QStringLiteral("mnuPlaylistGenerate"));
    fScheduler = fMenu->addAction(Tr("Scheduler"));
    fScheduler->setObjectName(QStringLiteral("acScheduler"));
    QObject::connect(fScheduler, &QAction::triggered, fMenu,
                     [this] { Guarded([this] { RunSchedulerForShownHour(fTarget); }); });
    fThisPlaylist = fMenu->addAction(Tr("This Playlist..."));
    fThisPlaylist->setObjectName(QStringLiteral("acScheduleThisPlaylist"));
    QObject::connect(fThisPlaylist, &QAction::triggered, fMenu,
                     [this] { Guarded([this] { GenerateShownHourWithChosenTemplates(fTarget); }); });
    fMenu->addSeparator();
    fInsertAdvertising = fMenu->addAction(Tr("Insert Advertising"));
    // Hidden rather than left out: a hidden action still counts in the menu's list, and the
    // template entries keep their start index.
    fInsertAdvertising->setVisible(bool(fTarget.InsertAdvertising));
    QObject::connect(fInsertAdvertising, &QAction::triggered, fMenu, [this] {
        if (fTarget.InsertAdvertising)
            Guarded(fTarget.InsertAdvertising);
    });
    fUpdateAdvertising = fMenu->addAction(Tr("Update Advertising"));
    fUpdateAdvertising->setVisible(bool(fTarget.UpdateAdvertising));
    QObject::connect(fUpdateAdvertising, &QAction::triggered, fMenu, [this] {
        if (fTarget.UpdateAdvertising)
            Guarded(fTarget.UpdateAdvertising);
    });
    fMenu->addSeparator();
    QObject::connect(fMenu, &QMenu::aboutToShow, fMenu, [this] { Guarded([this] { Rebuild(); }); });
}

// The barrier between the menu's signals and the commands: an Exception ends here as a message box
// and does not reach Qt's event loop.
void TDBPlaylistGenerateMenu::Guarded(const std::function<void()>& iAction) const
{
    try {
        iAction();
    } catch (const Exception& error) {
        QMessageBox::warning(fTarget.Owner, QString(), error.Message());
    }
}

// Reads templates, seasons and assignments at each opening, so the menu follows changes in the
// database and the hour the editor shows by then.
void TDBPlaylistGenerateMenu::Rebuild()
{
    if (!fTarget.Database->GetOptions().Contains(dboTemplatesMenu))
        return;
    // A copy of the list, so removing actions in the loop does not shift the indexes.
    const QList<QAction*> actions = fMenu->actions();
    for (int index = cFixedEntries; index < actions.size(); ++index) {
        fMenu->removeAction(actions[index]);
        // The action of a submenu belongs to its QMenu, so the menu is deleted and takes the
        // action and its nested menus along. A plain entry, such as the disabled one below, is
        // deleted itself.
        if (QMenu* sub = actions[index]->menu())
            sub->deleteLater();
        else
            actions[index]->deleteLater();
    }
    const TDBPlaylistEditor& editor = *fTarget.Editor;
    const QString station = editor.Station();
    const QVector<TTemplateEntry> hours = TemplateEntries(fTarget.Database, station, tkHour);
    const QVector<TTemplateEntry> music = TemplateEntries(fTarget.Database, station, tkMusic);
    const QVector<TTemplateEntry> transitions = TemplateEntries(fTarget.Database, station, tkTransitions);
    const TDBSeasonConfigArray seasons = ReadStationSeasons(fTarget.Database, station);
    const TDateTime weekReference = ReadWeekReference(fTarget.Database);
    QString assigned[3];
    // The kind is used as the array index, so these three values must stay within 0 to 2. Each
    // gets the template assigned to the editor's sub-playlist at its slot.
    for (const TDBTemplateKind kind : {tkHour, tkMusic, tkTransitions})
        assigned[int(kind)] =
            GetAssignedTemplate(ReadTemplateAssignment(fTarget.Database, station, kind, editor.SubPlaylist()), seasons,
                                false, weekReference, editor.Slot());
    // Music and transitions hang below an hour template, so without one there is nothing to offer.
    // This entry lies behind the fixed ones and goes with the next Rebuild.
    if (hours.isEmpty()) {
        fMenu->addAction(Tr("No templates available"))->setEnabled(false);
        return;
    }
    // Each combination becomes a leaf: 2 hour, 3 music and 1 transitions template give 2 * (3 + 1)
    // * (1 + 1) = 16 leaves, the added ones being the choices without a template.
    for (const TTemplateEntry& hour : hours) {
        QMenu* hourMenu = fMenu->addMenu(hour.Name);
        MarkDefault(hourMenu->menuAction(), hour.ID == assigned[int(tkHour)]);
        // "No music" first, then every music template; the same below for transitions.
        QVector<TTemplateEntry> musicChoices{{QString(), Tr("No music")}};
        musicChoices += music;
        for (int m = 0; m < musicChoices.size(); ++m) {
            const TTemplateEntry& musicEntry = musicChoices[m];
            QMenu* musicMenu = hourMenu->addMenu(musicEntry.Name);
            // The choice without music has an empty ID and so is the bold one when no music
            // template is assigned.
            MarkDefault(musicMenu->menuAction(), musicEntry.ID == assigned[int(tkMusic)]);
            if (m == 0)
                hourMenu->addSeparator();
            QVector<TTemplateEntry> transitionChoices{{QString(), Tr("No transitions")}};
            transitionChoices += transitions;
            for (int t = 0; t < transitionChoices.size(); ++t) {
                const TTemplateEntry& transitionEntry = transitionChoices[t];
                QAction* leaf = musicMenu->addAction(transitionEntry.Name);
                MarkDefault(leaf, transitionEntry.ID == assigned[int(tkTransitions)]);
                // The IDs are captured by value because the entry lists are gone when the leaf is
                // clicked.
                QObject::connect(leaf, &QAction::triggered, fMenu,
                                 [this, h = hour.ID, mu = musicEntry.ID, tr = transitionEntry.ID] {
                                     Guarded([&] { GenerateShownHour(fTarget, h, mu, tr); });
                                 });
                if (t == 0)
                    musicMenu->addSeparator();
            }
        }
    }
}

// Needs a window that already has its Playlist page, as the page's editor is taken without a
// check.
TDBPlaylistGenerateMenu* AddPlaylistGenerationMenu(TDBMainForm& iForm)
{
    TDBPlaylistGenerationTarget target;
    target.Owner = &iForm;
    target.Instance = iForm.Instance();
    target.Database = iForm.DBAccess();
    target.Editor = &iForm.PlaylistPage()->Editor();
    // The advertising callbacks are not set in this target, which keeps their two menu entries
    // hidden.
    target.Progress = iForm.ProgressProvider();
    // Beside the other editing menus, before the administration.
    auto* playlist = new QMenu(Tr("Playlist"), iForm.MenuBar());
    // Found by its translated caption. If no menu matches, the null position puts the new menu at
    // the end of the bar.
    QAction* before = nullptr;
    for (QAction* action : iForm.MenuBar()->actions())
        if (action->text() == Tr("Administration"))
            before = action;
    iForm.MenuBar()->insertMenu(before, playlist);
    QAction* goTo = playlist->addAction(Tr("Go To..."));
    goTo->setObjectName(QStringLiteral("acPlaylistGoTo"));
    QMenu* generateMenu = playlist->addMenu(Tr("Generate"));
    auto* generate = new TDBPlaylistGenerateMenu(generateMenu, target);
    // Generating edits the hour: from the DJ level up.
    const TRef<IDBPermissions> permissions = iForm.DBAccess()->GetPermissions();
    // A database that gives no permissions object counts as lacking the right, and the menu is
    // disabled.
    generateMenu->menuAction()->setEnabled(permissions && permissions->GetUserLevel() >= dbulDJ);
    // The menu object is no QObject and has no parent, so the end of its QMenu deletes it. Its
    // destructor must not use the menu, which is already being destroyed then.
    QObject::connect(generateMenu, &QObject::destroyed, [generate] { delete generate; });
    QObject::connect(goTo, &QAction::triggered, &iForm, [generate] {
        try {
            SelectDBPlaylist(generate->Target());
        } catch (const Exception& error) {
            QMessageBox::warning(generate->Target().Owner, QString(), error.Message());
        }
    });
    return generate;
}
