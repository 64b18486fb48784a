#pragma once

// TNetworkSyncConfigPageForm: the "Advanced\Network Sync" page of the
// configuration dialog. It finds the network sync module among the
// instance's modules and fills its controls from the module's settings;
// ApplyConfig sets them on the module (the UDP listener restarts once, at
// the end), SaveConfig writes the module's current settings to category
// "NetworkSync" ("UDP", "OnAirSync", "Commands"). Without the module the
// page shows its controls and changes nothing.
//
// A GUI object: create and use it on the GUI thread.

#include "Foundation/Interface.h"
#include "GUI/BaseConfigForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>

class INetworkSyncModule;

class TNetworkSyncConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TNetworkSyncConfigPageForm, TBaseConfigPageForm)

public:
    TNetworkSyncConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TNetworkSyncConfigPageForm() override;

    // Sets UDPEnabled, UDPPort (kept when the edit holds no number) and
    // UDPBindIP in one update, then the ON AIR sync and command settings.
    void ApplyConfig() override;
    void SaveConfig() override;

    QTabWidget* Tabs() const { return fTabs; }
    QCheckBox* UDPEnabledCheck() const { return fUDPEnabledCheck; }
    QLineEdit* UDPPortEdit() const { return fUDPPortEdit; }
    QLineEdit* UDPBindIPEdit() const { return fUDPBindIPEdit; }
    QCheckBox* OnAirSyncEnabledCheck() const { return fOnAirSyncEnabledCheck; }
    QLineEdit* OnAirSyncClientIDEdit() const { return fOnAirSyncClientIDEdit; }
    // Read-only text, changed with its arrows (0..100).
    QSpinBox* OnAirSyncGroupIDEdit() const { return fOnAirSyncGroupIDEdit; }
    QLineEdit* OnAirSyncDefaultClientIDEdit() const { return fOnAirSyncDefaultClientIDEdit; }
    QLineEdit* CommandPrefixOutgoingEdit() const { return fCommandPrefixOutgoingEdit; }
    QPlainTextEdit* CommandPrefixIncomingMemo() const { return fCommandPrefixIncomingMemo; }

private:
    void BuildControls();
    void LoadFromModule();

    TRef<INetworkSyncModule> fModule;
    QTabWidget* fTabs = nullptr;
    QCheckBox* fUDPEnabledCheck = nullptr;
    QLineEdit* fUDPPortEdit = nullptr;
    QLineEdit* fUDPBindIPEdit = nullptr;
    QCheckBox* fOnAirSyncEnabledCheck = nullptr;
    QLineEdit* fOnAirSyncClientIDEdit = nullptr;
    QSpinBox* fOnAirSyncGroupIDEdit = nullptr;
    QLineEdit* fOnAirSyncDefaultClientIDEdit = nullptr;
    QLineEdit* fCommandPrefixOutgoingEdit = nullptr;
    QPlainTextEdit* fCommandPrefixIncomingMemo = nullptr;
};
