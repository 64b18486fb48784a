/*
 * Connects the item editing windows with the rest of the program. On start the module installs
 * global hooks for extra PFL, for running and embedding the mix editor and for the main window's
 * entry; Finalize replaces them with empty ones before it releases the shared mix editor. The
 * service methods open an editor for an item or a list, either modal with the outcome as a bool or
 * embedded in a given parent. An embedded editor saves through SaveEmbeddedEditsToFile, which
 * writes to the audio file or its sidecar.
 */
#include "Playout/Forms/ItemEditing/ItemEditingModule.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ExtraPFL.h"
#include "GUI/ItemEditing/CueEditorEditPlaylistItemPageForm.h"
#include "GUI/ItemEditing/MassEditItemForm.h"
#include "Playout/Forms/ItemEditing/ItemEditorPageClasses.h"
#include "GUI/MainWindow/MainForm.h"
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"
#include "GUI/ScreenObjects/MixEditorToolWindow.h"
#include "Playout/Forms/ItemEditing/ContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/MixEditorForm.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DatabaseIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

KV_DEFINE_CLASS(TItemEditingModule, [](TClassInfoBuilder<TItemEditingModule>& b) {
    b.Implements<IItemEditingService>();
    b.Attribute(ClassIDAttribute(QStringLiteral("ItemEditing")));
    b.Attribute(HiddenModuleAttribute());
    b.Attribute(ProvidesFormAttribute(ClassOf<TCueEditorEditPlaylistItemPageForm>(), 0));
    // A class added to ItemEditorPageClasses is announced here without further change; the cue
    // editor page is named separately above.
    for (const TClass pageClass : ItemEditorPageClasses())
        b.Attribute(ProvidesFormAttribute(pageClass, 0));
})

namespace {

// The mix editor window in its embedded mode, as the mix editor screen
// object shows it: a plain child of the object's panel without OK and
// Cancel, deleted with the object.
class TEmbeddedMixEditor final : public IEmbeddedMixEditor
{
public:
    TEmbeddedMixEditor(QWidget* iParent, IInterface* iContext, IInstanceData* iInstance)
        : fForm(new TMixEditorForm(iParent, iContext, iInstance))
    {
        // Replaces the form's window flags with those of a plain child widget, so it appears
        // inside the parent and not as a window of its own.
        fForm->setWindowFlags(Qt::Widget);
        fForm->SetEmbeddedMode(true);
    }
    // The parent panel may have deleted the form already. The guarded pointer is then null, and
    // deleting null does nothing.
    ~TEmbeddedMixEditor() override { delete fForm.data(); }

    QWidget* Widget() override { return fForm; }
    void SetPlaylist(IPlaylist* iPlaylist) override
    {
        // Tested for the same reason: this wrapper can outlive the form, and calls then have no
        // effect.
        if (fForm)
            fForm->SetPlaylist(iPlaylist);
    }
    void ZoomToFirstMixPoint() override
    {
        if (fForm)
            fForm->ZoomToFirstMixPoint();
    }

private:
    QPointer<TMixEditorForm> fForm;
};

// The save of an embedded editor: the edits go to the file itself, the
// sidecar where the user may write one (every local file takes it), else
// the file's tag. A failed write keeps the editor open on the edits.
void SaveEmbeddedEditsToFile(TEditPlaylistItemForm* iEditor, bool& ioCanClose)
{
    // An export is used only if the editor both shows and enables its action, so saving follows
    // the same conditions as the user's own choice.
    const auto offered = [](const QAction* iAction) { return iAction->isVisible() && iAction->isEnabled(); };
    try {
        // At most one target is written. The tag export is considered only when the sidecar export
        // is not offered, and not as a second attempt after a failed sidecar write.
        if (offered(iEditor->ExportToKMDAction()))
            iEditor->ExportToKMD();
        else if (offered(iEditor->ExportToFileTagAction()))
            iEditor->ExportToFileTag();
    } catch (const Exception& error) {
        // Changed only on failure; after a successful write the caller's value stands.
        ioCanClose = false;
        if (iEditor->ShowError)
            iEditor->ShowError(error.Message());
    }
}

} // namespace

