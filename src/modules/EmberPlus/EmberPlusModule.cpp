/*
 * Describes the two modules to the class system: their IDs, descriptions, interfaces and the
 * classes they provide. The consumer module offers the rule class beside its two remotes, the
 * provider module just its remote.
 */
#include "modules/EmberPlus/EmberPlusModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/EmberPlus/EmberPlusCommand.h"
#include "modules/EmberPlus/EmberPlusConsumerRemote.h"
#include "modules/EmberPlus/EmberPlusProviderRemote.h"
#include "modules/EmberPlus/LawoEmberPlusConsumerRemote.h"

KV_DEFINE_CLASS(TEmberPlusModule, [](TClassInfoBuilder<TEmberPlusModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EmberPlus")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Ember+ Consumer")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEmberPlusCommand>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEmberPlusConsumerRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TLawoEmberPlusConsumerRemote>(), 0));
    b.Implements<IEmberPlusModule>();
})

KV_DEFINE_CLASS(TEmberPlusProviderModule, [](TClassInfoBuilder<TEmberPlusProviderModule>& b) {
    // The provider remote registers the same ID text for itself in EmberPlusProviderRemote.cpp;
    // changing one does not change the other.
    b.Attribute(ClassIDAttribute(QStringLiteral("EmberPlusProvider")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Ember+ Provider")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TEmberPlusProviderRemote>(), 0));
    b.Implements<IEmberPlusProviderModule>();
})
