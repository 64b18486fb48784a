#include "modules/BassAudio/AudioAnalysisClasses.h"

#include "modules/BassAudio/BassAutoCueEngine.h"
#include "modules/BassAudio/BassFileEncoder.h"
#include "modules/BassAudio/BassLoudnessAnalyzer.h"
#include "modules/BassAudio/BassMetadataHandler.h"
#include "modules/BassAudio/BassPeakAnalyzer.h"

QList<TClass> AudioAnalysisClasses()
{
    return {ClassOf<TBassMetadataHandler>(), ClassOf<TBassLoudnessAnalyzer>(), ClassOf<TBassAutoCueEngine>(),
            ClassOf<TBassFileEncoderSettings>(), ClassOf<TBassFileEncoder>(), ClassOf<TBassPeakAnalyzer>()};
}
