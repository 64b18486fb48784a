/*
 * Shows the attributes of the item being edited in an embedded editor and writes them back to that
 * item. DoLoadItem builds the editor and fills it from the item, and DoSaveItem assigns the
 * editor's values back, so a save before the first load has no editor to read and leaves the
 * attributes alone.
 */
#include "Playout/Forms/ItemEditing/AttributesEditPlaylistItemPageForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/EditAttributesForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QVBoxLayout>

KV_DEFINE_CLASS(TAttributesEditPlaylistItemPageForm, [](TClassInfoBuilder<TAttributesEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Attributes")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Attributes")));
    // Puts the page behind those of priority 1, because the dialog sorts its tabs by ascending
    // priority.
    b.Attribute(ClassPriorityAttribute(2));
})

TAttributesEditPlaylistItemPageForm::TAttributesEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TAttributesEditPlaylistItemPageForm::~TAttributesEditPlaylistItemPageForm() = default;

bool TAttributesEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return iItemInfo.Item != nullptr;
}

void TAttributesEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    // The standard attributes may have changed since the last item.
    delete fEditor;
    // Deleting the old editor also took it out of the layout, so the new one is again the only
    // widget there.
    fEditor = new TEditAttributesForm(this, true, Instance() ? Instance()->GetStandardAttributes() : nullptr,
                                      Context(), Instance());
    fEditor->SetEmbedded(true);
    layout()->addWidget(fEditor);
    fEditor->show();
    // Without an item the editor is still built, but stays unfilled.
    if (IPlaylistItem* item = Item()) {
        fEditor->SetItem(item);
        fEditor->SetValues(item->GetAttributes().Get());
    }
}

void TAttributesEditPlaylistItemPageForm::DoSaveItem()
{
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    if (IPlaylistItem* item = Item(); item && fEditor)
        item->GetAttributes()->Assign(fEditor->GetValues().Get());
}
