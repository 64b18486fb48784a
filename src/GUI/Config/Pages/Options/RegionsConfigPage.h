#pragma once

// TRegionsConfigPageForm: the page "Regionalization": the number of
// regions used in playout, the custom mapping, the codes and names of
// regions 1 to 255 (edited in TEditRegionConfigForm) and the
// regionalisation options. Saving rebuilds the section "Regions" of the
// main category, so a cleared region loses both its keys.
//
// TEditRegionConfigForm: the dialog "Edit Region Names", a grid of the 255
// regions ("Region" read-only, "Code", "Name"); it edits a copy that OK
// hands back.

#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/BaseConfigForm.h"

#include <QDialog>

#include <functional>

class TOptionCheckList;
class TUpDownEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TEditRegionConfigForm : public QDialog
{
public:
    TEditRegionConfigForm(QWidget* iParent, const TRegionConfigArray& iRegions);

    // The grid's codes and names.
    TRegionConfigArray Regions() const;
    QTableWidget* Grid() const { return fGrid; }

private:
    QTableWidget* fGrid = nullptr;
};

class TRegionsConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TRegionsConfigPageForm, TBaseConfigPageForm)

public:
    TRegionsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);

    void SaveConfig() override;
    // Opens the region names dialog on a copy of the regions.
    void EditRegions();

    const TRegionConfigArray& Regions() const { return fRegions; }
    TUpDownEdit* ActiveCountEdit() const { return fActiveCount; }
    QLineEdit* MappingEdit() const { return fMapping; }
    TOptionCheckList* OptionsList() const { return fOptions; }
    QPushButton* EditButton() const { return fEdit; }
    // Runs the dialog; false for Cancel (tests answer it).
    std::function<bool(TEditRegionConfigForm& iDialog)> RunDialog;

private:
    TRegionConfigArray fRegions;
    TUpDownEdit* fActiveCount = nullptr;
    QLineEdit* fMapping = nullptr;
    TOptionCheckList* fOptions = nullptr;
    QPushButton* fEdit = nullptr;
};
