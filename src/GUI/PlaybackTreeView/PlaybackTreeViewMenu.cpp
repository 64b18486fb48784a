// The playlist view's popup menu, mouse and keys.

#include "GUI/PlaybackTreeView/PlaybackTreeView.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "GUI/ItemEditingIntf.h"
#include "GUI/Windows/ProgressForm.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "modules/DBAdvertising/AdvertisingUpdate.h"
#include "modules/Mixdown/MixdownInterfaces.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Captions also serve as the keys of the menu entries, so building the menu and looking entries up
// must both go through this same translation.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("TPlaybackTreeView", iText);
}

// Bounds the loops that index the caption arrays below, so each array needs an entry for every
// value of its enumeration.
template <class E>
int EnumCount()
{
    return EnumTypeInfo<E>().Count();
}

// The caption the enumeration tables give a value; its name without them.
template <class E>
QString EnumCaption(E iValue)
{
    if (const TEnumTable* table = FindEnumTable(EnumTypeInfo<E>()))
        return table->Caption(int(iValue), {});
    return EnumName(iValue);
}

// Indexed by the ordinal of TPlaylistContentCommand, so the order must match the enumeration.
const char* const cContentCaptions[] = {"New", "Open...", "Open Default", "Save", "Save As...", "Save Default",
                                        "Insert...", "Append..."};
// Indexed by TMixEditorMode. PreparePopupMenu rebuilds the menu paths from the same array, which
// keeps entries and lookups in agreement.
const char* const cMixEditorCaptions[] = {"Selection", "Previous and this item", "This and next item",
                                          "Previous and this and next item"};
// Follows the order of TPlaylistGUIOption. A caption moved without its enumerator would make a
// menu entry toggle a different option from the one it names.
const char* const cGUIOptionCaptions[] = {"Show save confirmation",
                                          "Show ramp countdown overlay",
                                          "Show only nearest ramp",
                                          "Show EOF warning countdown overlay",
                                          "Expand new items by default",
                                          "Click on playlist icon toggles Extra PFL",
                                          "Always show duration",
                                          "Always show ramp",
                                          "Auto-truncate time",
                                          "Automatically scroll to playing item",
                                          "Spacebar triggers AUTOMATION NEXT",
                                          "Escape triggers AUTOMATION BREAK",
                                          "Escape triggers AUTOMATION STOP",
                                          "Show color ribbon",
                                          "Use item colors for color ribbon",
                                          "Use item colors for row color",
                                          "Item-specific colors have priority over skin.ini",
                                          "Show break duration",
                                          "Show album art",
                                          "Show player state",
                                          "Show player progress as row background",
                                          "Auto recycle items on move/drop"};
// In the order of TProgressBarOption, under the same rule.
const char* const cProgressBarCaptions[] = {"Enable progress bar", "Show ramp in progress bar",
                                            "Split progress bar during ramp", "Show only nearest ramp",
                                            "Auto-hide when inactive"};

// Runs a user action and keeps its errors from travelling up into Qt's event loop, which is not
// made to have exceptions pass through it. EAbort ends the action silently; other errors of the
// Exception type are shown in a message box over the parent. Anything else still propagates.
template <class F>
void Guarded(QWidget* iParent, F&& iAction)
{
    try {
        iAction();
    } catch (const EAbort&) {
    } catch (const Exception& error) {
        QMessageBox::warning(iParent, QString(), error.Message());
    }
}

} // namespace

// ---- the menu ----

QAction* TPlaybackTreeView::AddAction(QMenu* iMenu, const QString& iCaption, std::function<void()> iAction,
                                      const QKeySequence& iShortcut)
{
    QAction* action = iMenu->addAction(iCaption);
    // The action is added to the view as well as to the menu, so the key works while the menu is
    // closed. The widget context limits it to when this view itself has the focus, so two playlist
    // views can both own Ctrl+C without a conflict.
    if (!iShortcut.isEmpty()) {
        action->setShortcut(iShortcut);
        action->setShortcutContext(Qt::WidgetShortcut);
        addAction(action);
    }
    // An empty function leaves the entry without effect. Passing the view as the receiver ends the
    // connection when the view is destroyed, and Guarded turns errors of the action into a
    // message.
    if (iAction)
        connect(action, &QAction::triggered, this, [this, run = std::move(iAction)] { Guarded(this, run); });
    // The key is the chain of menu titles below the popup menu, such as "Auto Mix/Mix Selection";
    // a top-level entry has its caption alone. This keeps the two PFL entries apart. The walk
    // stops at fPopupMenu, which therefore has to be set before entries are added.
    QString path = iCaption;
    for (QMenu* menu = iMenu; menu && menu != fPopupMenu; menu = qobject_cast<QMenu*>(menu->parent()))
        path = menu->title() + u'/' + path;
    fMenuActions.insert(path, action);
    return action;
}

// Finds an entry by the path AddAction stored, in translated text. An unknown path gives null.
QAction* TPlaybackTreeView::MenuAction(const QString& iPath) const
{
    return fMenuActions.value(iPath, nullptr);
}

// Without an instance there is nobody to ask, and every task counts as permitted.
bool TPlaybackTreeView::UserCan(TUserTask iTask) const
{
    return !fInstance || fInstance->UserCanPerformTask(iTask);
}

// Yields a null reference, not an empty playlist, when there is no selection, so the result still
// has to be tested.
TRef<IPlaylist> TPlaybackTreeView::SelectionOrEmpty() const
{
    const TRef<IPlaylist> selection = GetSelection();
    return selection ? selection : TRef<IPlaylist>();
}

// Inserts the items in front of the topmost selected item. With items 5 and 3 of 8 selected the
// index is 3; with none selected it stays at the count, and the items go to the end.
void TPlaybackTreeView::InsertAtLowestSelected(IBaseList* iItems)
{
    if (!fPlaylist || !iItems)
        return;
    int index = fPlaylist->GetCount();
    // Rows that are not items, and items the playlist does not know (an index of -1), must not
    // take part in the minimum.
    for (const auto& row : fRows)
        if (row->Selected && row->NodeType == ntItem)
            if (const int at = fPlaylist->IndexOf(row->Item.Get()); at >= 0)
                index = std::min(index, at);
    fPlaybackControl->InsertList(index, iItems, false);
}

