#pragma once

// TEmberPlusCommand: one rule of an Ember+ consumer remote: when the
// parameter at an identifier path reports a value that passes a condition,
// run a text command, in which "$VALUE" stands for the received value text.
// TEmberPlusCommandList holds a remote's rules in order.
//
// The command is cut into its single commands before "$VALUE" is filled
// in, and each is handed on whole, so a value from the console that holds
// ";" never adds a command of its own.

#include "Actions/RemoteTypes.h"
#include "Classes/Config/ConfigObject.h"
#include "Classes/Config/ConfigObjectList.h"

#include <QString>
#include <QStringList>

class IEmberPlusCommand : public virtual IConfigObject
{
    KV_INTERFACE_ID("{5B7E2A96-3D14-4C8F-9E61-A0C27F4B8D35}")
public:
    // Parameter equal (letter case counts), value passing the condition;
    // Enabled is not looked at.
    virtual bool Matches(const QString& iParameter, const QString& iValue) const = 0;
    // An enabled rule that matches hands its commands to the instance's
    // remote controller.
    virtual void ExecuteIfMatches(const QString& iParameter, const QString& iValue) = 0;
    virtual QString GetParameter() const = 0;
    virtual void SetParameter(const QString& iValue) = 0;
    virtual TDataCondition GetValueCondition() const = 0;
    virtual void SetValueCondition(TDataCondition iValue) = 0;
    virtual QString GetValue() const = 0;
    virtual void SetValue(const QString& iValue) = 0;
    virtual QString GetCommand() const = 0;
    virtual void SetCommand(const QString& iValue) = 0;

protected:
    ~IEmberPlusCommand() override = default;
};

class IEmberPlusCommandList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{C3A1F0D8-6E25-4B97-8A4C-1D9E5B72F064}")
public:
    virtual TRef<IEmberPlusCommand> GetItem(int iIndex) const = 0;

protected:
    ~IEmberPlusCommandList() override = default;
};

// The commands of iCommand with every "$VALUE" filled in, each ready to be
// run as one command.
QStringList FillEmberPlusCommand(const QString& iCommand, const QString& iValue);

class TEmberPlusCommand final : public TConfigObject, public virtual IEmberPlusCommand
{
    KV_CLASS(TEmberPlusCommand, TConfigObject)

public:
    explicit TEmberPlusCommand(IInstanceData* iInstance);

    bool Matches(const QString& iParameter, const QString& iValue) const override;
    void ExecuteIfMatches(const QString& iParameter, const QString& iValue) override;
    QString GetParameter() const override;
    void SetParameter(const QString& iValue) override;
    TDataCondition GetValueCondition() const override;
    void SetValueCondition(TDataCondition iValue) override;
    QString GetValue() const override;
    void SetValue(const QString& iValue) override;
    QString GetCommand() const override;
    void SetCommand(const QString& iValue) override;

protected:
    ~TEmberPlusCommand() override;

private:
    QString fParameter;
    TDataCondition fValueCondition = dcEquals;
    QString fValue;
    QString fCommand;
};

class TEmberPlusCommandList final : public TConfigObjectList, public virtual IEmberPlusCommandList
{
    KV_CLASS(TEmberPlusCommandList, TConfigObjectList)

public:
    explicit TEmberPlusCommandList(IInstanceData* iInstance);
    TEmberPlusCommandList(IInstanceData* iInstance, bool iOwnsObjects);

    TRef<IEmberPlusCommand> GetItem(int iIndex) const override;

protected:
    ~TEmberPlusCommandList() override;

    // Every item is a rule.
    void CheckInsert(IInterface* iItem, IInterface* iMetadata, int iIndex) override;
};
