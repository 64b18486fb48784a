#pragma once

// The calls of the Airence console's device library as this program makes
// them: a plain C interface, so any library that exports these names (the
// maker's, or a stand-in) can be loaded. Switches count 1 to 39, lamps 1 to
// 24 (255 all); colours and speeds pass as the ordinals of TAirenceColor
// and TAirenceBlinkSpeed. The callbacks come on the library's own thread.

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*airence_control_signal_cb)(int iSwitch, int iState, void* iUser);
typedef void (*airence_encoder_cb)(int iDirection, unsigned char iValue, void* iUser);

// 0 on success, else an error code.
typedef int (*airenceOpen_t)(void);
typedef void (*airenceClose_t)(void);
typedef void (*airenceSetLed_t)(int iNumber, int iColor);
typedef void (*airenceSetLedBlink_t)(int iNumber, int iOnColor, int iOffColor, int iSpeed);
typedef void (*airenceEnableLogging_t)(int iEnable);
typedef void (*airenceSetReadMode_t)(int iMode);
typedef void (*airenceSetControlSignalChangeCB_t)(airence_control_signal_cb iCallback, void* iUser);
typedef void (*airenceClearControlSignalChangeCB_t)(void);
typedef void (*airenceSetEncoderChangeCB_t)(airence_encoder_cb iCallback, void* iUser);
typedef void (*airenceClearEncoderChangeCB_t)(void);

#ifdef __cplusplus
}
#endif
