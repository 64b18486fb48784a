/*
 * Registers the AEQ module: its attributes carry the class ID and description and name the remote
 * class and the configuration form that the module provides.
 */
#include "modules/AEQ/AEQModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/AEQ/AEQVirtualGPIORemote.h"
#include "modules/AEQ/AEQVirtualGPIORemoteConfigForm.h"

KV_DEFINE_CLASS(TAEQModule, [](TClassInfoBuilder<TAEQModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("AEQ")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("AEQ remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAEQVirtualGPIORemote>(), 0));
    b.Attribute(ProvidesFormAttribute(ClassOf<TAEQVirtualGPIORemoteConfigForm>(), 0));
})
