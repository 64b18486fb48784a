// A stand-in for the Stereo Tool processing library with its entry points:
// audio is halved, the multiplex output is one sample of 0.25 per frame,
// and every call is noted in a journal the tests read.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex gLock;
std::string gJournal;
int gPresetResult = 1;
int gPresetCount = 3;

void Note(const std::string& iEntry)
{
    const std::lock_guard<std::mutex> lock(gLock);
    gJournal += iEntry;
    gJournal += '\n';
}

struct TInstance
{
    int Id = 0;
};

int gInstances = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* fakeStereoTool_Journal()
{
    static std::string copy;
    const std::lock_guard<std::mutex> lock(gLock);
    copy = gJournal;
    return copy.c_str();
}

__attribute__((visibility("default"))) void fakeStereoTool_Reset(int iPresetResult, int iPresetCount)
{
    const std::lock_guard<std::mutex> lock(gLock);
    gJournal.clear();
    gPresetResult = iPresetResult;
    gPresetCount = iPresetCount;
}

__attribute__((visibility("default"))) void* stereoTool_Create()
{
    auto* instance = new TInstance;
    instance->Id = ++gInstances;
    Note("create");
    return instance;
}

__attribute__((visibility("default"))) void stereoTool_Delete(void* iInstance)
{
    delete static_cast<TInstance*>(iInstance);
    Note("delete");
}

// Not journaled: runs on the render path.
__attribute__((visibility("default"))) void stereoTool_Process(void*, float* ioSamples, int32_t iFrames,
                                                               int32_t iChannels, int32_t)
{
    for (int32_t i = 0; i < iFrames * iChannels; ++i)
        ioSamples[i] *= 0.5f;
}

__attribute__((visibility("default"))) void stereoTool_ProcessFM(void*, float*, float* oOutput, int32_t iFrames,
                                                                 int32_t, int32_t, int32_t* oOut, int32_t* ioCount)
{
    for (int32_t i = 0; i < *ioCount; ++i)
        oOutput[i] = 0.25f;
    *ioCount = iFrames;
    *oOut = 1;
}

__attribute__((visibility("default"))) uint8_t stereoTool_LoadPreset(void*, const char* iFilename, int32_t iCode)
{
    Note(std::string("preset file ") + iFilename + " " + std::to_string(iCode));
    return uint8_t(gPresetResult);
}

__attribute__((visibility("default"))) uint8_t stereoTool_SetBuiltInPreset(void*, int32_t iIndex)
{
    Note("preset " + std::to_string(iIndex));
    return uint8_t(gPresetResult);
}

__attribute__((visibility("default"))) uint8_t stereoTool_GetBuiltInPresetName(void*, int32_t iIndex, int32_t* oIndent,
                                                                               uint8_t* oFlag, char* oName)
{
    if (iIndex < 0 || iIndex >= gPresetCount)
        return 0;
    *oIndent = iIndex % 2;
    *oFlag = 0;
    std::snprintf(oName, 1024, "Preset %d", int(iIndex));
    return 1;
}

__attribute__((visibility("default"))) void* stereoTool_GUI_Create(void* iInstance)
{
    Note("gui create");
    return iInstance;
}

__attribute__((visibility("default"))) void stereoTool_GUI_Show(void*, void*)
{
    Note("gui show");
}

__attribute__((visibility("default"))) void stereoTool_GUI_SetSize(void*, int32_t, int32_t)
{
}

__attribute__((visibility("default"))) void stereoTool_GUI_Hide(void*)
{
    Note("gui hide");
}

__attribute__((visibility("default"))) void stereoTool_GUI_Delete(void*)
{
    Note("gui delete");
}

} // extern "C"