// Puts a container made of the selected items in front of them, then asks whether the originals
// should go. Answering no leaves both the container and the originals in the playlist.
void TPlaybackTreeView::CreateContainerFromSelection()
{
    const TRef<IPlaylist> selection = GetSelection();
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!selection || selection->GetCount() == 0 || !factory)
        return;
    const TRef<IContainerPlaylistItem> container = CreateContainerItem(fInstance, selection.Get(), true);
    // The insertion takes a list, so the single container is wrapped in a playlist of its own.
    const TRef<IPlaylist> one = factory->CreatePlaylist();
    one->Add(container.Get());
    InsertAtLowestSelected(one.Get());
    const QString question = Translated("Container has been created. Delete original items?");
    // The Confirm callback, when set, answers in place of the message box, which lets the method
    // run without a dialog.
    const bool yes = Confirm ? Confirm(question)
                             : QMessageBox::question(this, QString(), question, QMessageBox::Yes | QMessageBox::No,
                                                     QMessageBox::Yes) == QMessageBox::Yes;
    if (!yes)
        return;
    // Brackets all the removals as one update of the playlist. It is opened only after the
    // question, so no update is pending while the dialog is open.
    const TUpdateScope<IPlaylist> update(*fPlaylist);
    // Walks the selection fetched at the start and removes from the view's playlist, addressing
    // each item by reference and not by position.
    for (int index = 0; index < selection->GetCount(); ++index)
        fPlaylist->Remove(selection->GetItem(index).Get());
}

// Null when there is no instance, no module list or no such service. Each user of it has to test
// the result.
TRef<IItemEditingService> TPlaybackTreeView::ItemEditing() const
{
    IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
    return modules ? modules->Find<IItemEditingService>(false) : TRef<IItemEditingService>();
}

// Compares object identity, so a clone of a playing item does not count, and neither does an item
// that is already fading.
bool TPlaybackTreeView::PlayingOnAir(const IPlaylistItem* iItem) const
{
    // The players' copy of the last tick: no playout lock.
    for (const TPlayerPaintInfo& player : fPlayerInfo)
        if (player.Item.Get() == iItem && player.State == psPlaying)
            return true;
    return false;
}

// Runs the action on each selected item in order. The selection is fetched once, before the first
// call; without one nothing happens.
void TPlaybackTreeView::ForEachSelected(const std::function<void(IPlaylistItem*)>& iAction)
{
    const TRef<IPlaylist> selection = GetSelection();
    for (int index = 0; selection && index < selection->GetCount(); ++index)
        iAction(selection->GetItem(index).Get());
}

void TPlaybackTreeView::BuildPopupMenu()
{
    // Set before any entry is added, because AddAction walks up to this menu when it forms the
    // paths.
    fPopupMenu = new QMenu(this);
    QMenu* menu = fPopupMenu;
    AddPFLEntry(menu);
    menu->addSeparator();
    AddMixEntries(menu);
    menu->addSeparator();
    AddContainerEntries(menu);
    menu->addSeparator();
    AddPlaylistEntries(menu);
    menu->addSeparator();
    AddOptionMenus(menu);
    menu->addSeparator();
    AddClipboardAndStateEntries(menu);
    menu->addSeparator();
    AddItemOptionMenus(menu);
    menu->addSeparator();
    AddEditEntries(menu);
    // Visibility and check marks are not kept up to date in between; they are worked out each time
    // the menu is about to open, whether by mouse or by keyboard.
    connect(fPopupMenu, &QMenu::aboutToShow, this, [this] { PreparePopupMenu(); });
}

// PFL of the selection (one item, or a container of several).
void TPlaybackTreeView::AddPFLEntry(QMenu* iMenu)
{
    // One item is handed over as it is, along with whether it is on air. Several are first
    // gathered in a temporary container that never enters the playlist, and for that the on-air
    // flag is false.
    AddAction(iMenu, Translated("PFL"), [this] {
        const TRef<IItemEditingService> service = ItemEditing();
        const TRef<IPlaylist> selection = GetSelection();
        if (!service || !selection || selection->GetCount() == 0)
            return;
        if (selection->GetCount() == 1) {
            service->StartExtraPFL(this, PlayingOnAir(selection->GetItem(0).Get()), selection->GetItem(0).Get(), fContext);
            return;
        }
        const TRef<IContainerPlaylistItem> container = fInstance->GetFactory()->CreateContainerPlaylistItem();
        container->SetTitle(Translated("Selection PFL"));
        // The inner fades use the instance's default duration, so the items follow each other as
        // they would with default fading.
        container->SetInnerFadeDuration(fInstance->GetDefaultFadeDuration());
        container->GetPlaylist()->Append(selection.Get(), false);
        service->StartExtraPFL(this, false, container.Get(), fContext);
    }, QKeySequence(Qt::CTRL | Qt::Key_P));
}

