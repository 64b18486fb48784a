#pragma once

// Opening a console's serial port for a remote that reads it on its own
// message queue: a port that cannot open is logged against the remote, not
// raised, so turning the remote on never fails and the rest of the remotes
// start.

#include <QString>

class IComPort;
class IInstanceData;
class TMessageQueue;

// The instance's port iName, open and observed by iQueue; null (with
// "Error opening serial port for <caption>: <why>" in the system log)
// when it cannot open.
IComPort* OpenObservedComPort(IInstanceData* iInstance, TMessageQueue* iQueue, const QString& iName,
                              const QString& iCaption);
