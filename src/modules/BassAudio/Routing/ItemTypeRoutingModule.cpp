/*
 * Registers the item-type routing module with the class system, giving it only a class ID and
 * description.
 */
#include "ItemTypeRoutingModule.h"

#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TItemTypeRoutingModule, [](TClassInfoBuilder<TItemTypeRoutingModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ItemTypeRouting")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Audio routing based on item type")));
})