// The mix editor and the automatic mixing.
void TPlaybackTreeView::AddMixEntries(QMenu* iMenu)
{
    // The mode is captured by value, as the loop variable is gone when the entry is chosen. It is
    // stored as the entry's data too.
    QMenu* mixEditor = iMenu->addMenu(Translated("Mix Editor"));
    for (int mode = 0; mode < EnumCount<TMixEditorMode>(); ++mode)
        AddAction(mixEditor, Translated(cMixEditorCaptions[mode]), [this, mode] { RunMixEditor(TMixEditorMode(mode)); })
            ->setData(mode);
    iMenu->addSeparator();
    QMenu* autoMix = iMenu->addMenu(Translated("Auto Mix"));
    QAction* autoAutoMix = AddAction(autoMix, Translated("Update when playlist changes"), [this] {
        // Reads the control's option set, flips the one flag and writes the set back, leaving the
        // other options as they were. The check mark is brought in line by PreparePopupMenu.
        TPlaybackControlOptions options = fPlaybackControl->GetOptions();
        if (options.Contains(plcoAutoMix))
            options.Exclude(plcoAutoMix);
        else
            options.Include(plcoAutoMix);
        fPlaybackControl->SetOptions(options);
    });
    autoAutoMix->setCheckable(true);
    autoMix->addSeparator();
    AddAction(autoMix, Translated("Mix Selection"), [this] {
        // Mixes the list of selected items only, whereas the next entry runs over the playlist
        // itself.
        if (const TRef<IPlaylist> selection = GetSelection())
            selection->AutoMix();
    });
    AddAction(autoMix, Translated("Mix Entire Playlist"), [this] { fPlaylist->AutoMix(); });
    autoMix->addSeparator();
    // Resetting means reverting each item to its snapshot, here for the selection and below for
    // every item of the playlist.
    AddAction(autoMix, Translated("Reset Selection"),
              [this] { ForEachSelected([](IPlaylistItem* iItem) { iItem->RevertSnapshot(); }); });
    AddAction(autoMix, Translated("Reset Entire Playlist"), [this] {
        for (int index = 0; index < fPlaylist->GetCount(); ++index)
            fPlaylist->GetItem(index)->RevertSnapshot();
    });
    autoMix->addSeparator();
    // The lock is a flag on the single item, so selecting differently later does not affect it.
    AddAction(autoMix, Translated("Lock Selection"), [this] {
        ForEachSelected([](IPlaylistItem* iItem) { iItem->SetAutoMixLocked(true); });
    });
    AddAction(autoMix, Translated("Unlock Selection"), [this] {
        ForEachSelected([](IPlaylistItem* iItem) { iItem->SetAutoMixLocked(false); });
    });
}

// Mixdown, containers and hooks made of the selection, unpacking.
void TPlaybackTreeView::AddContainerEntries(QMenu* iMenu)
{
    // Works only if the module held by the view offers the mixdown interface. PreparePopupMenu
    // shows the entry just when something is selected and the user may perform a mixdown.
    AddAction(iMenu, Translated("Mixdown selection"), [this] {
        if (const TRef<IMixdownModule> mixdown = Query<IMixdownModule>(fMixdownModule))
            mixdown->MixdownPlaylistInteractive(GetSelection().Get());
    });
    AddAction(iMenu, Translated("Create Container"), [this] { CreateContainerFromSelection(); });
    // Has no function and stays hidden; the entry only reserves the place in the menu.
    AddAction(iMenu, Translated("Create Multi-Track Container"), {});
    // Makes one hook container out of the whole selection, while the next entry makes one hook for
    // each item.
    AddAction(iMenu, Translated("Create Hook Container"), [this] {
        const TRef<IPlaylist> one = fInstance->GetFactory()->CreatePlaylist();
        one->Add(fInstance->GetFactory()->CreateHookContainer(GetSelection().Get()).Get());
        InsertAtLowestSelected(one.Get());
    });
    AddAction(iMenu, Translated("Create Individual Hooks"), [this] {
        const TRef<IPlaylist> selection = GetSelection();
        const TRef<IPlaylist> hooks = fInstance->GetFactory()->CreatePlaylist();
        // An item for which no hook can be made yields null and is left out. The remaining hooks
        // keep the order of the selection and are inserted together.
        for (int index = 0; index < selection->GetCount(); ++index)
            if (const TRef<IPlaylistItem> hook = CreateHookItem(fInstance, selection->GetItem(index).Get()))
                hooks->Add(hook.Get());
        InsertAtLowestSelected(hooks.Get());
    });
    AddAction(iMenu, Translated("Add Hook to Cartwall"), [this] {
        IModuleList* modules = fInstance->GetModules();
        // Each step to the cartwall may be missing: the module list, the playout module, its
        // engine or the cartwall control. Null is carried through the chain, so a single test at
        // the end is enough.
        const TRef<IPlayoutModule> playout = modules ? modules->Find<IPlayoutModule>(false) : TRef<IPlayoutModule>();
        const TRef<IPlayoutEngine> engine = playout ? playout->GetEngine() : TRef<IPlayoutEngine>();
        const TRef<ICartwallControl> cartwall = engine ? engine->GetCartwallControl() : TRef<ICartwallControl>();
        if (!cartwall)
            return;
        const TRef<IPlaylist> selection = GetSelection();
        const TRef<IPlaylist> hooks = fInstance->GetFactory()->CreatePlaylist();
        for (int index = 0; index < selection->GetCount(); ++index)
            if (const TRef<IPlaylistItem> hook = CreateHookItem(fInstance, selection->GetItem(index).Get()))
                hooks->Add(hook.Get());
        // The hooks go to the cartwall only; the playlist is not changed.
        cartwall->AddPlaylistItems(hooks.Get());
    });
    AddAction(iMenu, Translated("Unpack Embedded Playlist"), [this] {
        const TRef<IPlaylist> selection = GetSelection();
        // Exactly one item is a precondition here. The menu already shows the entry only for a
        // single item with an embedded playlist, so the exception marks a call that bypassed that
        // check.
        if (!selection || selection->GetCount() != 1)
            throw EAssertionFailed(QStringLiteral("Assertion failure (PlaybackTreeViewMenu.cpp)"));
        fPlaybackControl->UnpackEmbeddedPlaylist(selection->GetItem(0).Get());
    });
}

