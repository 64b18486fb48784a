/*
 * Describes the module class to the class registry under the ID "NexusDatabase" and lists the
 * database class and the two action classes it provides; the module itself adds no behaviour to
 * what it inherits from TModule.
 */
#include "modules/Nexus/NexusDatabaseModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/Nexus/NexusActions.h"
#include "modules/Nexus/NexusDatabase.h"

KV_DEFINE_CLASS(TNexusDatabaseModule, [](TClassInfoBuilder<TNexusDatabaseModule>& b) {
    b.Implements<INexusDatabaseModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("NexusDatabase")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("MusicMaster Nexus Database Connection (direct)")));
    b.Attribute(ProvidesClassAttribute(ClassOf<TNexusDatabase>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TNexusSyncAction>(), 0));
    b.Attribute(ProvidesClassAttribute(ClassOf<TNexusUpdateUnscheduledPositionsAction>(), 0));
})
