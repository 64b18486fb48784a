/*
 * Carries a failure text from construction to the item's title: the constructor only stores it,
 * and SetDefaults later writes it over the inherited title together with the error type and the
 * error option.
 */
#include "Playlist/Items/ErrorPlaylistItem.h"

#include "Classes/Objects/InstanceObject.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>

KV_DEFINE_CLASS(TErrorPlaylistItem, [](TClassInfoBuilder<TErrorPlaylistItem>& b) {
    b.Implements<IErrorPlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Error")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Error")));
})

TErrorPlaylistItem::TErrorPlaylistItem(IInstanceData* iInstance)
    : TPlaylistItem(iInstance)
{
}

TErrorPlaylistItem::TErrorPlaylistItem(IInstanceData* iInstance, QString iMessage)
    : TPlaylistItem(iInstance)
    , fMessage(std::move(iMessage))
{
}

TRef<IPlaylistItem> TErrorPlaylistItem::CreateWithMessage(IInstanceData* iInstance, const QString& iMessage)
{
    return MakeInstanceObject<TErrorPlaylistItem>(iInstance, iMessage);
}

TPlaylistItemCapabilities TErrorPlaylistItem::GetCapabilities() const
{
    TPlaylistItemCapabilities result = TPlaylistItem::GetCapabilities();
    result.Include(picEditDuration);
    return result;
}

void TErrorPlaylistItem::SetDefaults()
{
    // The inherited defaults come first so that the values below have the last word. Without a
    // message the inherited title stays; an empty message still replaces it.
    TPlaylistItem::SetDefaults();
    if (fMessage)
        fTitle = *fMessage;
    fArtist = QCoreApplication::translate("Kestrova", "ERROR");
    fItemType = pitError;
    fOptions.Include(pioErrorCheckError);
}
