#pragma once

// TSerialPortManager: the instance's one table of serial ports (see
// Remotes/SerialPortManagerIntf.h). A port object is made on the first
// GetPort for its name and lives, open or not, until the manager goes.
//
// A port "exists on this machine" when its device file (the key "Device" of
// its section in category "serial", else /dev/ttyS<n-1>) is a serial port
// the system reports, or is configured explicitly and exists (a USB adapter
// under another name, a pseudo-terminal). With "serial"/"Options"/
// "ShowAllPorts" on, all of COM1 to COM50 are listed and accepted.

#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/UpdateObject.h"
#include "Remotes/Serial/ComPortAdapter.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

class TSerialPortManager final : public TUpdateObject, public virtual ISerialPortManager
{
    KV_CLASS(TSerialPortManager, TUpdateObject)

public:
    static constexpr int cMaxPortNumber = 50;

    explicit TSerialPortManager(IInstanceData* iInstance);

    TRef<IStrings> GetPortList() const override;
    IComPort* GetPort(const QString& iName) override;

protected:
    ~TSerialPortManager() override;

private:
    // iSystemDevices: SystemSerialDevices of the .cpp, asked once per call.
    bool PortExists(int iNumber, const QStringList& iSystemDevices) const;

    bool fShowAllPorts = false;
    // Built on first use.
    mutable std::optional<QStringList> fPortList;
    // Name to port; the manager owns the ports.
    std::vector<std::pair<QString, TOwnedInstanceObject<TComPortAdapter>>> fPorts;
};