// What works on the whole playlist.
void TPlaybackTreeView::AddPlaylistEntries(QMenu* iMenu)
{
    QMenu* thisPlaylist = iMenu->addMenu(Translated("This Playlist..."));
    // The view does not carry out these commands itself. It passes the ordinal to the
    // OnPlaylistContentCommand handler, and without one the entries do nothing.
    for (int command = 0; command < EnumCount<TPlaylistContentCommand>(); ++command)
        AddAction(thisPlaylist, Translated(cContentCaptions[command]), [this, command] {
            if (OnPlaylistContentCommand)
                OnPlaylistContentCommand(TPlaylistContentCommand(command));
        })->setData(command);
    thisPlaylist->addSeparator();
    AddAction(thisPlaylist, Translated("PFL"), [this] {
        const TRef<IItemEditingService> service = ItemEditing();
        if (!service)
            return;
        // The same scheme as the PFL of a selection, but with all of the playlist in the temporary
        // container and in every case with the on-air flag false.
        const TRef<IContainerPlaylistItem> container = fInstance->GetFactory()->CreateContainerPlaylistItem();
        container->SetTitle(Translated("Playlist PFL"));
        container->SetInnerFadeDuration(fInstance->GetDefaultFadeDuration());
        container->GetPlaylist()->Append(fPlaylist.Get(), false);
        service->StartExtraPFL(this, false, container.Get(), fContext);
    });
    AddAction(thisPlaylist, Translated("Mixdown..."), [this] {
        if (const TRef<IMixdownModule> mixdown = Query<IMixdownModule>(fMixdownModule))
            mixdown->MixdownPlaylistInteractive(fPlaylist.Get());
    });
    AddAction(thisPlaylist, Translated("Check for errors"), [this] {
        const TRef<IProgressIndicator> progress =
            MakeRef<TProgressFormIndicator>(this, false, acNever, Translated("Error Check"), nullptr, fInstance);
        fPlaylist->ErrorCheck(nullptr, progress.Get());
    });
    AddAction(thisPlaylist, Translated("Update advertising"), [this] {
        TAdvertisingUpdateResult result;
        {
            // The inner block lets go of the progress indicator before the message boxes below are
            // opened.
            const TRef<IProgressIndicator> progress = MakeRef<TProgressFormIndicator>(
                this, false, acAlways, Translated("Update Advertising"), nullptr, fInstance);
            result = UpdateAdvertising(fInstance, fPlaylist.Get(), progress.Get());
        }
        // Errors do not replace the summary. They are listed first, one per line, and the counts
        // follow in a second message.
        if (!result.Errors.isEmpty())
            QMessageBox::information(this, QString(), result.Errors.join(u'\n'));
        QMessageBox::information(this, QString(),
                                 Translated("Advertising containers inspected: %1, changed: %2")
                                     .arg(result.Inspected)
                                     .arg(result.Changed));
    });
}

// The control's, the view's and the progress bar's options.
void TPlaybackTreeView::AddOptionMenus(QMenu* iMenu)
{
    QMenu* options = iMenu->addMenu(Translated("Options"));
    // Starts at 1, so the option with ordinal 0 gets no entry. Position and ordinal differ by one
    // here, which is why PreparePopupMenu goes by the data stored with the entry.
    for (int option = 1; option < EnumCount<TPlaybackControlOption>(); ++option) {
        QAction* action = AddAction(options, EnumCaption(TPlaybackControlOption(option)), [this, option] {
            TPlaybackControlOptions value = fPlaybackControl->GetOptions();
            if (value.Contains(TPlaybackControlOption(option)))
                value.Exclude(TPlaybackControlOption(option));
            else
                value.Include(TPlaybackControlOption(option));
            // The rows are refreshed after the control has taken the new options, so that they are
            // built with them.
            fPlaybackControl->SetOptions(value);
            RefreshRows();
        });
        action->setCheckable(true);
        action->setData(option);
    }
    QMenu* guiOptions = iMenu->addMenu(Translated("GUI Options"));
    for (int option = 0; option < EnumCount<TPlaylistGUIOption>(); ++option) {
        QAction* action = AddAction(guiOptions, Translated(cGUIOptionCaptions[option]), [this, option] {
            // Changes a copy and hands it to the setter, which can then compare the old and new
            // sets; fOptions is not touched directly. The progress bar options below work the same
            // way.
            TPlaylistGUIOptions value = fOptions;
            if (value.Contains(TPlaylistGUIOption(option)))
                value.Exclude(TPlaylistGUIOption(option));
            else
                value.Include(TPlaylistGUIOption(option));
            SetOptionsEx(value, true);
        });
        action->setCheckable(true);
        action->setData(option);
    }
    QMenu* progressBar = iMenu->addMenu(Translated("Progress Bar"));
    for (int option = 0; option < EnumCount<TProgressBarOption>(); ++option) {
        QAction* action = AddAction(progressBar, Translated(cProgressBarCaptions[option]), [this, option] {
            TProgressBarOptions value = fProgressBarOptions;
            if (value.Contains(TProgressBarOption(option)))
                value.Exclude(TProgressBarOption(option));
            else
                value.Include(TProgressBarOption(option));
            SetProgressBarOptions(value);
        });
        action->setCheckable(true);
        action->setData(option);
    }
}

// Automation, the clipboard and the item states.
void TPlaybackTreeView::AddClipboardAndStateEntries(QMenu* iMenu)
{
    // Flips the control's own state and ignores the check mark, which Qt has already toggled by
    // the time this runs. PreparePopupMenu sets the mark from the control again.
    QAction* automation = AddAction(iMenu, Translated("Automation"), [this] {
        fPlaybackControl->SetAutomation(!fPlaybackControl->GetAutomation());
    });
    automation->setCheckable(true);
    iMenu->addSeparator();
    // These shortcuts are active through the view even when the menu has never been opened, since
    // AddAction registers them with it.
    AddAction(iMenu, Translated("Copy"), [this] { CopySelection(); }, QKeySequence::Copy);
    AddAction(iMenu, Translated("Cut"), [this] { CutSelection(); }, QKeySequence::Cut);
    AddAction(iMenu, Translated("Paste"), [this] { PasteFromClipboard(); }, QKeySequence::Paste);
    iMenu->addSeparator();
    AddAction(iMenu, Translated("Delete"), [this] { DeleteSelectedItems(false); }, QKeySequence::Delete);
    // Skip and Recycle are the same operation with different target states: skipped, or back to
    // normal.
    AddAction(iMenu, Translated("Skip"), [this] { SetSelectionState(pisSkipped); });
    AddAction(iMenu, Translated("Skip to here"), [this] { SkipToHere(); });
    AddAction(iMenu, Translated("Recycle"), [this] { SetSelectionState(pisNormal); });
    AddAction(iMenu, Translated("Recycle from here"), [this] { RecycleFromHere(); });
}

