#pragma once

// TBaseRemoteActionConfigForm: the base of the forms of remote actions. The
// actions' tab "Options" holds the group "Remote": one entry "Remote %d" per
// configured remote of the action's kind, in the order of the remote list
// (entry i is RemoteID i), or "Default remote" when there is none. A
// stored RemoteID beyond the entries selects nothing; saving without a
// choice stores -1.

#include "Actions/Forms/ActionConfigForms.h"

#include <QComboBox>
#include <QList>
#include <QTabWidget>

#include <functional>

class IRemote;

using TRemoteKindMatcher = std::function<bool(IInterface* iRemote)>;

template <class I>
TRemoteKindMatcher RemotesOfKind()
{
    return [](IInterface* iRemote) { return Supports<I>(iRemote); };
}

class TBaseRemoteActionConfigForm : public TBaseActionConfigForm
{
    KV_CLASS(TBaseRemoteActionConfigForm, TBaseActionConfigForm)

public:
    // iKind tells the remotes of the action's kind; without one none matches.
    TBaseRemoteActionConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance,
                                TRemoteKindMatcher iKind = {});
    ~TBaseRemoteActionConfigForm() override;

    QComboBox* RemoteCombo() const { return fRemoteCombo; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* fRemoteCombo = nullptr;
    QList<TRef<IRemote>> fRemotes;
};
