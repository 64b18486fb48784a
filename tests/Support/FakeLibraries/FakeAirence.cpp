// A stand-in for the Airence console's device library, for the tests only:
// it records every call and fires the switch and encoder callbacks from a
// thread of its own when a test asks (fake_airence_*). Log lines begin
// with "fake airence".

#include "modules/Airence/AirenceLibraryAbi.h"
#include "Support/FakeLibraries/FakeCallLog.h"

// Turns the remote's calls into log text and keeps the two callbacks it registers, one for
// switches and one for encoders. A test sets the result of airenceOpen with fake_airence_reset,
// lets the remote register, then fires events through the stored callbacks and reads the log back.
// The state is global to the loaded library, so one test's registrations and log last until
// something replaces or clears them.
#define FAKE_EXPORT __attribute__((visibility("default")))

namespace {

TFakeCallLog gLog("fake airence");
std::mutex gLock;
int gOpenResult = 0;
airence_control_signal_cb gSwitchCallback = nullptr;
void* gSwitchUser = nullptr;
airence_encoder_cb gEncoderCallback = nullptr;
void* gEncoderUser = nullptr;

void Call(const char* iName, std::initializer_list<long long> iArgs = {})
{
    gLog.Add(std::string(iName) + "(" + FakeArgs(iArgs) + ")");
}

} // namespace

extern "C" {

FAKE_EXPORT int airenceOpen(void)
{
    // Logged before the result is read, so the log shows the attempt whatever gOpenResult is.
    Call("airenceOpen");
    std::lock_guard lock(gLock);
    return gOpenResult;
}
FAKE_EXPORT void airenceClose(void) { Call("airenceClose"); }
FAKE_EXPORT void airenceSetLed(int iNumber, int iColor)
{
    Call("airenceSetLed", {iNumber, iColor});
}
FAKE_EXPORT void airenceSetLedBlink(int iNumber, int iOnColor, int iOffColor, int iSpeed)
{
    Call("airenceSetLedBlink", {iNumber, iOnColor, iOffColor, iSpeed});
}
FAKE_EXPORT void airenceEnableLogging(int iEnable)
{
    // The echo setting changes first, so this call's own log entry already falls under the new
    // one.
    gLog.SetEcho(iEnable != 0);
    Call("airenceEnableLogging", {iEnable});
}
FAKE_EXPORT void airenceSetReadMode(int iMode) { Call("airenceSetReadMode", {iMode}); }
FAKE_EXPORT void airenceSetControlSignalChangeCB(airence_control_signal_cb iCallback,
                                                                            void* iUser)
{
    // The pointers are left out of the log, as their values can differ from run to run.
    Call("airenceSetControlSignalChangeCB");
    std::lock_guard lock(gLock);
    // Both change under one lock, so an event can't pair a new callback with the previous user
    // pointer.
    gSwitchCallback = iCallback;
    gSwitchUser = iUser;
}
FAKE_EXPORT void airenceClearControlSignalChangeCB(void)
{
    Call("airenceClearControlSignalChangeCB");
    std::lock_guard lock(gLock);
    // The user pointer may stay, since fake_airence_switch tests only the callback.
    gSwitchCallback = nullptr;
}
FAKE_EXPORT void airenceSetEncoderChangeCB(airence_encoder_cb iCallback, void* iUser)
{
    Call("airenceSetEncoderChangeCB");
    std::lock_guard lock(gLock);
    gEncoderCallback = iCallback;
    gEncoderUser = iUser;
}
FAKE_EXPORT void airenceClearEncoderChangeCB(void)
{
    Call("airenceClearEncoderChangeCB");
    std::lock_guard lock(gLock);
    gEncoderCallback = nullptr;
}
// Looked up by the remote, never called.
FAKE_EXPORT int airenceGetControlSignal(int) { return 0; }
FAKE_EXPORT int airenceGetRawControlData(void*, int) { return 0; }
FAKE_EXPORT int airenceGetLibraryVersion(void) { return 0; }
FAKE_EXPORT int airenceGetFirmwareVersion(void) { return 0; }
FAKE_EXPORT int airenceGetLastError(void) { return 0; }

// ---- for the tests ----

FAKE_EXPORT void fake_airence_reset(int iOpenResult)
{
    gLog.Clear();
    std::lock_guard lock(gLock);
    gOpenResult = iOpenResult;
}
FAKE_EXPORT int fake_airence_calls(char* oBuffer, int iSize)
{
    return gLog.Copy(oBuffer, iSize);
}
// 0 when no callback is registered.
FAKE_EXPORT int fake_airence_switch(int iSwitch, int iState)
{
    airence_control_signal_cb callback;
    void* user;
    {
        // Copied out so that gLock is free during the callback, which may itself register or
        // clear; std::mutex is not recursive, so holding it could deadlock.
        std::lock_guard lock(gLock);
        callback = gSwitchCallback;
        user = gSwitchUser;
    }
    if (!callback)
        return 0;
    RunOnLibraryThread([&] { callback(iSwitch, iState, user); });
    return 1;
}
FAKE_EXPORT int fake_airence_encoder(int iDirection, int iValue)
{
    airence_encoder_cb callback;
    void* user;
    {
        std::lock_guard lock(gLock);
        callback = gEncoderCallback;
        user = gEncoderUser;
    }
    if (!callback)
        return 0;
    // The value is cut to one byte: 300 arrives as 44 and -1 as 255.
    RunOnLibraryThread([&] { callback(iDirection, (unsigned char)iValue, user); });
    return 1;
}

} // extern "C"
