/*
 * Registers the fake list with the class system, writes it as XML or fails on request, and
 * supplies the constructor table through which a factory hands it out as an item's action list.
 */
#include "Playlist/Fakes/FakeActionList.h"

#include "Classes/Objects/InstanceObject.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SXMLDocument.h"
#include "Playlist/Items/PlaylistItemClasses.h"

KV_DEFINE_CLASS(TFakeActionList, [](TClassInfoBuilder<TFakeActionList>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("FakeActionList")));
    b.Attribute(PersistencyUseClassNameAttribute(true));
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
    b.Field("fName", &TFakeActionList::fName, PersistentStringAttribute(QStringLiteral("Name"), QString(), true));
})

TRef<ISXMLNode> TFakeActionList::SaveAsXMLRenamed(ISXMLDocument* iDocument, const QString& iTagName,
                                                  quint32 iFilter) const
{
    // The flag is tested before the base class is called, so a failing save raises without having
    // made any node.
    if (fFailSaving)
        throw EMessage(QStringLiteral("Action list cannot be written"));
    return TSerializableList::SaveAsXMLRenamed(iDocument, iTagName, iFilter);
}

TFactoryConstructors FakeItemFactoryConstructors()
{
    TFactoryConstructors result;
    // Replaces only the action list's constructor; the item kinds are added to the same table
    // below.
    result.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
        return MakeInstanceObject<TFakeActionList>(iInstance);
    };
    AddPlaylistItemConstructors(result);
    return result;
}
