/*
 * Returns the class references of the loudness analyzer and the auto-cue engine.
 */
#include "modules/BassAudio/AudioAnalysisClasses.h"

#include "modules/BassAudio/BassAutoCueEngine.h"
#include "modules/BassAudio/BassLoudnessAnalyzer.h"

QList<TClass> AudioAnalysisClasses()
{
    return {ClassOf<TBassLoudnessAnalyzer>(), ClassOf<TBassAutoCueEngine>()};
}
