#pragma once

// The item editors' module: provides the item properties dialog's cue
// editor page, opens the dialog for the playlist windows
// (IItemEditingService) and gives the cart tiles the extra PFL routines.
// Hidden; the program registers it after the playout's forms.

#include "Classes/Objects/Module.h"
#include "GUI/ItemEditingIntf.h"

class TItemEditingModule : public TModule, public virtual IItemEditingService
{
    KV_CLASS(TItemEditingModule, TModule)

public:
    explicit TItemEditingModule(IInstanceData* iInstance);

    void StartExtraPFL(QWidget* iOwner, bool iEndMonitor, IPlaylistItem* iItem, IInterface* iContext) override;
    void StopExtraPFL(IPlaylistItem* iItem) override;
    void ToggleExtraPFL(QWidget* iOwner, bool iEndMonitor, IPlaylistItem* iItem, IInterface* iContext) override;
    bool MassEdit(QWidget* iOwner, IPlaylist* iItems) override;
    bool EditItem(QWidget* iOwner, IPlaylistItem* iItem, IInterface* iContext, bool iReadOnly) override;
    bool EditItemStepping(QWidget* iOwner, IPlaylistItem* iItem, IInterface* iContext, bool iReadOnly,
                          const TEditItemStep& iStep) override;
    QWidget* EmbedItemEditor(QWidget* iParent, IPlaylistItem* iItem, IInterface* iContext) override;
    void CloseItemEditors() override;

    void InitializeClasses() override;
    void Initialize() override;
    void Finalize() override;

protected:
    ~TItemEditingModule() override;
};
