/*
 * Converts the item list's clipboard data to and from persistent objects and reads it back from
 * raw bytes. Writing nests the navigation state under "State" and the IDs under "Items". Reading
 * takes the reverse path: ParseItemListClipboard checks the size, parses the JSON and passes the
 * root object to TClipboardData, which hands "State" on to TNavigationState. Unknown or missing
 * members fall back to defaults, while a document without a root object is refused.
 */
#include "DB/GUI/DBItemListClipboard.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Translations are looked up under this context name, so changing it would lose the existing ones.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBItemTreeView", iText);
}

TRef<IPersistentArray> IDArray(const QStringList& iIDs)
{
    const TRef<IPersistentArray> array = CreatePersistentArray();
    for (const QString& id : iIDs)
        array->Add(CreatePersistentString(id));
    return array;
}

} // namespace

TRef<IPersistentObject> TNavigationState::ToPersistentObject() const
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetString(QStringLiteral("Type"), TEnum<TDisplayType>::ToKey(DisplayType));
    // The member names must match those in FromPersistentObject. For dtAttributeRange the object
    // holds "Type", "Attribute" and "AttributePrefix". A new display type that has data of its own
    // needs a case here, or its data is dropped.
    switch (DisplayType) {
    case dtFolder:
        object->SetString(QStringLiteral("Folder"), Folder);
        break;
    case dtArtist:
        object->SetString(QStringLiteral("Artist"), Artist);
        break;
    case dtAttribute:
        object->SetString(QStringLiteral("Attribute"), Attribute);
        break;
    case dtAttributeValue:
        object->SetString(QStringLiteral("Attribute"), Attribute);
        object->SetString(QStringLiteral("AttributeValue"), AttributeValue);
        break;
    case dtAttributeRange:
        object->SetString(QStringLiteral("Attribute"), Attribute);
        object->SetString(QStringLiteral("AttributePrefix"), AttributePrefix);
        break;
    case dtStorage:
        object->SetString(QStringLiteral("Storage"), Storage);
        break;
    case dtItemType:
        object->SetString(QStringLiteral("ItemType"), TEnum<TPlaylistItemType>::ToKey(ItemType));
        break;
    // Types such as dtUnsorted and dtEverything are fully described by "Type".
    default:
        break;
    }
    return object;
}

TNavigationState TNavigationState::FromPersistentObject(const IPersistentObject* iObject)
{
    TNavigationState state;
    // No object gives the default state here, whereas TClipboardData raises.
    if (!iObject)
        return state;
    state.DisplayType = TEnum<TDisplayType>::FromKeyDef(iObject->FindString(QStringLiteral("Type"), {}), dtNone);
    // All members are read whatever the type is, so a document from elsewhere may fill some that
    // its type does not use; DisplayType decides which ones count.
    state.Folder = iObject->FindString(QStringLiteral("Folder"), {});
    state.Artist = iObject->FindString(QStringLiteral("Artist"), {});
    state.Attribute = iObject->FindString(QStringLiteral("Attribute"), {});
    state.AttributeValue = iObject->FindString(QStringLiteral("AttributeValue"), {});
    state.AttributePrefix = iObject->FindString(QStringLiteral("AttributePrefix"), {});
    state.Storage = iObject->FindString(QStringLiteral("Storage"), {});
    state.ItemType =
        TEnum<TPlaylistItemType>::FromKeyDef(iObject->FindString(QStringLiteral("ItemType"), {}), pitUnknown);
    return state;
}

TRef<IPersistentObject> TClipboardData::ToPersistentObject() const
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetString(QStringLiteral("Operation"), TEnum<TClipboardOperation>::ToKey(Operation));
    object->SetValue(QStringLiteral("State"), State.ToPersistentObject());
    object->SetValue(QStringLiteral("Items"), IDArray(Items));
    return object;
}

TClipboardData TClipboardData::FromPersistentObject(const IPersistentObject* iObject)
{
    if (!iObject)
        throw EMessage(Tr("Invalid clipboard data"));
    TClipboardData data;
    // An unknown key is treated like a missing one, so a damaged value does not turn into a cut.
    data.Operation =
        TEnum<TClipboardOperation>::FromKeyDef(iObject->FindString(QStringLiteral("Operation"), {}), coCopy);
    TRef<IPersistentObject> state;
    if (iObject->FindObject(QStringLiteral("State"), state))
        data.State = TNavigationState::FromPersistentObject(state.Get());
    TRef<IPersistentArray> items;
    if (iObject->FindArray(QStringLiteral("Items"), items) && items) {
        // The limit applies to the positions read, not the items kept: of 100001 entries the last
        // is ignored, and if 10 of the others are no text, 99990 remain. Order and duplicates are
        // kept.
        const int count = std::min(items->GetCount(), cMaxItemListClipboardItems);
        for (int index = 0; index < count; ++index) {
            const TRef<IPersistentStorage> item = items->GetItem(index);
            if (item && item->GetType() == ptString)
                data.Items.append(item->AsString()->GetValue());
        }
    }
    return data;
}

bool ParseItemListClipboard(const QByteArray& iBytes, TClipboardData& oData)
{
    // Tested before decoding, so an oversized document costs no parsing. Exactly 16777216 bytes
    // are still accepted.
    if (iBytes.isEmpty() || iBytes.size() > cMaxItemListClipboardBytes)
        return false;
    try {
        const TRef<IPersistentStorage> document = JSONToPersistentStorage(QString::fromUtf8(iBytes));
        const TRef<IPersistentObject> object = document ? document->AsObject() : TRef<IPersistentObject>();
        if (!object)
            return false;
        // Assigned after the conversion has succeeded, so oData keeps its former content whenever
        // the result is false.
        oData = TClipboardData::FromPersistentObject(object.Get());
        return true;
    } catch (const Exception&) {
        return false;
    }
}
