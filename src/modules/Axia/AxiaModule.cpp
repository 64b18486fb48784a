/*
 * Describes the Axia module to the class system: its ID and caption, the interface it implements,
 * and the remote, the Set GPI action and the script plug-in as the classes it provides.
 */
#include "modules/Axia/AxiaModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Axia/AxiaRemote.h"
#include "modules/Axia/AxiaScriptPlugin.h"
#include "modules/Axia/LivewireSetGPIAction.h"

KV_DEFINE_CLASS(TAxiaModule, [](TClassInfoBuilder<TAxiaModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Axia")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Axia Livewire remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAxiaRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TLivewireSetGPIAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TAxiaScriptPlugin>(), 0));
    b.Implements<IAxiaModule>();
})