TItemEditingModule::TItemEditingModule(IInstanceData* iInstance) : TModule(iInstance) {}

// Before any module's Initialize: the core GUI module offers the mix editor
// screen object only once an editor can be embedded.
void TItemEditingModule::InitializeClasses()
{
    TModule::InitializeClasses();
    SetEmbeddedMixEditorMaker([](QWidget* iParent, IInterface* iContext, IInstanceData* iInstance) {
        // The caller owns the returned wrapper, and destroying it deletes the form as well.
        return std::unique_ptr<IEmbeddedMixEditor>(std::make_unique<TEmbeddedMixEditor>(iParent, iContext, iInstance));
    });
}

TItemEditingModule::~TItemEditingModule() = default;

void TItemEditingModule::Initialize()
{
    TModule::Initialize();
    // These adapters reorder the arguments for the static functions of the form. They capture
    // nothing and use the instance handed in by the caller, so they do not depend on this module
    // object.
    SetExtraPFLRoutines(TExtraPFLRoutines{
        [](QWidget* iOwner, IInstanceData* iInstance, bool iEndMon, IPlaylistItem* iItem, IInterface* iContext) {
            TEditPlaylistItemForm::StartExtraPFL(iOwner, iInstance, iContext, iItem, iEndMon);
        },
        [](IPlaylistItem* iItem) { TEditPlaylistItemForm::StopExtraPFL(iItem); },
        [](QWidget* iOwner, IInstanceData* iInstance, bool iEndMon, IPlaylistItem* iItem, IInterface* iContext) {
            TEditPlaylistItemForm::ToggleExtraPFL(iOwner, iInstance, iContext, iItem, iEndMon);
        }});
    // Errors from the mix editor end in a warning box here, so callers of the runner do not have
    // to handle a Kestrova exception.
    SetMixEditorRunner([](QWidget* iOwner, IInstanceData* iInstance, IPlaylist* iItems, bool iMarkCustomized) {
        try {
            RunMixEditor(iOwner, iInstance, iItems, iMarkCustomized);
        } catch (const Exception& error) {
            QMessageBox::warning(iOwner, QCoreApplication::translate("Kestrova", "Mix Editor"), error.Message());
        }
    });
    // The playout window's toolbar entry and its playlist views' entries.
    RegisterMainFormWindow(mfwMixEditor, [](TMainForm& iForm) {
        TPlaybackTreeView* view = iForm.LastFocusedTreeView();
        TRef<IPlaylist> items;
        // Nothing opens when no tree view had the focus or when the view has no items for the
        // requested mode.
        if (!view || !view->TryGetMixEditorItems(iForm.MixEditorRequestMode(), items))
            return;
        RunMixEditor(&iForm, iForm.Instance(), items.Get(), false);
    });
}

void TItemEditingModule::Finalize()
{
    // The hooks are emptied first, so that none of them can open another mix editor once the
    // shared one is released. The base class is finalized last.
    SetExtraPFLRoutines(TExtraPFLRoutines());
    SetMixEditorRunner(TMixEditorRunner());
    SetEmbeddedMixEditorMaker(TEmbeddedMixEditorMaker());
    RegisterMainFormWindow(mfwMixEditor, TMainFormWindowOpener());
    ReleaseSharedMixEditor();
    TModule::Finalize();
}

// Leads to the same static function as the hook set in Initialize, but with the module's own
// instance.
void TItemEditingModule::StartExtraPFL(QWidget* iOwner, bool iEndMonitor, IPlaylistItem* iItem, IInterface* iContext)
{
    TEditPlaylistItemForm::StartExtraPFL(iOwner, Instance(), iContext, iItem, iEndMonitor);
}

