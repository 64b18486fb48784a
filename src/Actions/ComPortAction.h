#pragma once

// TComPortAction ("ComPortSend"): sends its data to a serial port of the
// instance (Remotes/SerialPortManagerIntf.h), to switch studio equipment:
// text or hexadecimal bytes (Actions/ComPortData.h). No line end is added.
// The bytes are queued for the port's thread; the action does not wait for
// them to go out.

#include "Actions/BaseAction.h"

#include <QString>

class IComPortAction : public virtual IInterface
{
    KV_INTERFACE_ID("{7A3D9E15-2B64-4C08-8F71-D5E0B2A6C943}")
public:
    virtual QString GetData() const = 0;
    virtual void SetData(const QString& iValue) = 0;
    // "COM1".
    virtual QString GetPort() const = 0;
    virtual void SetPort(const QString& iValue) = 0;

protected:
    ~IComPortAction() override = default;
};

class TComPortAction final : public TBaseAction, public virtual IComPortAction
{
    KV_CLASS(TComPortAction, TBaseAction)

public:
    explicit TComPortAction(IInstanceData* iInstance);

    // "<description> (<port>, <data>)".
    QString GetCaption() const override;
    QString GetData() const override;
    void SetData(const QString& iValue) override;
    QString GetPort() const override;
    void SetPort(const QString& iValue) override;

protected:
    ~TComPortAction() override;

    // Raises for invalid data before anything is sent, the manager's
    // "Invalid serial port: %s" for an unknown port, and the port's error
    // when it cannot be opened. Empty data sends nothing.
    void DoExecute(int iDefaultPlaylist, double iTimeOffset) override;

private:
    QString fData;
    QString fPort;
};
