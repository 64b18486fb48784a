/*
 * Keeps a marker's position behind the object's lock and declares the field it is stored in.
 * GetParameters takes the read lock and hands over to DoGetParameters, which a marker kind
 * overrides to build its text.
 */
#include "Playlist/Items/CueData/BaseCueDataItem.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TBaseCueDataItem, [](TClassInfoBuilder<TBaseCueDataItem>& b) {
    b.Implements<ICueDataItem>();
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Cue data item")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("CueDataItem")));
    b.Field("fPosition", &TBaseCueDataItem::fPosition,
            PersistentTimeValueAttribute(QStringLiteral("Position"), 0.0, true));
})

TBaseCueDataItem::TBaseCueDataItem(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
{
}

TBaseCueDataItem::~TBaseCueDataItem() = default;

QString TBaseCueDataItem::GetDescription() const
{
    return GetObjectClassDescription();
}

double TBaseCueDataItem::GetPosition() const
{
    return LockedRead(fPosition);
}

void TBaseCueDataItem::SetPosition(double iValue)
{
    LockedWrite(fPosition, iValue);
}

QString TBaseCueDataItem::GetParameters() const
{
    // The override runs with the lock already held, so it can combine several fields and still see
    // one consistent state.
    return RunInRead([&] { return DoGetParameters(); });
}

QString TBaseCueDataItem::DoGetParameters() const
{
    return QString();
}
