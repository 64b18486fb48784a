/*
 * Builds the list of analysis and encoding classes by value on each call, so that a caller needs
 * none of their headers.
 */
#include "modules/BassAudio/Analysis/AudioAnalysisClasses.h"

#include "modules/BassAudio/Analysis/BassAutoCueEngine.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Analysis/BassLoudnessAnalyzer.h"
#include "modules/BassAudio/Analysis/BassMetadataHandler.h"
#include "modules/BassAudio/Analysis/BassPeakAnalyzer.h"

QList<TClass> AudioAnalysisClasses()
{
    // Position matters: a class inserted mid-list shifts the registration of those after it.
    return {ClassOf<TBassMetadataHandler>(), ClassOf<TBassLoudnessAnalyzer>(), ClassOf<TBassAutoCueEngine>(),
            ClassOf<TBassFileEncoderSettings>(), ClassOf<TBassFileEncoder>(), ClassOf<TBassPeakAnalyzer>()};
}
