#include "CoreModule.h"

#include "Playlist/PlaylistItemClasses.h"

KV_DEFINE_CLASS(TCoreModule, [](TClassInfoBuilder<TCoreModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Core")));
    for (const TClass itemClass : ItemModelClasses())
        b.Attribute(ProvidesClassAttribute(itemClass, 0));
})
