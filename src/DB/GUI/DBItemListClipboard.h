#pragma once

// The library item list's own clipboard and drag document: the operation,
// what the source list showed and the item IDs, as indented JSON under the
// format "KestrovaDB_LibraryTreeView_<database ID>".

#include "DB/GUI/DBMainTypes.h"
#include "Foundation/Interface.h"
#include "Foundation/PlaylistItemTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class IPersistentObject;

inline constexpr qsizetype cMaxItemListClipboardBytes = 16 * 1024 * 1024;
inline constexpr int cMaxItemListClipboardItems = 100000;

// What the list shows.
struct TNavigationState
{
    TDisplayType DisplayType = dtNone;
    QString Folder;
    QString Artist;
    QString Attribute;
    QString AttributeValue;
    QString AttributePrefix;
    QString Storage;
    TPlaylistItemType ItemType = pitUnknown;

    // "Type" and only the members the display type uses.
    TRef<IPersistentObject> ToPersistentObject() const;
    // Missing members empty, an unknown type dtNone, an unknown item type pitUnknown.
    static TNavigationState FromPersistentObject(const IPersistentObject* iObject);
};

// The list's own clipboard document.
struct TClipboardData
{
    TClipboardOperation Operation = coCopy;
    TNavigationState State;
    QStringList Items;

    TRef<IPersistentObject> ToPersistentObject() const;
    // Raises on a document that is no object; "Operation" defaults to
    // copy, items that are no text are left out (at most
    // cMaxItemListClipboardItems are read).
    static TClipboardData FromPersistentObject(const IPersistentObject* iObject);
};

// The document as another process may have put it on the clipboard or in
// a drop: false when it is empty, larger than cMaxItemListClipboardBytes,
// no JSON or no object.
bool ParseItemListClipboard(const QByteArray& iBytes, TClipboardData& oData);

