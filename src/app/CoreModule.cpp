#include "CoreModule.h"

#include "Playlist/PlaylistItemClasses.h"
#include "Playlist/PlaylistStorageClasses.h"

KV_DEFINE_CLASS(TCoreModule, [](TClassInfoBuilder<TCoreModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Core")));
    for (const TClass itemClass : ItemModelClasses())
        b.Attribute(ProvidesClassAttribute(itemClass, 0));
    for (const TClass storageClass : PlaylistStorageClasses())
        b.Attribute(ProvidesClassAttribute(storageClass, 0));
})
