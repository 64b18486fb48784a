#pragma once

// - TSoftwareUpdateConfigPageForm "Advanced\Software Update" (also at run
//   time): the program's version and the stored wish to check for updates
//   ("CheckForUpdates" of section "AutoUpdate"). This build has no update
//   checker, so the page says so and "Check now..." stays disabled.
// - TUpgradeConfigPageForm "Advanced\Upgrade": imports the configuration
//   of an older version into the root folder (the start-up import, forced)
//   and then asks the dialog to close without saving.

#include "GUI/BaseConfigForm.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

class TSoftwareUpdateConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TSoftwareUpdateConfigPageForm, TBaseConfigPageForm)

public:
    TSoftwareUpdateConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;

    QLabel* VersionLabel() const { return fVersion; }
    QCheckBox* AutomaticCheckBox() const { return fAutomatic; }
    QPushButton* CheckNowButton() const { return fCheckNow; }

private:
    QLabel* fVersion = nullptr;
    QCheckBox* fAutomatic = nullptr;
    QPushButton* fCheckNow = nullptr;
};

class TUpgradeConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TUpgradeConfigPageForm, TBaseConfigPageForm)

public:
    TUpgradeConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void ImportConfiguration();

    QPushButton* ImportButton() const { return fImport; }
    // The import (true when it imported) and the message after it (tests
    // answer them).
    std::function<bool(const QString& iRootFolder)> RunImport;
    std::function<void(const QString& iText)> ShowInformation;

private:
    QPushButton* fImport = nullptr;
};

// The message after a restored or imported configuration.
QString ConfigImportedText();
