/*
 * Builds a new list of twelve class references on each call, grouped as amplification,
 * compressors, echo, downmixes and normalizers.
 */
#include "modules/BassAudio/DSP/BuiltInDSPPlugins.h"

#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/BaseDownmixDSPPlugin.h"
#include "modules/BassAudio/DSP/CompressorDSPPlugin.h"
#include "modules/BassAudio/DSP/EchoDelayDSPPlugin.h"
#include "modules/BassAudio/DSP/NormalizeDSPPlugin.h"

QList<TClass> BuiltInDSPPluginClasses()
{
    // The position in this list is the registration order, so inserting a class moves those after
    // it. The VST and Winamp classes are not among them.
    return {ClassOf<TAmplificationDSPPlugin>(),     ClassOf<TDynamicAmplificationDSPPlugin>(),
            ClassOf<TCompressorDSPPlugin>(),        ClassOf<TAdvancedCompressorDSPPlugin>(),
            ClassOf<TEchoDelayDSPPlugin>(),         ClassOf<TLeftChannelOnlyDSPPlugin>(),
            ClassOf<TRightChannelOnlyDSPPlugin>(),  ClassOf<TStereoToMonoDSPPlugin>(),
            ClassOf<TCustomDownmixDSPPlugin>(),     ClassOf<TNormalizePeakDSPPlugin>(),
            ClassOf<TNormalizeTruePeakDSPPlugin>(), ClassOf<TNormalizeLoudnessDSPPlugin>()};
}
