#pragma once

// The configuration dialogs of the SAS remotes ("SAS Configuration"): the
// link ("Communication", filled by the serial and the TCP form), each
// player's console source and options, the cartwall's source and options,
// the voice-tracking sources, further sources for actions and scripts, the
// commands of the 64 GPIs, and a live monitor of the packets the remote
// sends and receives (the last 50). All pages edit one working copy of the
// remote's configuration record, handed to the remote on save.
//
// GUI objects: create and use them on the GUI thread. The remote's
// messages reach the monitor through a queue of the form's own.

#include "Remotes/Forms/BaseRemoteConfigForm.h"
#include "modules/SAS/SASConfigData.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>

class ISASRemote;

class TBaseSASRemoteConfigForm : public TBaseRemoteConfigForm
{
    KV_CLASS(TBaseSASRemoteConfigForm, TBaseRemoteConfigForm)

public:
    TBaseSASRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseSASRemoteConfigForm() override;

    static constexpr int cMonitorLines = 50;

    QWidget* CommunicationPage() const { return fCommunicationPage; }
    QLineEdit* PlayerSourceEdit() const { return fPlayerSourceEdit; }
    QListWidget* PlayerOptionList() const { return fPlayerOptionList; }
    QLineEdit* CartwallSourceEdit() const { return fCartwallSourceEdit; }
    QListWidget* CartwallOptionList() const { return fCartwallOptionList; }
    // By TSASConfigurableSource: player A, player B, microphone.
    QLineEdit* VTSourceEdit(TSASConfigurableSource iSource) const;
    QPlainTextEdit* OtherSourcesMemo() const { return fOtherSourcesMemo; }
    // Rows for GPI 1 to 64: "GPI#", "On", "Off".
    QTableWidget* GPIGrid() const { return fGPIGrid; }
    QComboBox* GPICommandBox(int iNumber, bool iOn) const;
    QPlainTextEdit* Monitor() const { return fMonitor; }
    const TSASRemoteConfigData& WorkingData() const { return fConfigData; }

    // A line for the monitor, with the time before it; the oldest go first.
    void AddMonitorLine(const QString& iText);

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    void DoPlayerTabChange() override;

private:
    void PlayerEdited();
    void Observe(ISASRemote* iRemote);
    void MessageReceived(const TMessageRec& iMessage);

    QWidget* fCommunicationPage = nullptr;
    QLineEdit* fPlayerSourceEdit = nullptr;
    QListWidget* fPlayerOptionList = nullptr;
    QLineEdit* fCartwallSourceEdit = nullptr;
    QListWidget* fCartwallOptionList = nullptr;
    QLineEdit* fVTSourceEdits[3] = {};
    QPlainTextEdit* fOtherSourcesMemo = nullptr;
    QTableWidget* fGPIGrid = nullptr;
    QPlainTextEdit* fMonitor = nullptr;
    QStringList fMonitorLines;
    TSASRemoteConfigData fConfigData;
    bool fShowingPlayer = false;
    TRef<ISASRemote> fObserved;
    TMessageHandle fQueue = 0;
};

class TSerialSASRemoteConfigForm final : public TBaseSASRemoteConfigForm
{
    KV_CLASS(TSerialSASRemoteConfigForm, TBaseSASRemoteConfigForm)

public:
    TSerialSASRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TSerialSASRemoteConfigForm() override;

    QComboBox* PortCombo() const { return fPortCombo; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QComboBox* fPortCombo = nullptr;
};

class TIPSASRemoteConfigForm final : public TBaseSASRemoteConfigForm
{
    KV_CLASS(TIPSASRemoteConfigForm, TBaseSASRemoteConfigForm)

public:
    TIPSASRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TIPSASRemoteConfigForm() override;

    QLineEdit* HostEdit() const { return fHostEdit; }
    QLineEdit* PortEdit() const { return fPortEdit; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QLineEdit* fHostEdit = nullptr;
    QLineEdit* fPortEdit = nullptr;
};
