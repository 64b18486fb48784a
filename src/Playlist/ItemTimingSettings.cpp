/*
 * Copies the instance's timing settings into a plain struct, whose own defaults remain when the
 * instance does not offer the interface.
 */
#include "Playlist/ItemTimingSettings.h"

#include "Classes/InstanceDataIntf.h"

TItemTimingSettings ReadItemTimingSettings(IInstanceData* iInstance)
{
    TItemTimingSettings result;
    if (const TRef<IItemTimingSettings> settings = Query<IItemTimingSettings>(iInstance)) {
        result.Options = settings->GetOptions();
        result.DefaultFadeDuration = settings->GetDefaultFadeDuration();
    }
    return result;
}
