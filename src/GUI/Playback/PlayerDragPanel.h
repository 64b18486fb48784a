#pragma once

// TPlayerDragPanel: the drag source of a player panel. A drag out of the
// panel carries a new playlist holding a copy of the player's loaded item, read
// under the player's read lock when the data is asked for; the panel
// offers nothing while the player is empty.
//
// GUI thread only (the drag loop asks from there).

#include "Foundation/Interface.h"
#include "GUI/Tools/ListDragDrop.h"

class IInstanceData;
class IPlayerControl;
class QObject;

class TPlayerDragPanel final : public ISerializableListDragSource
{
public:
    // iControl: the panel that registers as the drag's source control.
    TPlayerDragPanel(QObject* iControl, IPlayerControl* iPlayerControl, IInstanceData* iInstance);

    // True for the playlist type while an item is loaded.
    bool HasDragData(const QUuid& iGUID) const override;
    // A new playlist from the factory holding a copy of the loaded item; Exception
    // "Invalid data type" for any other list kind.
    TRef<ISerializableList> GetDragData(const QUuid& iGUID) override;
    // Never part of a list: -1.
    int GetDragDataLevel(const ISerializableList* iParent) const override;
    const QByteArray& Token() const { return fRegistration.Token(); }

private:
    TRef<IPlayerControl> fPlayerControl;
    IInstanceData* const fInstance;
    TDragSourceRegistration fRegistration;
};
