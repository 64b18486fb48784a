/*
 * Registers each marker class with its own interface, the one thing that tells the two kinds
 * apart.
 */
#include "Playout/PlayoutCueDataItems.h"

KV_DEFINE_CLASS(TEOFWarningCueDataItem, [](TClassInfoBuilder<TEOFWarningCueDataItem>& b) {
    b.Implements<IEOFWarningCueDataItem>();
})

KV_DEFINE_CLASS(TNextItemPrerollCueDataItem, [](TClassInfoBuilder<TNextItemPrerollCueDataItem>& b) {
    b.Implements<INextItemPrerollCueDataItem>();
})
