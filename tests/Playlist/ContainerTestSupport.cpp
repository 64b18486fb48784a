/*
 * Defines the class information of the container test classes once, outside the header their users
 * share.
 */
#include "Playlist/ContainerTestSupport.h"

KV_DEFINE_CLASS(TContainerTestSource, [](TClassInfoBuilder<TContainerTestSource>&) {})

KV_DEFINE_CLASS(TSourceTestItem, [](TClassInfoBuilder<TSourceTestItem>& b) {
    b.Implements<IAddablePlaylistItem>();
    b.Attribute(ClassIDAttribute(QStringLiteral("SourceTestItem")));
})
