#pragma once

// TDBAdvertisingSettingsForm: "Advertising Settings", where an
// administrator defines a station's advertising blocks (names, where the
// spots come from, regions, opener, closer, inliner, the block's container)
// and the eight import sources. "Apply" and "OK" store the station value
// "AdvertisingConfig"; "Export..." and "Import..." move the same document
// through a JSON file. Below "Administrator" everything is shown read-only.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "modules/DBAdvertising/DBAdvertisingConfig.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimeEdit;

class TDBAdvertisingSettingsForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBAdvertisingSettingsForm, TBaseDBAccessForm)

public:
    TDBAdvertisingSettingsForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDBAccess, IInterface* iContext,
                               IInstanceData* iInstance);
    ~TDBAdvertisingSettingsForm() override;

    // The file dialogs and the item picker, replaceable by tests; each
    // returns empty for Cancel.
    struct THooks
    {
        std::function<QString()> ExportFileName;
        std::function<QString()> ImportFileName;
        std::function<QString(const QString& iCurrentID)> PickItem;
    };
    THooks Hooks;

    const TDBAdvertisingConfig& Config() const { return fConfig; }
    bool ReadOnly() const { return fReadOnly; }

    // The buttons' work; errors raise.
    void Apply();
    void ExportToFile(const QString& iFileName) const;
    // Nothing changes when the file cannot be read or parsed.
    void ImportFromFile(const QString& iFileName);

    void SetBlockCount(int iCount);
    // -1: none.
    void FocusBlock(int iIndex);
    int FocusedBlock() const;
    // The text of a row of the block list.
    QString BlockRowText(int iBlock) const;

    QSpinBox* BlockCountEdit() const { return udBlockCount; }
    QListWidget* BlockList() const { return vstBlocks; }
    QLineEdit* NameEdit() const { return edName; }
    QComboBox* SourceCombo() const { return cbSource; }
    QSpinBox* RegionCountEdit() const { return udRegionCount; }
    QLineEdit* AliasEdit() const { return edAliasNumber; }
    QLineEdit* ColorEdit() const { return edContainerColor; }
    QComboBox* AutoFillCombo() const { return cbAutoFill; }
    QComboBox* ItemTypeCombo() const { return cbItemType; }
    QTimeEdit* ProjectedTimeEdit() const { return dtpProjectedTime; }
    QPushButton* OKButton() const { return btnOK; }
    QPushButton* ApplyButton() const { return btnApply; }
    QPushButton* ImportButton() const { return btnImport; }
    QPushButton* ConfigureButton() const { return btnConfigure; }

private:
    void ShowConfig();
    void FillList();
    void ShowBlock();
    void WriteBack();
    void UpdateControlStates();
    void PickItemInto(QString TAdBlockInfo::*iField, QLineEdit* iEdit);
    void ConfigureSource();
    QList<QWidget*> DetailControls() const;
    void Guarded(const std::function<void()>& iAction);

    TDBAdvertisingConfig fConfig;
    bool fDontUpdate = false;
    QString fStation;
    bool fReadOnly = false;

    QSpinBox* udBlockCount;
    QListWidget* vstBlocks;
    QLineEdit* edName;
    QComboBox* cbSource;
    QPushButton* btnConfigure;
    QSpinBox* udRegionCount;
    QLineEdit* edOpener;
    QLineEdit* edCloser;
    QLineEdit* edInliner;
    QCheckBox* cbAlwaysContainer;
    QLineEdit* edContainerArtist;
    QLineEdit* edContainerTitle;
    QComboBox* cbItemType;
    QLineEdit* edContainerColor;
    QComboBox* cbAutoFill;
    QLineEdit* edFiller;
    QLineEdit* edAliasNumber;
    QTimeEdit* dtpProjectedTime;
    QPushButton* btnOK;
    QPushButton* btnApply;
    QPushButton* btnCancel;
    QPushButton* btnExport;
    QPushButton* btnImport;
};
