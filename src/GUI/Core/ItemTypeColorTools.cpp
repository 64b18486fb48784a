/*
 * Lets views that colour their rows fetch the item-type colours and recognise the message after
 * which to fetch them again; both functions accept a null module.
 */
#include "GUI/Core/ItemTypeColorTools.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Objects/ObservableIntf.h"

TPlaylistItemTypeColorArray ItemTypeColorsOf(ICoreGUIModule* iModule)
{
    TPlaylistItemTypeColorArray colors{};
    if (iModule)
        colors = iModule->GetItemTypeColors();
    else
        colors.fill(clNone);
    return colors;
}

bool IsItemTypeColorChange(const TMessageRec& iMessage, ICoreGUIModule* iModule)
{
    if (iMessage.MessageType != MSG_CHANGE || !iModule)
        return false;
    const TRef<IObservable> observable = Query<IObservable>(iModule);
    // The first data value is a bit mask: 6 (4 + 2) counts, 4 does not.
    return observable && iMessage.Sender == observable->GetObjectID() && (iMessage.Data.value(0).toUInt() & 2) != 0;
}
