#pragma once

// The embedded playlist editor of the database windows (a list of items
// edited in place, as the item editor's container pages and the database
// configuration show it): TPlaylistEditorForm is made by the module of the
// playlist windows, found in the instance's module list
// (IModuleList::Find<IPlaylistEditorService>); without it the pages that
// embed an editor show none.

#include "Classes/Objects/Module.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QWidget>

class IInstanceData;
class IPlaylist;

class TPlaylistEditorForm : public QWidget
{
public:
    using QWidget::QWidget;

    // Shows and edits iList in place (held by the editor); null shows nothing.
    virtual void SetList(IPlaylist* iList) = 0;
    // The edited list; null when none is shown.
    virtual IPlaylist* List() const = 0;
};

class IPlaylistEditorService : public virtual IModule
{
    KV_INTERFACE_ID("{C6E2A91F-4B37-4D58-9E0A-2F71B8D5C364}")
public:
    // A new editor owned by iOwner; iName names its column layout's section.
    virtual TPlaylistEditorForm* CreatePlaylistEditor(QWidget* iOwner, const QString& iName, IInterface* iContext,
                                                      IInstanceData* iInstance) = 0;

protected:
    ~IPlaylistEditorService() override = default;
};
