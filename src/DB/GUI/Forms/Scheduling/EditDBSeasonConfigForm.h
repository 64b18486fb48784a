#pragma once

// The two dialogs that edit one season of a station (a name and a list of
// date periods) on a copy: "Configure Season" and "Edit Period", and the
// plain OK/Cancel dialog base they share. The caller stores the result.
//
// GUI thread.

#include "DB/DBTypes.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <functional>

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

// A program form with "OK" (default) and "Cancel" at the bottom; the
// descendants fill MainLayout().
class TBaseOkCancelForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseOkCancelForm, TBaseInstanceForm)

public:
    TBaseOkCancelForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseOkCancelForm() override;

    QPushButton* OKButton() const { return fOK; }
    QPushButton* CancelButton() const { return fCancel; }

protected:
    QVBoxLayout* MainLayout() const { return fMain; }

private:
    QVBoxLayout* fMain = nullptr;
    QPushButton* fOK = nullptr;
    QPushButton* fCancel = nullptr;
};

class TEditDBSeasonPeriodForm : public TBaseOkCancelForm
{
    KV_CLASS(TEditDBSeasonPeriodForm, TBaseOkCancelForm)

public:
    TEditDBSeasonPeriodForm(QWidget* iOwner, const TDBSeasonPeriod& iPeriod, IInterface* iContext,
                            IInstanceData* iInstance);
    ~TEditDBSeasonPeriodForm() override;

    // Any pair of dates, a last day before the first one too.
    TDBSeasonPeriod GetPeriod() const;

    QDateEdit* FirstDayEdit() const { return fFirstDay; }
    QDateEdit* LastDayEdit() const { return fLastDay; }
    QCheckBox* YearlyBox() const { return fYearly; }

private:
    QDateEdit* fFirstDay = nullptr;
    QDateEdit* fLastDay = nullptr;
    QCheckBox* fYearly = nullptr;
};

// "First Day" and "Last Day" of a period row: the dates in the long date
// format, the last one followed by " (yearly)" for a yearly period.
QString SeasonPeriodFirstDayText(const TDBSeasonPeriod& iPeriod);
QString SeasonPeriodLastDayText(const TDBSeasonPeriod& iPeriod);

class TEditDBSeasonConfigForm : public TBaseOkCancelForm
{
    KV_CLASS(TEditDBSeasonConfigForm, TBaseOkCancelForm)

public:
    // Runs "Edit Period" on a period; true on OK with the result in ioPeriod.
    using TEditPeriod = std::function<bool(TDBSeasonPeriod& ioPeriod)>;

    TEditDBSeasonConfigForm(QWidget* iOwner, const TDBSeasonConfig& iConfig,
                            TDBTemplateAssignmentCondition iCondition, IInterface* iContext,
                            IInstanceData* iInstance);
    ~TEditDBSeasonConfigForm() override;

    TDBSeasonConfig GetConfig() const;
    TDBTemplateAssignmentCondition Condition() const { return fCondition; }

    // The tool bar's actions.
    void AddPeriod();
    void RemovePeriods();
    void ConfigurePeriod();

    QLineEdit* NameEdit() const { return fName; }
    QTreeWidget* PeriodList() const { return fPeriods; }
    QAction* AddAction() const { return fAdd; }
    QAction* RemoveAction() const { return fRemove; }
    QAction* ConfigureAction() const { return fConfigure; }
    // Default: the period dialog, shown modally.
    void SetEditPeriod(TEditPeriod iValue) { fEditPeriod = std::move(iValue); }

private:
    void AddRow(const TDBSeasonPeriod& iPeriod);
    void ShowRow(int iRow);
    void UpdateActions();
    bool EditPeriod(TDBSeasonPeriod& ioPeriod);

    const TDBTemplateAssignmentCondition fCondition;
    QVector<TDBSeasonPeriod> fRows;
    QLineEdit* fName = nullptr;
    QTreeWidget* fPeriods = nullptr;
    QAction* fAdd = nullptr;
    QAction* fRemove = nullptr;
    QAction* fConfigure = nullptr;
    TEditPeriod fEditPeriod;
};