// The first selected item's options and timing.
void TPlaybackTreeView::AddItemOptionMenus(QMenu* iMenu)
{
    QMenu* itemOptions = iMenu->addMenu(Translated("Item Options"));
    for (int option = 0; option < EnumCount<TPlaylistItemOption>(); ++option) {
        QAction* action = AddAction(itemOptions, EnumCaption(TPlaylistItemOption(option)), [this, option] {
            const TRef<IPlaylist> selection = GetSelection();
            if (!selection || selection->GetCount() == 0)
                return;
            // Only the first selected item is changed. PreparePopupMenu shows this submenu for a
            // single selected item only, so in normal use that is the whole selection.
            const TRef<IPlaylistItem> item = selection->GetItem(0);
            TPlaylistItemOptions value = item->GetOptions();
            if (value.Contains(TPlaylistItemOption(option)))
                value.Exclude(TPlaylistItemOption(option));
            else
                value.Include(TPlaylistItemOption(option));
            item->SetOptions(value);
        });
        action->setCheckable(true);
        action->setData(option);
    }
    QMenu* timing = iMenu->addMenu(Translated("Timing"));
    // The group makes the timings exclude each other, as an item has exactly one. It belongs to
    // the submenu and is deleted with it.
    auto* timingGroup = new QActionGroup(timing);
    for (int value = 0; value < EnumCount<TTiming>(); ++value) {
        QAction* action = AddAction(timing, EnumCaption(TTiming(value)), [this, value] {
            const TRef<IPlaylist> selection = GetSelection();
            if (selection && selection->GetCount() > 0)
                selection->GetItem(0)->SetTiming(TTiming(value));
        });
        action->setCheckable(true);
        action->setData(value);
        timingGroup->addAction(action);
    }
}

// The item editors.
void TPlaybackTreeView::AddEditEntries(QMenu* iMenu)
{
    AddAction(iMenu, Translated("Mass Edit"), [this] {
        const TRef<IItemEditingService> service = ItemEditing();
        const TRef<IPlaylist> selection = GetSelection();
        if (!service || !selection)
            return;
        // The editor works on clones, so cancelling leaves the real items untouched.
        const TRef<IPlaylist> clone = fInstance->GetFactory()->CreatePlaylist();
        for (int index = 0; index < selection->GetCount(); ++index)
            clone->Add(selection->GetItem(index)->Clone().Get());
        if (!service->MassEdit(this, clone.Get()))
            return;
        // Accepted changes are copied back by position, which pairs each item with its clone
        // because both lists were filled in the same order. The second bound covers an editor that
        // returns fewer items than it was given.
        for (int index = 0; index < selection->GetCount() && index < clone->GetCount(); ++index)
            selection->GetItem(index)->Assign(clone->GetItem(index).Get());
    });
    QAction* properties = AddAction(iMenu, Translated("Properties"), [this] {
        if (OnEditItem)
            OnEditItem();
    });
    // Shown as the default entry because a double-click on a row calls the same handler.
    iMenu->setDefaultAction(properties);
}


