#pragma once

// The dialog of the Nexus schedule importer: how the hour is cut into
// blocks and what is dropped, and which server connection it asks: one of
// the Nexus module's connections (stored by its URL and Default station
// ID) or, with "Configure here", the importer's own connection settings,
// edited on a copy with the connection dialog. GUI thread only.

#include "GUI/BaseConfigForm.h"

#include <functional>

class INexusBackendSettings;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TNexusExtPlaylistImporterConfigForm : public TBaseConfigForm
{
    KV_CLASS(TNexusExtPlaylistImporterConfigForm, TBaseConfigForm)

public:
    TNexusExtPlaylistImporterConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TNexusExtPlaylistImporterConfigForm() override;

    QComboBox* ConnectionBox() const { return cbConnection; }
    QPushButton* ConfigureButton() const { return btnConfigure; }
    // The copy "Configure here" edits.
    INexusBackendSettings* LocalSettings() const { return fLocalSettings.Get(); }
    // Edits the copy with iEditor (default: the connection dialog); tests answer it.
    void ConfigureHere(const std::function<bool(INexusBackendSettings*)>& iEditor = {});

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void UpdateConfigureButton();

    QCheckBox* cbSplitBlocks = nullptr;
    QLineEdit* edSplitBlocksKeyword = nullptr;
    QCheckBox* cbErrorOnUnscheduled = nullptr;
    QCheckBox* cbFilterLognotes = nullptr;
    QCheckBox* cbFilterNoExport = nullptr;
    QComboBox* cbConnection = nullptr;
    QPushButton* btnConfigure = nullptr;
    // The module's connections as the drop-down lists them (row - 1).
    QList<TRef<INexusBackendSettings>> fConnections;
    TRef<INexusBackendSettings> fLocalSettings;
};
