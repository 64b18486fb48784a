/*
 * Gets a shared port from the instance's manager, opens it and attaches the caller's queue,
 * turning any failure into a log entry and a null result.
 */
#include "Remotes/Serial/ObservedComPort.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "logging/SystemLogIntf.h"

IComPort* OpenObservedComPort(IInstanceData* iInstance, TMessageQueue* iQueue, const QString& iName,
                              const QString& iCaption)
{
    try {
        ISerialPortManager* manager = iInstance->GetSerialPortManager();
        if (!manager)
            throw EMessage(QStringLiteral("The instance has no serial ports"));
        IComPort* port = manager->GetPort(iName);
        // Opened before it is observed, so a port that fails to open leaves no observation behind
        // on the queue.
        port->Open();
        iQueue->BeginObserve(port);
        // The port still belongs to the manager; the caller must not delete it.
        return port;
    } catch (const Exception& error) {
        iInstance->GetSystemLog()->Log(
            lcError, QStringLiteral("Error opening serial port for %1: %2").arg(iCaption, error.Message()));
        return nullptr;
    }
}