void TItemEditingModule::StopExtraPFL(IPlaylistItem* iItem) { TEditPlaylistItemForm::StopExtraPFL(iItem); }

void TItemEditingModule::ToggleExtraPFL(QWidget* iOwner, bool iEndMonitor, IPlaylistItem* iItem,
                                        IInterface* iContext)
{
    TEditPlaylistItemForm::ToggleExtraPFL(iOwner, Instance(), iContext, iItem, iEndMonitor);
}

bool TItemEditingModule::MassEdit(QWidget* iOwner, IPlaylist* iItems)
{
    if (!iItems)
        return false;
    // Items from a database may be re-read from and saved to it.
    IDatabaseList* databases = Instance() ? Instance()->GetDatabases() : nullptr;
    // False for a missing instance, a missing list and an empty list alike; one database is enough
    // to make it true.
    const bool withDatabases = databases && databases->GetCount() > 0;
    TMassEditItemForm dialog(iOwner, Instance(), iItems, withDatabases, nullptr);
    return dialog.exec() == QDialog::Accepted;
}

// Blocks until the dialog closes and returns true only if it was accepted. A null item gives false
// without opening anything.
bool TItemEditingModule::EditItem(QWidget* iOwner, IPlaylistItem* iItem, IInterface* iContext, bool iReadOnly)
{
    if (!iItem)
        return false;
    QPointer<TEditPlaylistItemForm> dialog =
        new TEditPlaylistItemForm(iOwner, Instance(), iContext, iItem, omDefault, false, iReadOnly, false);
    dialog->setModal(true);
    return dialog->exec() == QDialog::Accepted;
}

bool TItemEditingModule::EditItemStepping(QWidget* iOwner, IPlaylistItem* iItem, IInterface* iContext, bool iReadOnly,
                                          const TEditItemStep& iStep)
{
    if (!iItem)
        return false;
    QPointer<TEditPlaylistItemForm> dialog =
        new TEditPlaylistItemForm(iOwner, Instance(), iContext, iItem, omDefault, false, iReadOnly, true);
    // Takes a copy of iStep, because the handlers are stored in the dialog while iStep itself is
    // just a reference to the caller's object.
    const auto step = [iStep](TEditPlaylistItemForm* iSender, bool iForward) {
        if (!iStep)
            return;
        // Each step starts from the item the dialog holds at that moment, so repeated steps move
        // on through the list. A null result means there is nothing further, and the dialog stays
        // where it is.
        if (const TRef<IPlaylistItem> next = iStep(iSender->Item(), iForward))
            iSender->LoadItem(next.Get());
    };
    // Both directions share one lambda; false asks for the previous item and true for the next.
    dialog->OnLoadPrevious = [step](TEditPlaylistItemForm* iSender) { step(iSender, false); };
    dialog->OnLoadNext = [step](TEditPlaylistItemForm* iSender) { step(iSender, true); };
    dialog->setModal(true);
    return dialog->exec() == QDialog::Accepted;
}

// Returns an editor that is a child of iParent and is deleted with it. It is not run as a dialog,
// so there is no result; edits leave it through OnSave. A null parent or item gives nullptr.
QWidget* TItemEditingModule::EmbedItemEditor(QWidget* iParent, IPlaylistItem* iItem, IInterface* iContext)
{
    if (!iParent || !iItem)
        return nullptr;
    auto* editor = new TEditPlaylistItemForm(iParent, Instance(), iContext, iItem, omDefault, false, false, false);
    editor->SetEmbedded();
    editor->setModal(false);
    editor->OnSave = SaveEmbeddedEditsToFile;
    return editor;
}

// Works on the form's shared list of open dialogs, so it is not limited to those this object
// opened.
void TItemEditingModule::CloseItemEditors()
{
    // A copy: every close takes the dialog out of the list.
    const QList<TEditPlaylistItemForm*> open = TEditPlaylistItemForm::OpenDialogs();
    for (TEditPlaylistItemForm* dialog : open)
        dialog->CloseNow();
}
