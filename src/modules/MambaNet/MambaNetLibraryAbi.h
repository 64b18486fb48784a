#pragma once

// The calls of the MambaNet node library as this program makes them: a
// plain C interface, so any library that exports these names (the maker's,
// or a stand-in) can be loaded. The library numbers a node's objects from
// 1024 in the order of the array handed to mbnInit; it calls the handler's
// SetActuatorData on threads of its own. Error buffers hold 512 bytes.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum
{
    MBN_ERROR_BUFFER_SIZE = 512,
    MBN_FIRST_OBJECT = 1024,
    MBN_DATATYPE_NODATA = 0,
    MBN_DATATYPE_STATE = 3
};

// An object's value; a state is in State.
typedef union mbn_data
{
    uint32_t State;
    uint64_t Raw;
} mbn_data;

typedef struct mbn_node_info
{
    uint32_t MambaNetAddr;
    uint32_t Services;
    char Description[64];
    char Name[32];
    uint16_t ManufacturerID;
    uint16_t ProductID;
    uint16_t UniqueIDPerProduct;
    uint16_t HardwareMajorRevision;
    uint16_t HardwareMinorRevision;
    uint16_t FirmwareMajorRevision;
    uint16_t FirmwareMinorRevision;
    uint16_t NumberOfObjects;
} mbn_node_info;

typedef struct mbn_object
{
    char Description[32];
    uint8_t SensorType;
    uint8_t SensorSize;
    uint8_t UpdateFrequency;
    mbn_data SensorMin;
    mbn_data SensorMax;
    mbn_data SensorData;
    uint8_t ActuatorType;
    uint8_t ActuatorSize;
    mbn_data ActuatorMin;
    mbn_data ActuatorMax;
    mbn_data ActuatorDefault;
    mbn_data ActuatorData;
} mbn_object;

typedef struct mbn_interface mbn_interface;

typedef struct mbn_handler mbn_handler;
// 0: the write is taken; other values refuse it.
typedef int (*mbn_set_actuator_data_cb)(mbn_handler* iHandler, uint16_t iObject, mbn_data iValue);

struct mbn_handler
{
    // Filled by the caller after mbnInit.
    void* UserData;
    mbn_set_actuator_data_cb SetActuatorData;
    // The library's own.
    void* Private;
};

typedef struct mbn_if_list
{
    struct mbn_if_list* next;
    char* name;
    uint8_t addr[6];
} mbn_if_list;

typedef mbn_interface* (*mbnTCPOpen_t)(const char* iIP, const char* iPort, const char* iServerIP,
                                       const char* iServerPort, char* oError);
typedef mbn_interface* (*mbnUDPOpen_t)(const char* iIP, const char* iPort, const char* iServerPort, char* oError);
typedef mbn_interface* (*mbnEthernetOpen_t)(const char* iInterface, char* oError);
typedef mbn_handler* (*mbnInit_t)(mbn_node_info* iNode, mbn_object* iObjects, mbn_interface* iInterface, char* oError);
typedef void (*mbnStartInterface_t)(mbn_interface* iInterface, char* oError);
typedef void (*mbnFree_t)(mbn_handler* iHandler);
typedef void (*mbnUpdateSensorData_t)(mbn_handler* iHandler, uint16_t iObject, mbn_data iValue);
typedef mbn_if_list* (*mbnEthernetIFList_t)(char* oError);
typedef void (*mbnEthernetIFFree_t)(mbn_if_list* iList);

#ifdef __cplusplus
}
#endif
