// A stand-in for the MambaNet node library, for the tests only: it records
// every call, keeps the node's objects, and writes actuators through the
// handler's callback from a thread of its own when a test asks
// (fake_mbn_*). Log lines begin with "fake mbn".

#include "modules/MambaNet/MambaNetLibraryAbi.h"
#include "Support/FakeLibraries/FakeCallLog.h"

#include <cstdio>

// Default visibility keeps these names findable by dlsym even in a build that hides symbols.
#define FAKE_EXPORT __attribute__((visibility("default")))

// Callers get only a pointer to this type, so its one member just gives gInterface something to
// initialise.
struct mbn_interface
{
    int Unused;
};

namespace {

TFakeCallLog gLog("fake mbn");
// Guards gFailure, gHandler and gObjects. gLog has a lock of its own and is called before this one
// is taken, so the two are not held together.
std::mutex gLock;
// 1: the open calls fail; 2: mbnInit fails.
int gFailure = 0;
mbn_interface gInterface{0};
mbn_handler* gHandler = nullptr;
std::vector<mbn_object> gObjects;
char gIFName[] = "fake0";
mbn_if_list gIFList{nullptr, gIFName, {0x02, 0x00, 0x5e, 0x10, 0xab, 0x01}};

// Building a std::string from a null pointer is undefined, so a null argument is logged as
// "(null)".
std::string Text(const char* iText)
{
    return iText ? iText : "(null)";
}

// A null oError is skipped. Otherwise the caller's buffer must hold MBN_ERROR_BUFFER_SIZE bytes;
// longer text is cut to fit.
void SetError(char* oError, const char* iText)
{
    if (oError)
        std::snprintf(oError, MBN_ERROR_BUFFER_SIZE, "%s", iText);
}

// The shared end of the three open calls. The line is logged before the failure check, so a test
// sees refused attempts too. Success hands out the same static interface each time.
mbn_interface* Open(std::string iLine, char* oError)
{
    gLog.Add(std::move(iLine));
    std::lock_guard lock(gLock);
    if (gFailure == 1) {
        SetError(oError, "fake mbn: no network here");
        return nullptr;
    }
    return &gInterface;
}

} // namespace

