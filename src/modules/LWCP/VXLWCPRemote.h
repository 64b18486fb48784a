#pragma once

// TVXLWCPRemote ("VXLWCP"): a Telos VX broadcast phone system over LWCP. On
// every connect it logs in with the configured user and password; a
// successful login selects the configured studio. Scripts call numbers and
// take, drop and hold lines; the studio's line events go to observers and
// scripts as MSG_VX_LINEEVENT. It issues no playout commands.
//
// The password is kept in the password form of the configuration and never
// appears in the clear in what observers, monitors or the log see.
//
// Threads: the login goes out on the client's connect thread, replies are
// handled on its read thread, both with the settings copied when the remote
// was turned on; the script operations run on the caller's thread.

#include "modules/LWCP/BaseLWCPRemote.h"

#include <mutex>

class TVXLWCPRemote final : public TBaseLWCPRemote, public virtual IVXLWCPRemote
{
    KV_CLASS(TVXLWCPRemote, TBaseLWCPRemote)

public:
    explicit TVXLWCPRemote(IInstanceData* iInstance);

    void SelectStudio(const QString& iValue) override;
    void CallNumber(int iLine, const QString& iNumber) override;
    void DropCall(int iLine) override;
    void TakeCall(int iLine) override;
    void HoldCall(int iLine, bool iReady) override;

    // The settings (the form edits them through their fields); not offered
    // to scripts, the password least of all.
    QString GetUser() const;
    void SetUser(const QString& iValue);
    QString GetPassword() const;
    void SetPassword(const QString& iValue);
    QString GetStudio() const;
    void SetStudio(const QString& iValue);

    // "studio.line" for 0, "studio.line#n" otherwise.
    static QString LineObject(int iLine);
    // What stands for a password in every copy that people see.
    static const QString cMaskedPassword;

protected:
    ~TVXLWCPRemote() override;

    void SetDefaults() override;
    void CaptureRunSettings() override;
    void DoAfterConnect(TBaseSimpleTCPClient* iSender) override;
    void HandleCommand(const QString& iVerb, const QString& iObject, const std::vector<TLWCPProperty>& iProperties,
                       IPersistentObject* iTree) override;

private:
    QString fUser;
    QString fPassword;
    QString fStudio;

    struct TRunSettings
    {
        QString User;
        QString Password;
        QString Studio;
    };
    TRunSettings RunSettings() const;
    mutable std::mutex fRunLock;
    TRunSettings fRun;
};
