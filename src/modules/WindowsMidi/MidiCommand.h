#pragma once

// TMidiCommand: one rule of a MIDI remote: a status byte (with its channel)
// and a first data byte that must match exactly, a condition on the second
// data byte, and the text command run on a match, in which "$DATA2" stands
// for the received second data byte. TMidiCommandList holds them in order.

#include "Actions/RemoteTypes.h"
#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"
#include "modules/WindowsMidi/MidiLegacyMessage.h"

#include <QString>
#include <QtGlobal>

class IMidiCommand : public virtual IConfigObject
{
    KV_INTERFACE_ID("{94D5D6E5-49BE-4846-959E-A643D2417715}")
public:
    virtual int GetStatus() const = 0;
    virtual void SetStatus(int iValue) = 0;
    virtual int GetData1() const = 0;
    virtual void SetData1(int iValue) = 0;
    virtual int GetData2() const = 0;
    virtual void SetData2(int iValue) = 0;
    virtual TDataCondition GetData2Condition() const = 0;
    virtual void SetData2Condition(TDataCondition iValue) = 0;
    virtual QString GetCommand() const = 0;
    virtual void SetCommand(const QString& iValue) = 0;
    // Status and data 1 equal, data 2 passes the condition; Enabled is not looked at.
    virtual bool Matches(quint8 iStatus, quint8 iData1, quint8 iData2) const = 0;
    // An enabled command that matches hands its text, "$DATA2" replaced, to
    // the instance's remote controller.
    virtual void ExecuteIfMatches(quint8 iStatus, quint8 iData1, quint8 iData2) = 0;

protected:
    ~IMidiCommand() override = default;
};

class IMidiCommandList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{A4003CF7-640F-4D71-9862-6588CD144680}")
public:
    virtual TRef<IMidiCommand> GetItem(int iIndex) const = 0;

protected:
    ~IMidiCommandList() override = default;
};

class TMidiCommand final : public TConfigObject, public virtual IMidiCommand
{
    KV_CLASS(TMidiCommand, TConfigObject)

public:
    explicit TMidiCommand(IInstanceData* iInstance);

    int GetStatus() const override;
    void SetStatus(int iValue) override;
    int GetData1() const override;
    void SetData1(int iValue) override;
    int GetData2() const override;
    void SetData2(int iValue) override;
    TDataCondition GetData2Condition() const override;
    void SetData2Condition(TDataCondition iValue) override;
    QString GetCommand() const override;
    void SetCommand(const QString& iValue) override;
    bool Matches(quint8 iStatus, quint8 iData1, quint8 iData2) const override;
    void ExecuteIfMatches(quint8 iStatus, quint8 iData1, quint8 iData2) override;

protected:
    ~TMidiCommand() override;

private:
    qint32 fStatus = 0;
    qint32 fData1 = 0;
    qint32 fData2 = 0;
    TDataCondition fData2Condition = dcEquals;
    QString fCommand;
};

class TMidiCommandList final : public TConfigObjectList, public virtual IMidiCommandList
{
    KV_CLASS(TMidiCommandList, TConfigObjectList)

public:
    explicit TMidiCommandList(IInstanceData* iInstance);
    TMidiCommandList(IInstanceData* iInstance, bool iOwnsObjects);

    TRef<IMidiCommand> GetItem(int iIndex) const override;

protected:
    ~TMidiCommandList() override;

    // Every item is a MIDI command.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};