// Brings the whole menu in line with the present selection, focus, rights and options just before
// it opens. Single entries are reached by their path, submenus through the actions of the popup
// menu. Entries that depend on nothing variable are not touched.
void TPlaybackTreeView::PreparePopupMenu()
{
    const TRef<IPlaylist> selection = GetSelection();
    const int selected = selection ? selection->GetCount() : 0;
    const TRef<IPlaylistItem> focused = GetFocusedItem();
    const TPlaybackControlOptions controlOptions = fPlaybackControl ? fPlaybackControl->GetOptions()
                                                                    : TPlaybackControlOptions();
    IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
    const bool editing = modules && modules->Find<IItemEditingService>(false);
    const bool advertising = modules && modules->Find<IAdvertisingUpdater>(false);
    const bool mixdown = fMixdownModule && UserCan(utMixdown);
    const bool playlistEmpty = !fPlaylist || fPlaylist->GetCount() == 0;
    // A path without an entry is ignored, so entries can be removed from the menu without a change
    // here.
    const auto show = [this](const QString& iPath, bool iVisible) {
        if (QAction* action = MenuAction(iPath))
            action->setVisible(iVisible);
    };

    show(Translated("Automation"), controlOptions.Contains(plcoAllowAutomation));
    if (QAction* automation = MenuAction(Translated("Automation")))
        automation->setChecked(fPlaybackControl && fPlaybackControl->GetAutomation());
    show(Translated("Delete"), bool(focused));
    // Used without a test for null, so these entries must exist under exactly these captions.
    // Copy, Cut and Paste are greyed out and not hidden, unlike most others.
    MenuAction(Translated("Copy"))->setEnabled(bool(focused));
    MenuAction(Translated("Cut"))->setEnabled(bool(focused));
    MenuAction(Translated("Paste"))->setEnabled(fPlaylist && fPlaylist->CanPasteFromClipboard());
    // Each flag is raised if at least one selected item qualifies. One normal and one played item
    // together therefore bring up both Skip and Recycle.
    bool skip = false, recycle = false;
    for (int index = 0; index < selected; ++index) {
        // An item without a row or without metadata counts as normal, and so can be skipped but
        // not recycled.
        const TRef<IPlaylistItemMetadata> metadata = NodeOfItem(selection->GetItem(index).Get())
                                                         ? NodeOfItem(selection->GetItem(index).Get())->Metadata
                                                         : TRef<IPlaylistItemMetadata>();
        const TPlaylistItemState state = metadata ? metadata->GetState() : pisNormal;
        skip |= state == pisNormal || state == pisPlaying;
        recycle |= state == pisPlayed || state == pisSkipped;
    }
    show(Translated("Skip"), skip);
    show(Translated("Recycle"), recycle);
    show(Translated("This Playlist...") + QStringLiteral("/") + Translated("Mixdown..."), mixdown && !playlistEmpty);
    show(Translated("Mixdown selection"), mixdown && selected > 0);
    // Properties is for exactly one item and Mass Edit for two or more, so the two are never
    // visible together.
    show(Translated("Properties"), UserCan(utItemProperties) && selected == 1);
    show(Translated("Mass Edit"), editing && UserCan(utItemProperties) && selected > 1);
    if (QAction* autoAutoMix = MenuAction(Translated("Auto Mix") + QStringLiteral("/") + Translated("Update when playlist changes")))
        autoAutoMix->setChecked(controlOptions.Contains(plcoAutoMix));
    for (int mode = 0; mode < EnumCount<TMixEditorMode>(); ++mode) {
        // Only the answer matters here: a mode is enabled if its items can be found for the
        // present selection. The list itself is discarded.
        TRef<IPlaylist> items;
        if (QAction* action = MenuAction(Translated("Mix Editor") + u'/' + Translated(cMixEditorCaptions[mode])))
            action->setEnabled(TryGetMixEditorItems(TMixEditorMode(mode), items));
    }
    show(Translated("Mix Editor"), bool(OnMixEditorInMode));
    // AddAction records entries but not the submenus holding them, so a submenu has to be found by
    // the title of its menu.
    for (QAction* action : fPopupMenu->actions())
        if (action->menu() && action->menu()->title() == Translated("Mix Editor"))
            action->setVisible(bool(OnMixEditorInMode));

    // Set only when exactly one item is selected, and null otherwise. The item options, the timing
    // and the entries for a single item below all rest on this.
    const TRef<IPlaylistItem> single = selected == 1 ? selection->GetItem(0) : TRef<IPlaylistItem>();
    const TRef<IPlaylistItemMetadata> singleMetadata =
        single && NodeOfItem(single.Get()) ? NodeOfItem(single.Get())->Metadata : TRef<IPlaylistItemMetadata>();
    // The item options are offered only while the item is still to be played or is playing, not
    // once it is played or skipped.
    const bool singlePending = singleMetadata && (singleMetadata->GetState() == pisNormal ||
                                                  singleMetadata->GetState() == pisPlaying);
    for (QAction* action : fPopupMenu->actions()) {
        QMenu* sub = action->menu();
        if (!sub)
            continue;
        // Titles are compared in translated form, as they were when the menu was built. A submenu
        // not named in this chain stays as it is.
        const QString title = sub->title();
        if (title == Translated("Item Options")) {
            action->setVisible(single && singlePending);
            // Every action in these submenus is expected to carry its ordinal as data. A separator
            // added to one would read as 0 and be treated as the first option.
            for (QAction* entry : sub->actions())
                entry->setChecked(single && single->GetOptions().Contains(TPlaylistItemOption(entry->data().toInt())));
        } else if (title == Translated("Timing")) {
            action->setVisible(bool(single));
            // Comparing each entry with the item's timing leaves the matching one checked.
            for (QAction* entry : sub->actions())
                entry->setChecked(single && int(single->GetTiming()) == entry->data().toInt());
        } else if (title == Translated("Options")) {
            action->setVisible(UserCan(utRuntimePlaylistOptions));
            for (QAction* entry : sub->actions())
                entry->setChecked(controlOptions.Contains(TPlaybackControlOption(entry->data().toInt())));
        } else if (title == Translated("GUI Options")) {
            action->setVisible(UserCan(utRuntimePlaylistOptions));
            for (QAction* entry : sub->actions())
                entry->setChecked(fOptions.Contains(TPlaylistGUIOption(entry->data().toInt())));
        } else if (title == Translated("Progress Bar")) {
            action->setVisible(UserCan(utRuntimePlaylistOptions));
            for (QAction* entry : sub->actions())
                entry->setChecked(fProgressBarOptions.Contains(TProgressBarOption(entry->data().toInt())));
        }
    }
    show(Translated("Skip to here"), bool(single));
    show(Translated("Recycle from here"), bool(single));

    // Extra PFL needs the item editors.
    QAction* pfl = MenuAction(Translated("PFL"));
    // Several items may be played together as a container, but a single one must be playable
    // itself. Both cases also need the editing service and the right to edit items.
    pfl->setVisible(editing && (selected > 1 || (focused && focused->IsPlayable())) && UserCan(utItemProperties));
    // Only the visible text changes. The entry is still registered under "PFL", the path from when
    // it was built, so the lookup above keeps working next time.
    pfl->setText(selected < 2 ? Translated("PFL") : Translated("Selection PFL"));
    show(Translated("This Playlist...") + QStringLiteral("/") + Translated("PFL"),
         editing && !playlistEmpty && UserCan(utItemProperties));
    show(Translated("This Playlist...") + QStringLiteral("/") + Translated("Update advertising"), advertising);

    show(Translated("Create Container"), selected > 0);
    // Multi-track containers have no factory entry yet.
    show(Translated("Create Multi-Track Container"), false);
    show(Translated("Create Hook Container"), selected > 0);
    show(Translated("Create Individual Hooks"), selected > 0);
    // Stays false if any link on the way to the cartwall is missing.
    bool cartwall = false;
    if (modules)
        if (const TRef<IPlayoutModule> playout = modules->Find<IPlayoutModule>(false))
            if (const TRef<IPlayoutEngine> engine = playout->GetEngine())
                cartwall = bool(engine->GetCartwallControl());
    show(Translated("Add Hook to Cartwall"), selected > 0 && cartwall);
    // The item must hold an embedded playlist and also be found in this view's own playlist, since
    // unpacking is carried out there.
    show(Translated("Unpack Embedded Playlist"),
         single && Query<IEmbeddedPlaylistPlaylistItem>(single) && fPlaylist && fPlaylist->IndexOf(single.Get()) >= 0);
}

// A right-click on an unselected row selects that row first, so the menu applies to what was
// clicked; on a selected row the selection stays whole. When the menu is opened by key the
// pointer's position means nothing and is ignored. popup returns at once and does not wait for a
// choice.
void TPlaybackTreeView::contextMenuEvent(QContextMenuEvent* iEvent)
{
    if (iEvent->reason() == QContextMenuEvent::Mouse) {
        const int row = RowAt(iEvent->pos().y());
        PPlaylistNodeData node = GetPlaylistNodeData(row);
        if (node && !node->Selected)
            FocusRow(row, Qt::NoModifier);
    }
    fPopupMenu->popup(iEvent->globalPos());
}

