#pragma once

// TEditDBSchedulerSettingsForm: edits how the built-in scheduler picks items
// from a folder (strategy, separations, penalties, variance, the advanced
// rotation's sort order). It is embedded without border in a page of its
// host dialog. The folder variant adds the rotation's next index.
//
// A number field moves its spin box only to a number that was typed: the
// value read back is always the spin box's.

#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "DB/Generator/DBSchedulerSettings.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TEditDBSchedulerSettingsForm : public TBaseDBAccessForm
{
    KV_CLASS(TEditDBSchedulerSettingsForm, TBaseDBAccessForm)

public:
    TEditDBSchedulerSettingsForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext, IInstanceData* iInstance);
    ~TEditDBSchedulerSettingsForm() override;

    void SetSettings(const TDBSchedulerSettings& iValue);
    TDBSchedulerSettings GetSettings() const;

    QComboBox* SelectionMode() const { return cbSelectionMode; }
    QComboBox* AdvancedRotationSortOrder() const { return cbAdvancedRotationSortOrder; }
    QGroupBox* SmartGroup() const { return gbSmart; }
    QGroupBox* AdvancedRotationGroup() const { return gbAdvancedRotation; }
    // The spin box of a number field by its edit's name ("edVariance" ...).
    QSpinBox* NumberField(const QString& iName) const;

protected:
    QGroupBox* gbAdvancedRotation;

private:
    void UpdateEnabledState();

    QComboBox* cbSelectionMode;
    QComboBox* cbAdvancedRotationSortOrder;
    QLineEdit* edAdvancedRotationSortOrderAttribute;
    QGroupBox* gbSmart;
    QList<QSpinBox*> fNumbers;
};

class TEditDBFolderSchedulerSettingsForm : public TEditDBSchedulerSettingsForm
{
    KV_CLASS(TEditDBFolderSchedulerSettingsForm, TEditDBSchedulerSettingsForm)

public:
    TEditDBFolderSchedulerSettingsForm(QWidget* iOwner, IDBAccess* iDBAccess, IInterface* iContext,
                                       IInstanceData* iInstance);
    ~TEditDBFolderSchedulerSettingsForm() override;

    // 0 shows an empty field; an empty or unreadable field reads 0.
    qint64 AdvancedRotationNextIndex() const;
    void SetAdvancedRotationNextIndex(qint64 iValue);

    QLineEdit* NextIndexEdit() const { return edAdvancedRotationNextIndex; }
    QPushButton* ResetButton() const { return btnAdvancedRotationNextIndexReset; }

private:
    QLineEdit* edAdvancedRotationNextIndex;
    QPushButton* btnAdvancedRotationNextIndexReset;
};
