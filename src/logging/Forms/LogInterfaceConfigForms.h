#pragma once

// The configuration-form bases of the item log outputs. The base form shows
// the settings every output has: the scope, item types, regions, delays,
// text encoding and options; the file form adds the target file. Output
// forms derive from them and add their own controls with links.

#include "GUI/BaseConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

class TBaseLogInterfaceConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseLogInterfaceConfigForm, TBaseConfigForm)

public:
    TBaseLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseLogInterfaceConfigForm() override;

    QTabWidget* Tabs() const { return fTabs; }
    QListWidget* ScopeList() const { return fScopeList; }
    QListWidget* ItemTypeList() const { return fItemTypeList; }
    QListWidget* RegionList() const { return fRegionList; }
    QListWidget* OptionList() const { return fOptionList; }
    QSpinBox* DelayEdit() const { return fDelayEdit; }
    QSpinBox* NotPlayingDelayEdit() const { return fNotPlayingDelayEdit; }
    QComboBox* TextEncodingCombo() const { return fTextEncodingCombo; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QTabWidget* fTabs = nullptr;
    QListWidget* fScopeList = nullptr;
    QListWidget* fItemTypeList = nullptr;
    QWidget* fRegionsTab = nullptr;
    QListWidget* fRegionList = nullptr;
    QSpinBox* fDelayEdit = nullptr;
    QSpinBox* fNotPlayingDelayEdit = nullptr;
    QComboBox* fTextEncodingCombo = nullptr;
    QListWidget* fOptionList = nullptr;
};

class TBaseFileLogInterfaceConfigForm : public TBaseLogInterfaceConfigForm
{
    KV_CLASS(TBaseFileLogInterfaceConfigForm, TBaseLogInterfaceConfigForm)

public:
    TBaseFileLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseFileLogInterfaceConfigForm() override;

    QLineEdit* FilenameEdit() const { return fFilenameEdit; }
    QCheckBox* OverwriteCheck() const { return fOverwriteCheck; }
    QCheckBox* UTF8EncodingCheck() const { return fUTF8EncodingCheck; }

private:
    void SelectFile();

    QLineEdit* fFilenameEdit = nullptr;
    QPushButton* fBrowseButton = nullptr;
    QCheckBox* fOverwriteCheck = nullptr;
    QCheckBox* fUTF8EncodingCheck = nullptr;
};
