#pragma once

// TK8055RemoteConfigForm ("Configure K8055 Remote"): the card address and
// the poll interval, and the command of each digital input for going on
// and for going off.

#include "Remotes/Forms/BaseRemoteConfigForm.h"

#include <QSpinBox>
#include <QTableWidget>

class TK8055RemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TK8055RemoteConfigForm, TBaseRemoteConfigForm)

public:
    TK8055RemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TK8055RemoteConfigForm() override;

    QSpinBox* AddressEdit() const { return fAddressEdit; }
    QSpinBox* IntervalEdit() const { return fIntervalEdit; }
    // Rows "Input 1" to "Input 5", column 1 the command.
    QTableWidget* OnList() const { return fOnList; }
    QTableWidget* OffList() const { return fOffList; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QTableWidget* NewCommandList(QWidget* iParent) const;

    QSpinBox* fAddressEdit = nullptr;
    QSpinBox* fIntervalEdit = nullptr;
    QTableWidget* fOnList = nullptr;
    QTableWidget* fOffList = nullptr;
};
