#pragma once

// What the playlist windows use of the item editors: the extra PFL window of
// an item, the properties dialog of one and the mass edit of several. Offered by the module of the item
// editors, found in the instance's module list
// (IModuleList::Find<IItemEditingService>); without it the menu entries and
// commands that need it are hidden or ignored.

#include "Classes/Objects/Module.h"
#include "Foundation/Interface.h"

#include <functional>

class IInstanceData;
class IPlaylist;
class IPlaylistItem;
class QWidget;

class IItemEditingService : public virtual IModule
{
    KV_INTERFACE_ID("{A3F61D05-7E2B-4C98-8D41-0B95E7C2F6A3}")
public:
    // The extra PFL window of iItem; iEndMonitor when the item plays on air.
    virtual void StartExtraPFL(QWidget* iOwner, bool iEndMonitor, IPlaylistItem* iItem, IInterface* iContext) = 0;
    virtual void StopExtraPFL(IPlaylistItem* iItem) = 0;
    virtual void ToggleExtraPFL(QWidget* iOwner, bool iEndMonitor, IPlaylistItem* iItem, IInterface* iContext) = 0;
    // The modal mass edit of iItems, edited in place; true after OK.
    virtual bool MassEdit(QWidget* iOwner, IPlaylist* iItems) = 0;
    // The modal properties dialog of iItem; true after OK (the item then
    // holds the edits).
    virtual bool EditItem(QWidget* iOwner, IPlaylistItem* iItem, IInterface* iContext, bool iReadOnly) = 0;
    // After Previous (iForward false) or Next saved iSaved: the item to
    // show then; null keeps the dialog on iSaved.
    using TEditItemStep = std::function<TRef<IPlaylistItem>(IPlaylistItem* iSaved, bool iForward)>;
    // EditItem with Previous and Next, which iStep leads through a list.
    virtual bool EditItemStepping(QWidget* iOwner, IPlaylistItem* iItem, IInterface* iContext, bool iReadOnly,
                                  const TEditItemStep& iStep) = 0;
    // The properties editor of iItem as a borderless child of iParent, which
    // lays it out; it frees itself when closed (OK, Cancel, Escape). Its save
    // writes the edits to the item's file: the sidecar, or the file's tag
    // for a user who may tag but not write sidecars. Null when no editor can
    // be made (the File Tagger then shows the item's title only).
    virtual QWidget* EmbedItemEditor(QWidget* /*iParent*/, IPlaylistItem* /*iItem*/, IInterface* /*iContext*/)
    {
        return nullptr;
    }
    // Closes every open properties window, embedded or not.
    virtual void CloseItemEditors() {}

protected:
    ~IItemEditingService() override = default;
};
