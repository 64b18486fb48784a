/*
 * Fills a dialog page with a graphical cue editor and relays the page's calls to it. Item, source
 * control, file release and typed characters go down to the editor, each after the inherited step.
 * One path leads back up: when playback needs a source control, the editor's callback runs
 * HandleGetPFLSourceControl.
 */
#include "GUI/ItemEditing/CueEditorEditPlaylistItemPageForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ItemEditing/GraphicalCueEditorForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/SourceControlIntf.h"

#include <QVBoxLayout>

KV_DEFINE_CLASS(TCueEditorEditPlaylistItemPageForm, [](TClassInfoBuilder<TCueEditorEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CueEditor")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Cue Editor")));
    b.Attribute(ClassPriorityAttribute(10));
})

TCueEditorEditPlaylistItemPageForm::TCueEditorEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fCueEditor = new TGraphicalCueEditorForm(this, Context(), Instance());
    // Makes the editor an embedded child instead of a window of its own. Changing window flags
    // hides a widget in Qt, hence the show() below.
    fCueEditor->setWindowFlags(Qt::Widget);
    fCueEditor->OnGetPFLSourceControl = [this] { return HandleGetPFLSourceControl(); };
    layout->addWidget(fCueEditor);
    fCueEditor->show();
}

TCueEditorEditPlaylistItemPageForm::~TCueEditorEditPlaylistItemPageForm() = default;

bool TCueEditorEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return iItemInfo.Item && iItemInfo.Item->IsCueable();
}

void TCueEditorEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    fCueEditor->SetItem(Item());
}

void TCueEditorEditPlaylistItemPageForm::DoReleaseItem()
{
    TBaseEditPlaylistItemPageForm::DoReleaseItem();
    // The editor keeps its own reference to the item, so clearing the page's fields alone would
    // leave the item held.
    fCueEditor->SetItem(nullptr);
}

void TCueEditorEditPlaylistItemPageForm::SetSourceControl(ISourceControl* iValue)
{
    TBaseEditPlaylistItemPageForm::SetSourceControl(iValue);
    fCueEditor->SetSourceControl(iValue);
}

void TCueEditorEditPlaylistItemPageForm::ReleaseFile()
{
    TBaseEditPlaylistItemPageForm::ReleaseFile();
    fCueEditor->ReleaseFile();
}

void TCueEditorEditPlaylistItemPageForm::KeyPressReceived(QChar iKey)
{
    TBaseEditPlaylistItemPageForm::KeyPressReceived(iKey);
    fCueEditor->KeyPressed(iKey);
}

TRef<ISourceControl> TCueEditorEditPlaylistItemPageForm::HandleGetPFLSourceControl()
{
    // A control that is already attached is reused, and the dialog is asked only when there is
    // none.
    if (!SourceControl()) {
        if (!HasWantSourceControl())
            throw EMessage(QStringLiteral("WantSourceControl not set"));
        // The dialog attaches its player to every page (SetSourceControl).
        WantSourceControl();
    }
    // Read again because the request returns nothing: the dialog answers by calling
    // SetSourceControl, which fills the field and also passes the control to the editor before
    // this returns. If the dialog attached none, the result is a null reference.
    return TRef<ISourceControl>(SourceControl());
}