// ---- mouse ----

void TPlaybackTreeView::SelectRange(int iFrom, int iTo)
{
    // The two ends may come in either order: an anchor at row 7 and a click on row 3 select 3 to
    // 7.
    const int first = std::min(iFrom, iTo);
    const int last = std::max(iFrom, iTo);
    // Visits all rows and not only the range, which also deselects everything outside it.
    for (int row = 0; row < RowCount(); ++row)
        SetSelected(fRows[size_t(row)].get(), row >= first && row <= last);
}

// The one place where a click or a key becomes a selection. Ctrl toggles the row, no modifier
// makes it the only one, and both move the anchor. In each case the row then gets the focus and is
// scrolled into view. A number without a row does nothing, so callers may pass one.
void TPlaybackTreeView::FocusRow(int iRow, Qt::KeyboardModifiers iModifiers)
{
    PPlaylistNodeData node = GetPlaylistNodeData(iRow);
    if (!node)
        return;
    // The anchor stays where it is, so further Shift clicks stretch or shrink the range around the
    // same row. Shift is tested before Ctrl and wins when both are held. Without an anchor yet,
    // the click is handled as if Shift were not pressed.
    if (iModifiers.testFlag(Qt::ShiftModifier) && fAnchorRow >= 0) {
        SelectRange(fAnchorRow, iRow);
    } else if (iModifiers.testFlag(Qt::ControlModifier)) {
        SetSelected(node, !node->Selected);
        fAnchorRow = iRow;
    } else {
        ClearSelection();
        SetSelected(node, true);
        fAnchorRow = iRow;
    }
    SetFocusedNode(node);
    ScrollToRow(iRow, false);
}

// Carries out a click on one of the icons in a row. The first icon that contains the point wins,
// and a click elsewhere in the row has no effect here, since the selection is dealt with by the
// caller.
void TPlaybackTreeView::ClickAt(const QPoint& iPos)
{
    const int row = RowAt(iPos.y());
    PPlaylistNodeData node = GetPlaylistNodeData(row);
    if (!node || node->NodeType != ntItem || !node->Item)
        return;
    const QRect rect = RowRect(row);
    // The icon rectangles are relative to the row and start behind the ribbon. With a row at x =
    // 0, a ribbon of 6 and its padding of 4, a click at 150 is tested as 140.
    const QPoint local(iPos.x() - rect.left() - GlobalDimension(gdtRibbonWidth) - GlobalDimension(gdtRibbonPadding),
                       iPos.y() - rect.top());
    IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
    const TRef<IItemEditingService> editing =
        modules ? modules->Find<IItemEditingService>(false) : TRef<IItemEditingService>();
    if (fOptions.Contains(plgoIconClickPFL) && node->IconRect.contains(local) && UserCan(utItemProperties) && editing) {
        // Asks the control for the player at this moment, so the editor learns whether the item is
        // playing. An index below 0 means that no player holds it.
        const int player = fPlaybackControl->GetPlayerOfItem(node->Item.Get());
        const TRef<IPlaylistPlayerControl> control =
            player >= 0 ? fPlaybackControl->GetPlayer(player) : TRef<IPlaylistPlayerControl>();
        editing->ToggleExtraPFL(this, control && control->GetState() == psPlaying, node->Item.Get(), fContext);
    } else if (node->LinkIconRect.contains(local)) {
        // The same read, flip and write back as in the menu, here for the link to the neighbouring
        // item.
        TPlaylistItemOptions options = node->Item->GetOptions();
        if (options.Contains(pioLinked))
            options.Exclude(pioLinked);
        else
            options.Include(pioLinked);
        node->Item->SetOptions(options);
    } else if (node->ExpandIconRect.contains(local)) {
        node->Expanded = !node->Expanded;
        // The layout leaves room for content and comment only when the row is expanded, so the row
        // has to be set up again after the switch.
        ReinitNode(node);
        node->Item->InvalidateEx(0x8000000);
    }
}

void TPlaybackTreeView::mousePressEvent(QMouseEvent* iEvent)
{
    // The press position is kept for the release and move handlers, which measure the distance
    // from it and act on the row that was pressed.
    fLastMouseX = int(iEvent->position().x());
    fLastMouseY = int(iEvent->position().y());
    fPressPos = iEvent->position().toPoint();
    setFocus(Qt::MouseFocusReason);
    const int row = RowAt(fPressPos.y());
    // A press beside the rows changes neither focus nor selection and goes to the base class.
    if (row < 0) {
        QAbstractScrollArea::mousePressEvent(iEvent);
        return;
    }
    PPlaylistNodeData node = GetPlaylistNodeData(row);
    // A press on the selection may start a drag of all of it; the selection
    // changes on the release then.
    fPressOnSelection = iEvent->button() == Qt::LeftButton && node->Selected && node->NodeType == ntItem &&
                        iEvent->modifiers() == Qt::NoModifier;
    // Moves the focus but leaves the selection alone, or a drag of several rows would be cut down
    // to one at the press. A right press on a selected row matches neither branch, so the context
    // menu gets the whole selection.
    if (fPressOnSelection)
        SetFocusedNode(node);
    else if (iEvent->button() == Qt::LeftButton || !node->Selected)
        FocusRow(row, iEvent->modifiers());
}

void TPlaybackTreeView::mouseReleaseEvent(QMouseEvent* iEvent)
{
    // Counts as a click when the pointer moved less than 4 pixels, adding both directions: (3, 0)
    // is a click, (2, 2) no longer is.
    if (iEvent->button() == Qt::LeftButton && (iEvent->position().toPoint() - fPressPos).manhattanLength() < 4) {
        // Makes up for what the press put off: there was no drag, so the pressed row becomes the
        // only selected one.
        if (fPressOnSelection)
            FocusRow(RowAt(fPressPos.y()), Qt::NoModifier);
        Guarded(this, [&] { ClickAt(fPressPos); });
    }
    // Cleared after every release, so the flag cannot carry over to the next press.
    fPressOnSelection = false;
    QAbstractScrollArea::mouseReleaseEvent(iEvent);
}