extern "C" {

FAKE_EXPORT mbn_interface* mbnTCPOpen(const char* iIP, const char* iPort, const char* iServerIP, const char* iServerPort,
                                      char* oError)
{
    return Open("mbnTCPOpen(" + Text(iIP) + ", " + Text(iPort) + ", " + Text(iServerIP) + ", " + Text(iServerPort) + ")",
                oError);
}
FAKE_EXPORT mbn_interface* mbnUDPOpen(const char* iIP, const char* iPort, const char* iServerPort, char* oError)
{
    return Open("mbnUDPOpen(" + Text(iIP) + ", " + Text(iPort) + ", " + Text(iServerPort) + ")", oError);
}
FAKE_EXPORT mbn_interface* mbnEthernetOpen(const char* iInterface, char* oError)
{
    return Open("mbnEthernetOpen(" + Text(iInterface) + ")", oError);
}
// Logs first, so iNode must be valid even when the call is then refused. A refused call leaves the
// previous handler and objects in place.
FAKE_EXPORT mbn_handler* mbnInit(mbn_node_info* iNode, mbn_object* iObjects, mbn_interface* iInterface, char* oError)
{
    gLog.Add("mbnInit(" +
             FakeArgs({iNode->MambaNetAddr, iNode->Services, iNode->ManufacturerID, iNode->ProductID,
                       iNode->UniqueIDPerProduct, iNode->NumberOfObjects}) +
             ", " + std::string(iNode->Name) + ", " + std::string(iNode->Description) + ")");
    std::lock_guard lock(gLock);
    if (gFailure == 2 || !iInterface) {
        SetError(oError, "fake mbn: init refused");
        return nullptr;
    }
    // The object structs are copied, so fake_mbn_object can read them later without going back to
    // the caller's array.
    gObjects.assign(iObjects, iObjects + iNode->NumberOfObjects);
    // One handler exists at a time: a second mbnInit deletes the first, whose pointer must not be
    // used afterwards.
    delete gHandler;
    // The callbacks start out null. Until the caller sets SetActuatorData, fake_mbn_write answers
    // -2.
    gHandler = new mbn_handler{nullptr, nullptr, nullptr};
    return gHandler;
}
FAKE_EXPORT void mbnStartInterface(mbn_interface*, char*) { gLog.Add("mbnStartInterface()"); }
FAKE_EXPORT void mbnFree(mbn_handler* iHandler)
{
    gLog.Add("mbnFree()");
    std::lock_guard lock(gLock);
    // A pointer other than the current handler is logged but not deleted.
    if (iHandler == gHandler) {
        delete gHandler;
        gHandler = nullptr;
    }
}
FAKE_EXPORT void mbnUpdateSensorData(mbn_handler*, uint16_t iObject, mbn_data iValue)
{
    gLog.Add("mbnUpdateSensorData(" + FakeArgs({iObject, iValue.State}) + ")");
}
FAKE_EXPORT mbn_if_list* mbnEthernetIFList(char* oError)
{
    std::lock_guard lock(gLock);
    if (gFailure == 1) {
        SetError(oError, "fake mbn: no network here");
        return nullptr;
    }
    return &gIFList;
}
// Nothing to free: mbnEthernetIFList hands out the static gIFList.
FAKE_EXPORT void mbnEthernetIFFree(mbn_if_list*) {}

// ---- for the tests ----

FAKE_EXPORT void fake_mbn_reset(int iFailure)
{
    gLog.Clear();
    std::lock_guard lock(gLock);
    gFailure = iFailure;
}
// Returns the full length even when the buffer is null or short. After a lone "mbnFree()" that is
// 10, nine characters and the newline, so a buffer needs 11 bytes.
FAKE_EXPORT int fake_mbn_calls(char* oBuffer, int iSize) { return gLog.Copy(oBuffer, iSize); }
// Object iNumber (from 1024) of the last mbnInit: its description into
// oDescription; 1 an actuator, 2 a sensor, 0 none.
FAKE_EXPORT int fake_mbn_object(int iNumber, char* oDescription, int iSize)
{
    std::lock_guard lock(gLock);
    // With a first number of 1024, object 1025 is index 1. A number outside the list returns 0 and
    // leaves oDescription untouched.
    const int index = iNumber - MBN_FIRST_OBJECT;
    if (index < 0 || index >= int(gObjects.size()))
        return 0;
    const mbn_object& object = gObjects[std::size_t(index)];
    // Any nonzero ActuatorType selects the actuator's limits, otherwise the sensor's are printed.
    std::snprintf(oDescription, std::size_t(iSize), "%s min %u max %u", object.Description,
                  object.ActuatorType ? object.ActuatorMin.State : object.SensorMin.State,
                  object.ActuatorType ? object.ActuatorMax.State : object.SensorMax.State);
    return object.ActuatorType == MBN_DATATYPE_STATE ? 1 : object.SensorType == MBN_DATATYPE_STATE ? 2 : 0;
}
// The console writes iValue to object iNumber: the handler's answer, or -2
// when there is no handler.
FAKE_EXPORT int fake_mbn_write(int iNumber, unsigned iValue)
{
    mbn_handler* handler;
    {
        // The lock covers only reading the pointer. Held during the callback, it would deadlock a
        // callback that calls back into a function taking gLock.
        std::lock_guard lock(gLock);
        handler = gHandler;
    }
    if (!handler || !handler->SetActuatorData)
        return -2;
    int result = -2;
    // The helper joins its thread before returning, so capturing result by reference is sound and
    // its value is final when read below.
    RunOnLibraryThread([&] {
        mbn_data value{};
        value.State = iValue;
        result = handler->SetActuatorData(handler, uint16_t(iNumber), value);
    });
    return result;
}

} // extern "C"
