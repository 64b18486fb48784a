// A stand-in for the Airlite and Webstation consoles' network library, for
// the tests only: it records every call and fires console events from a
// thread of its own when a test asks (fake_airlite_*). Log lines begin with
// "fake airlite".

#include "modules/Airlite/AirliteLibraryAbi.h"
#include "Support/FakeLibraries/FakeCallLog.h"

// Logs the remote's calls with their arguments and answers them with results that a test chose
// beforehand through fake_airlite_reset. One callback slot serves the whole library: the remote
// fills it with airlite_register_callback, and fake_airlite_event delivers a test's event through
// it. Handles are logged but not checked, so calls with different handles share the same slot and
// results.
#define FAKE_EXPORT __attribute__((visibility("default")))

namespace {

TFakeCallLog gLog("fake airlite");
std::mutex gLock;
// Nonzero from the start, so an open succeeds even when no test has called fake_airlite_reset.
uint32_t gOpenHandle = 1;
int32_t gResult = 0;
airlite_callback gCallback = nullptr;
void* gUser = nullptr;

// long long holds all uint32_t and int32_t values, so the braced arguments need no narrowing and a
// handle of 4294967295 isn't turned into -1.
void Call(const char* iName, std::initializer_list<long long> iArgs = {})
{
    gLog.Add(std::string(iName) + "(" + FakeArgs(iArgs) + ")");
}

int32_t Result()
{
    std::lock_guard lock(gLock);
    return gResult;
}

} // namespace

extern "C" {

FAKE_EXPORT uint32_t airlite_open(const char* iHost, uint16_t iReceivePort, uint16_t iSendPort)
{
    // Built by hand because FakeArgs is given only numbers here; a null host is logged as empty
    // text, as std::string can't be built from a null pointer.
    gLog.Add(std::string("airlite_open(") + (iHost ? iHost : "") + ", " + FakeArgs({iReceivePort, iSendPort}) + ")");
    std::lock_guard lock(gLock);
    return gOpenHandle;
}
FAKE_EXPORT void airlite_close(uint32_t iHandle) { Call("airlite_close", {iHandle}); }
FAKE_EXPORT void airlite_register_callback(uint32_t iHandle, airlite_callback iCallback, void* iUser)
{
    Call("airlite_register_callback", {iHandle});
    std::lock_guard lock(gLock);
    // Replaces an earlier registration, even one made with another handle.
    gCallback = iCallback;
    gUser = iUser;
}
FAKE_EXPORT void airlite_unregister_callback(uint32_t iHandle)
{
    Call("airlite_unregister_callback", {iHandle});
    std::lock_guard lock(gLock);
    // Empties the shared slot whatever the handle; later events then return 0 until the next
    // registration.
    gCallback = nullptr;
}
FAKE_EXPORT void airlite_request(uint32_t iHandle, int32_t iEventId) { Call("airlite_request", {iHandle, iEventId}); }
FAKE_EXPORT void airlite_ctrl_led(uint32_t iHandle, int32_t iLamp, int32_t iColor)
{
    Call("airlite_ctrl_led", {iHandle, iLamp, iColor});
}
FAKE_EXPORT void airlite_ctrl_led_blink(uint32_t iHandle, int32_t iLamp, int32_t iOnColor, int32_t iOffColor,
                                        int32_t iSpeed)
{
    Call("airlite_ctrl_led_blink", {iHandle, iLamp, iOnColor, iOffColor, iSpeed});
}
FAKE_EXPORT void airlite_track_state(uint32_t iHandle, int32_t iModule, int32_t iState)
{
    Call("airlite_track_state", {iHandle, iModule, iState});
}
// Defines a function that logs itself and returns the preset result. #name makes the logged text
// match the exported name, so airlite_remote_on is logged as "airlite_remote_on(...)". The call is
// logged even when the result stands for a failure.
#define FAKE_ACTION(name)                                                          \
    FAKE_EXPORT int32_t name(uint32_t iHandle, int32_t iTarget, int32_t iAction) \
    {                                                                              \
        Call(#name, {iHandle, iTarget, iAction});                                  \
        return Result();                                                           \
    }
FAKE_ACTION(airlite_remote_on)
FAKE_ACTION(airlite_remote_comm)
FAKE_ACTION(airlite_remote_cough)
FAKE_ACTION(airlite_remote_vt)
FAKE_ACTION(airlite_remote_cue)
#define FAKE_HANDLE_ACTION(name)                                 \
    FAKE_EXPORT int32_t name(uint32_t iHandle, int32_t iAction) \
    {                                                            \
        Call(#name, {iHandle, iAction});                         \
        return Result();                                         \
    }
FAKE_HANDLE_ACTION(airlite_auto_cue_announcer)
FAKE_HANDLE_ACTION(airlite_auto_cue_crm)
FAKE_HANDLE_ACTION(airlite_remote_non_stop)
FAKE_EXPORT int32_t airlite_remote_cue_reset(uint32_t iHandle)
{
    Call("airlite_remote_cue_reset", {iHandle});
    return Result();
}
// Looked up by the remote, never called.
FAKE_EXPORT int32_t airlite_library_version(void) { return 0; }
// Unlike the functions above, these leave no trace in the log.
FAKE_EXPORT int32_t airlite_authenticate(uint32_t, const char*) { return 0; }
FAKE_EXPORT int32_t airlite_get_last_error(void) { return 0; }
FAKE_EXPORT void airlite_logging(int32_t) {}

// ---- for the tests ----

// iOpenHandle: what airlite_open returns (0 is a failed open); iResult:
// what the remote functions return.
FAKE_EXPORT void fake_airlite_reset(uint32_t iOpenHandle, int32_t iResult)
{
    // Only the log and the two results are reset; a registered callback stays in place and can
    // still receive events.
    gLog.Clear();
    std::lock_guard lock(gLock);
    gOpenHandle = iOpenHandle;
    gResult = iResult;
}
FAKE_EXPORT int fake_airlite_calls(char* oBuffer, int iSize) { return gLog.Copy(oBuffer, iSize); }
// An event with a copy of iSize bytes of data; 0 when no callback is
// registered.
FAKE_EXPORT int fake_airlite_event(int32_t iId, int32_t iType, const void* iData, int iSize)
{
    airlite_callback callback;
    void* user;
    {
        // The lock covers only this copy, so the callback can call back into the library, for
        // example airlite_remote_on, whose Result() takes gLock too.
        std::lock_guard lock(gLock);
        callback = gCallback;
        user = gUser;
    }
    if (!callback)
        return 0;
    // A negative size counts as 0; converted directly, -1 would become a huge std::size_t.
    std::vector<unsigned char> data(std::size_t(iSize > 0 ? iSize : 0));
    if (!data.empty())
        std::memcpy(data.data(), iData, data.size());
    // The lambda refers to data, callback and user on this stack frame, so it must have finished
    // before the function returns.
    RunOnLibraryThread([&] {
        // With no data the event carries a null pointer. Otherwise the pointer is good only during
        // the callback, and a receiver that needs the bytes later must copy them.
        const airlite_event event{iId, iType, data.empty() ? nullptr : data.data()};
        callback(&event, user);
    });
    return 1;
}

} // extern "C"
