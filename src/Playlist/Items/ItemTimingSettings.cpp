/*
 * Copies the options and default fade length from the instance.
 */
#include "Playlist/Items/ItemTimingSettings.h"

TItemTimingSettings ReadItemTimingSettings(const IInstanceData* iInstance)
{
    return {iInstance->GetOptions(), iInstance->GetDefaultFadeDuration()};
}
