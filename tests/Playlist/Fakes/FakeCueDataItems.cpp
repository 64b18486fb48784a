/*
 * Registers the marker classes with empty builders, so they declare no attributes or fields of
 * their own.
 */
#include "Playlist/Fakes/FakeCueDataItems.h"

KV_DEFINE_CLASS(TFakeEOFWarningCueDataItem, [](TClassInfoBuilder<TFakeEOFWarningCueDataItem>&) {})
KV_DEFINE_CLASS(TFakeNextItemPrerollCueDataItem, [](TClassInfoBuilder<TFakeNextItemPrerollCueDataItem>&) {})
KV_DEFINE_CLASS(TFakeActionsCueDataItem, [](TClassInfoBuilder<TFakeActionsCueDataItem>&) {})
