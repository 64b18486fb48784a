/*
 * Passes a message on to the adapter's observers without altering it.
 */
#include "logging/ObserveAdapter.h"

KV_DEFINE_CLASS(TObserveAdapter, [](TClassInfoBuilder<TObserveAdapter>&) {})

void TObserveAdapter::BroadcastMessage(const TMessageRec& iMessage)
{
    NotifyObservers(iMessage);
}
