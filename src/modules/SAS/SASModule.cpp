/*
 * Describes the SAS module to the class system: its ID, its text and the classes it provides,
 * which are two remotes and eight actions. It holds no runtime logic of its own.
 */
#include "modules/SAS/SASModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/SAS/SASActions.h"
#include "modules/SAS/SASTransports.h"

KV_DEFINE_CLASS(TSASModule, [](TClassInfoBuilder<TSASModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SAS")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SAS/Monitora remote control")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSerialSASRemote>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TIPSASRemote>(), 0));
    // Only the leaf actions are listed; the TBase classes exist to be derived from. A new action
    // needs its own line here.
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASSetFaderLevelAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASSetFaderInputGainAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASSetPFLOnAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASSetPFLOffAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASSetFaderStartOnAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASSetFaderStartOffAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASSetGPIOnAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TSASSetGPIOffAction>(), 0));
    b.Implements<ISASModule>();
})