// Opens the item editor, unless the pointer is on the expand, edit or link icon: quick clicks
// there are meant for the icon. The row itself was already focused by the press before.
void TPlaybackTreeView::mouseDoubleClickEvent(QMouseEvent* iEvent)
{
    const int row = RowAt(iEvent->position().toPoint().y());
    PPlaylistNodeData node = GetPlaylistNodeData(row);
    if (node) {
        const QRect rect = RowRect(row);
        const QPoint local(int(iEvent->position().x()) - rect.left() - GlobalDimension(gdtRibbonWidth) -
                               GlobalDimension(gdtRibbonPadding),
                           int(iEvent->position().y()) - rect.top());
        if (node->ExpandIconRect.contains(local) || node->EditIconRect.contains(local) ||
            node->LinkIconRect.contains(local))
            return;
    }
    // The focused row must also be selected, as Ctrl can take a row out of the selection while it
    // keeps the focus.
    if (fFocusedNode && fFocusedNode->Selected && UserCan(utItemProperties) && OnEditItem)
        OnEditItem();
}

// Either starts a drag or picks the cursor shape. A drag begins once the pointer is as far from
// the press as Qt's drag distance, and it is the row pressed that counts, not the one now under
// the pointer.
void TPlaybackTreeView::mouseMoveEvent(QMouseEvent* iEvent)
{
    const QPoint pos = iEvent->position().toPoint();
    if (iEvent->buttons().testFlag(Qt::LeftButton) &&
        (pos - fPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // Only item rows start a drag.
        const PPlaylistNodeData pressed = GetPlaylistNodeData(RowAt(fPressPos.y()));
        if (pressed && pressed->NodeType == ntItem && pressed->Selected) {
            // Cleared first, so that a release after the drag does not reduce the selection to a
            // single row.
            fPressOnSelection = false;
            Guarded(this, [&] { StartDrag(); });
            return;
        }
    }
    const int row = RowAt(pos.y());
    const PPlaylistNodeData node = GetPlaylistNodeData(row);
    bool hand = false;
    if (node && node->NodeType == ntItem) {
        const QRect rect = RowRect(row);
        const QPoint local(pos.x() - rect.left() - GlobalDimension(gdtRibbonWidth) - GlobalDimension(gdtRibbonPadding),
                           pos.y() - rect.top());
        // Uses the same coordinates and icon rectangles as ClickAt, so the two need to be changed
        // together. The playlist icon gets the hand only while its option makes it clickable.
        hand = (fOptions.Contains(plgoIconClickPFL) && node->IconRect.contains(local)) ||
               node->ExpandIconRect.contains(local) || node->EditIconRect.contains(local) ||
               node->LinkIconRect.contains(local);
    }
    viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(iEvent);
}

// ---- keys ----

void TPlaybackTreeView::keyPressEvent(QKeyEvent* iEvent)
{
    // Covers all keys, so an error from an automation command or the editor is shown to the user.
    // A return inside leaves only the lambda, but nothing follows it.
    Guarded(this, [&] {
        const int row = RowOf(fFocusedNode);
        // An estimate that takes a row as 48 pixels high, since real rows differ: 480 free pixels
        // give a page of 10. At least 1, so the page keys still move in a very low view.
        const int page = std::max(1, (viewport()->height() - HeaderHeight()) / 48);
        switch (iEvent->key()) {
            case Qt::Key_Space:
                // With the option off, the key goes on to the base class through the break.
                if (fOptions.Contains(plgoSpacebarAutomationNext)) {
                    fPlaybackControl->AutomationNext();
                    return;
                }
                break;
            case Qt::Key_Escape:
                // Stop takes precedence when both options are set. Escape ends here even if
                // neither is, and the base class does not see it.
                if (fOptions.Contains(plgoEscapeAutomationStop))
                    fPlaybackControl->AutomationStop();
                else if (fOptions.Contains(plgoEscapeAutomationBreak))
                    fPlaybackControl->AutomationBreak();
                return;
            case Qt::Key_Up:
                // Without a focused row the number is -1, which the lower bound turns into the
                // first row.
                FocusRow(std::max(0, row - 1), iEvent->modifiers());
                return;
            case Qt::Key_Down:
                // Starts at the first row when none has the focus. The modifiers are passed on, so
                // Shift with an arrow extends the selection from the anchor.
                FocusRow(row < 0 ? 0 : std::min(RowCount() - 1, row + 1), iEvent->modifiers());
                return;
            case Qt::Key_PageUp:
                FocusRow(std::max(0, row - page), iEvent->modifiers());
                return;
            case Qt::Key_PageDown:
                // In an empty list the upper bound is -1; FocusRow finds no row for it and does
                // nothing.
                FocusRow(std::min(RowCount() - 1, std::max(0, row + page)), iEvent->modifiers());
                return;
            case Qt::Key_Home:
                FocusRow(0, iEvent->modifiers());
                return;
            case Qt::Key_End:
                FocusRow(RowCount() - 1, iEvent->modifiers());
                return;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // The same conditions as for a double-click, so both ways into the editor behave
                // alike.
                if (fFocusedNode && fFocusedNode->Selected && UserCan(utItemProperties) && OnEditItem)
                    OnEditItem();
                return;
            default:
                break;
        }
        // Reached only by keys that left the switch through a break.
        QAbstractScrollArea::keyPressEvent(iEvent);
    });
}

// The text colour of selected rows depends on whether the view has the focus, so gaining it calls
// for a repaint.
void TPlaybackTreeView::focusInEvent(QFocusEvent* iEvent)
{
    QAbstractScrollArea::focusInEvent(iEvent);
    viewport()->update();
}

// The counterpart: selected rows go back to their own font colours once the focus is lost.
void TPlaybackTreeView::focusOutEvent(QFocusEvent* iEvent)
{
    QAbstractScrollArea::focusOutEvent(iEvent);
    viewport()->update();
}
