/*
 * Gives a cue marker its own action list, which the constructor obtains from the instance's
 * factory. Without a factory construction fails, so the other methods use the list without testing
 * it.
 */
#include "Playlist/Items/CueData/ActionsCueDataItem.h"

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TActionsCueDataItem, [](TClassInfoBuilder<TActionsCueDataItem>& b) {
    b.Implements<IAddableCueDataItem, IActionsCueDataItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Actions")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Action List")));
    b.Field("fActions", &TActionsCueDataItem::fActions,
            PersistentSerializableAttribute(QStringLiteral("Actions"), 0, cAllChanges, true));
})

namespace {

// A null instance and one without a factory end in the same exception, before anything is created.
TRef<IActionList> NewActionList(IInstanceData* iInstance)
{
    IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr;
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Action markers need an instance with a factory"));
    return factory->CreateActionList();
}

} // namespace

TActionsCueDataItem::TActionsCueDataItem(IInstanceData* iInstance)
    : TBaseCueDataItem(iInstance), fActions(NewActionList(iInstance))
{
}

TActionsCueDataItem::~TActionsCueDataItem() = default;

TRef<IActionList> TActionsCueDataItem::GetActions() const
{
    // Hands out the marker's own list, not a copy, so changes made through it also show in
    // DoGetParameters.
    return fActions;
}

QString TActionsCueDataItem::DoGetParameters() const
{
    // Built from the list's captions on each call, so no cached text needs updating.
    return fActions->GetCaptions();
}
