/*
 * Registers TAxelTechModule under the class ID "AxelTech", with a description, the IAxelTechModule
 * interface and TOxygenRemote as the class it provides.
 */
#include "modules/AxelTech/AxelTechModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/AxelTech/OxygenRemote.h"

KV_DEFINE_CLASS(TAxelTechModule, [](TClassInfoBuilder<TAxelTechModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AxelTech")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Axel Tech remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TOxygenRemote>(), 0));
    b.Implements<IAxelTechModule>();
})
