#pragma once

// Errors of the audio engine: the texts of the audio library's error codes
// and the exception a failed library call raises ("%s: %s", the call and
// the text).

#include "Foundation/Exceptions.h"

#include <QString>

KV_DECLARE_EXCEPTION(EBassAudio, Exception)

// The text of a library error code; a code without a text of its own gives
// "BASS error %d".
QString BassErrorToText(int iCode);

// Raises EBassAudio "<iName>: <text of iCode>", followed by ": <iDetail>"
// when there is one (what the layer found out, as AlGetLastErrorText).
[[noreturn]] void RaiseBassError(const QString& iName, int iCode, const QString& iDetail = QString());
// Raises as RaiseBassError with the calling thread's last layer error and its text.
[[noreturn]] void RaiseBassError(const QString& iName);
// Raises as RaiseBassError when iOk is false; the layer's error is read at once.
inline void BassCheck(const QString& iName, bool iOk)
{
    if (!iOk)
        RaiseBassError(iName);
}

// Raises EListError "Item not found": the device managers' answer for a
// device number they do not hold.
[[noreturn]] void RaiseDeviceNotFound();
