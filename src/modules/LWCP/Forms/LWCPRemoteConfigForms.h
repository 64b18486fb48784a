#pragma once

// The forms of the LWCP remotes. TBaseLWCPRemoteConfigForm adds the page
// "Monitor": while the form is open it shows what the remote sends and
// receives, "<date and time>: send|receive: <line>", the last 50 lines
// (the remote masks the password in its copy of the login). The VX form
// adds on the connection page "Authentication" (user, masked password) and
// "Settings" (studio ID or name), linked to User, Password and Studio.

#include "Remotes/Forms/NetworkRemoteConfigForms.h"

#include <QPlainTextEdit>

#include <memory>

class TVCLMessageQueue;
struct TMessageRec;

class TBaseLWCPRemoteConfigForm : public TBaseTCPRemoteConfigForm
{
    KV_CLASS(TBaseLWCPRemoteConfigForm, TBaseTCPRemoteConfigForm)

public:
    static constexpr int cMonitorLines = 50;

    TBaseLWCPRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseLWCPRemoteConfigForm() override;

    QPlainTextEdit* Monitor() const { return fMonitor; }
    // One monitor line; the oldest goes beyond the bound.
    void AddMonitorLine(const QString& iDirection, const QString& iLine);

protected:
    void DoLoad(IInterface* iObject) override;

private:
    void HandleMessage(const TMessageRec& iMessage);

    QPlainTextEdit* fMonitor = nullptr;
    std::unique_ptr<TVCLMessageQueue> fQueue;
    TRef<IInterface> fObserved;
};

class TVXLWCPRemoteConfigForm : public TBaseLWCPRemoteConfigForm
{
    KV_CLASS(TVXLWCPRemoteConfigForm, TBaseLWCPRemoteConfigForm)

public:
    TVXLWCPRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TVXLWCPRemoteConfigForm() override;

    QLineEdit* UserEdit() const { return fUserEdit; }
    QLineEdit* PasswordEdit() const { return fPasswordEdit; }
    QLineEdit* StudioEdit() const { return fStudioEdit; }

private:
    QLineEdit* fUserEdit = nullptr;
    QLineEdit* fPasswordEdit = nullptr;
    QLineEdit* fStudioEdit = nullptr;
};
