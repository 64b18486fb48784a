#pragma once

// The calls of the Airlite and Webstation consoles' network library as this
// program makes them: a plain C interface, so any library that exports these
// names (the maker's, or a stand-in) can be loaded. A handle of 0 is no
// connection. Lamps and modules count from 0 (255 all); colours, speeds and
// actions pass as the ordinals of TAirliteColor, TAirliteBlinkSpeed and
// TAirliteAction. The callback comes on the library's own thread with an
// event whose data points to the id's layout (see AirliteRemote.h), valid
// during the call only.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct airlite_event
{
    int32_t id;
    int32_t type;
    const void* data;
} airlite_event;

typedef void (*airlite_callback)(const airlite_event* iEvent, void* iUser);

typedef uint32_t (*airlite_open_t)(const char* iHost, uint16_t iReceivePort, uint16_t iSendPort);
typedef void (*airlite_close_t)(uint32_t iHandle);
typedef void (*airlite_register_callback_t)(uint32_t iHandle, airlite_callback iCallback, void* iUser);
typedef void (*airlite_unregister_callback_t)(uint32_t iHandle);
typedef void (*airlite_request_t)(uint32_t iHandle, int32_t iEventId);
typedef void (*airlite_ctrl_led_t)(uint32_t iHandle, int32_t iLamp, int32_t iColor);
typedef void (*airlite_ctrl_led_blink_t)(uint32_t iHandle, int32_t iLamp, int32_t iOnColor, int32_t iOffColor,
                                         int32_t iSpeed);
typedef void (*airlite_track_state_t)(uint32_t iHandle, int32_t iModule, int32_t iState);
// airlite_remote_on, _comm, _cough, _vt (module), airlite_remote_cue (cue type).
typedef int32_t (*airlite_remote_action_t)(uint32_t iHandle, int32_t iTarget, int32_t iAction);
typedef int32_t (*airlite_remote_cue_reset_t)(uint32_t iHandle);
// airlite_auto_cue_announcer, airlite_auto_cue_crm, airlite_remote_non_stop.
typedef int32_t (*airlite_handle_action_t)(uint32_t iHandle, int32_t iAction);

#ifdef __cplusplus
}
#endif
