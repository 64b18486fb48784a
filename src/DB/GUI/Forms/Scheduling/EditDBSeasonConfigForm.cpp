/*
 * Provides a modal base dialog with OK and Cancel and, on top of it, two editors: one for a single
 * period and one for a season with its name and list of periods. The season editor keeps the
 * periods in fRows and shows them as text in the tree fPeriods, where row i of the tree stands for
 * fRows[i]. Adding, removing and changing a period must therefore touch both. Edits stay inside
 * the form until the caller fetches them with GetConfig().
 */
#include "DB/GUI/Forms/Scheduling/EditDBSeasonConfigForm.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TBaseOkCancelForm, [](TClassInfoBuilder<TBaseOkCancelForm>&) {})
KV_DEFINE_CLASS(TEditDBSeasonPeriodForm, [](TClassInfoBuilder<TEditDBSeasonPeriodForm>&) {})
KV_DEFINE_CLASS(TEditDBSeasonConfigForm, [](TClassInfoBuilder<TEditDBSeasonConfigForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Uses the same long locale format as LongDateEdit(), so a date looks alike in the period list and
// in the editor.
QString LongDate(TDateTime iDay) { return QLocale().toString(iDay.ToQDate(), QLocale::LongFormat); }

QDateEdit* LongDateEdit(TDateTime iDay, QWidget* iParent)
{
    auto* edit = new QDateEdit(iDay.ToQDate(), iParent);
    edit->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

// ---- TBaseOkCancelForm ----

TBaseOkCancelForm::TBaseOkCancelForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    // Stays empty here and is filled by the derived forms. Its stretch of 1 gives it the spare
    // height, which keeps the button row at the bottom.
    fMain = new QVBoxLayout;
    layout->addLayout(fMain, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    fOK = new QPushButton(Tr("OK"), this);
    fOK->setObjectName(QStringLiteral("btnOk"));
    fOK->setDefault(true);
    fCancel = new QPushButton(Tr("Cancel"), this);
    fCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(fOK);
    bottom->addWidget(fCancel);
    layout->addLayout(bottom);
    // Both buttons only end the dialog with a result code; the derived forms store nothing on OK,
    // so the caller has to check the result and then read the values.
    connect(fOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(fCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TBaseOkCancelForm::~TBaseOkCancelForm() = default;

// ---- TEditDBSeasonPeriodForm ----

TEditDBSeasonPeriodForm::TEditDBSeasonPeriodForm(QWidget* iOwner, const TDBSeasonPeriod& iPeriod,
                                                 IInterface* iContext, IInstanceData* iInstance)
    : TBaseOkCancelForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Edit Period"));
    auto* form = new QFormLayout;
    fFirstDay = LongDateEdit(iPeriod.FirstDay, this);
    fLastDay = LongDateEdit(iPeriod.LastDay, this);
    fYearly = new QCheckBox(Tr("Repeat every year"), this);
    fYearly->setChecked(iPeriod.Yearly);
    form->addRow(Tr("First day:"), fFirstDay);
    form->addRow(Tr("Last day:"), fLastDay);
    form->addRow(fYearly);
    MainLayout()->addLayout(form);
}

TEditDBSeasonPeriodForm::~TEditDBSeasonPeriodForm() = default;

TDBSeasonPeriod TEditDBSeasonPeriodForm::GetPeriod() const
{
    TDBSeasonPeriod period;
    // The editors show dates only, so a time of day in the period passed to the constructor is not
    // carried over.
    period.FirstDay = TDateTime::FromDate(fFirstDay->date());
    period.LastDay = TDateTime::FromDate(fLastDay->date());
    period.Yearly = fYearly->isChecked();
    return period;
}

QString SeasonPeriodFirstDayText(const TDBSeasonPeriod& iPeriod) { return LongDate(iPeriod.FirstDay); }

QString SeasonPeriodLastDayText(const TDBSeasonPeriod& iPeriod)
{
    QString text = LongDate(iPeriod.LastDay);
    if (iPeriod.Yearly)
        text += u' ' + Tr("(yearly)");
    return text;
}

// ---- TEditDBSeasonConfigForm ----

TEditDBSeasonConfigForm::TEditDBSeasonConfigForm(QWidget* iOwner, const TDBSeasonConfig& iConfig,
                                                 TDBTemplateAssignmentCondition iCondition, IInterface* iContext,
                                                 IInstanceData* iInstance)
    : TBaseOkCancelForm(iOwner, iContext, iInstance)
    , fCondition(iCondition)
{
    setWindowTitle(Tr("Configure Season"));
    resize(480, 360);
    auto* general = new QGroupBox(Tr("General"), this);
    auto* generalLayout = new QFormLayout(general);
    fName = new QLineEdit(iConfig.Name, general);
    generalLayout->addRow(Tr("Name:"), fName);
    MainLayout()->addWidget(general);

    auto* periods = new QGroupBox(Tr("Periods"), this);
    auto* periodsLayout = new QVBoxLayout(periods);
    auto* tools = new QToolBar(periods);
    fAdd = tools->addAction(Tr("Add"), this, &TEditDBSeasonConfigForm::AddPeriod);
    fRemove = tools->addAction(Tr("Remove"), this, &TEditDBSeasonConfigForm::RemovePeriods);
    fConfigure = tools->addAction(Tr("Configure..."), this, &TEditDBSeasonConfigForm::ConfigurePeriod);
    periodsLayout->addWidget(tools);
    fPeriods = new QTreeWidget(periods);
    fPeriods->setRootIsDecorated(false);
    fPeriods->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fPeriods->setSelectionBehavior(QAbstractItemView::SelectRows);
    fPeriods->setHeaderLabels({Tr("First Day"), Tr("Last Day")});
    periodsLayout->addWidget(fPeriods, 1);
    MainLayout()->addWidget(periods, 1);

    for (const TDBSeasonPeriod& period : iConfig.Periods)
        AddRow(period);
    // Connected after the initial rows are in place; the UpdateActions() call below then sets the
    // starting state, in which nothing is selected and both Remove and Configure are disabled.
    connect(fPeriods, &QTreeWidget::itemSelectionChanged, this, &TEditDBSeasonConfigForm::UpdateActions);
    connect(fPeriods, &QTreeWidget::itemDoubleClicked, this, [this] { ConfigurePeriod(); });
    UpdateActions();
}

TEditDBSeasonConfigForm::~TEditDBSeasonConfigForm() = default;

TDBSeasonConfig TEditDBSeasonConfigForm::GetConfig() const
{
    TDBSeasonConfig config;
    config.Name = fName->text();
    // Taken from fRows because the tree holds nothing but formatted text.
    config.Periods = fRows;
    return config;
}

// Appends to the list and the tree together, which keeps their indexes equal. fPeriods must
// already exist, so the constructor calls this only after creating the tree.
void TEditDBSeasonConfigForm::AddRow(const TDBSeasonPeriod& iPeriod)
{
    fRows.append(iPeriod);
    // The item's constructor appends it to the tree, which then owns it. Its row is thus the last
    // one, the same index as the new entry in fRows.
    new QTreeWidgetItem(fPeriods);
    ShowRow(int(fRows.size()) - 1);
}

void TEditDBSeasonConfigForm::ShowRow(int iRow)
{
    QTreeWidgetItem* row = fPeriods->topLevelItem(iRow);
    row->setText(0, SeasonPeriodFirstDayText(fRows[iRow]));
    row->setText(1, SeasonPeriodLastDayText(fRows[iRow]));
}

void TEditDBSeasonConfigForm::UpdateActions()
{
    // With no row selected both actions are off, with one both are on, and with three only Remove
    // is on, since the editor handles a single period.
    const qsizetype selected = fPeriods->selectedItems().size();
    fRemove->setEnabled(selected >= 1);
    fConfigure->setEnabled(selected == 1);
}

// Returns true when ioPeriod holds a period to be taken over. If fEditPeriod is set, it replaces
// the dialog and its result is passed on as it is; otherwise a cancelled dialog leaves ioPeriod
// unchanged.
bool TEditDBSeasonConfigForm::EditPeriod(TDBSeasonPeriod& ioPeriod)
{
    if (fEditPeriod)
        return fEditPeriod(ioPeriod);
    TEditDBSeasonPeriodForm dialog(this, ioPeriod, Context(), Instance());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ioPeriod = dialog.GetPeriod();
    return true;
}

void TEditDBSeasonConfigForm::AddPeriod()
{
    // The new period starts out with today as both first and last day, and becomes a row only if
    // the edit is confirmed.
    TDBSeasonPeriod period;
    period.FirstDay = TDateTime::FromDate(QDate::currentDate());
    period.LastDay = period.FirstDay;
    if (EditPeriod(period))
        AddRow(period);
    UpdateActions();
}

void TEditDBSeasonConfigForm::RemovePeriods()
{
    QList<int> rows;
    for (QTreeWidgetItem* item : fPeriods->selectedItems())
        rows.append(fPeriods->indexOfTopLevelItem(item));
    // Highest row first, so that a removal does not shift the rows still to be removed. With rows
    // 1 and 3 selected, 3 goes first and 1 is still right; in ascending order, removing 1 would
    // move the old row 3 to 2, and the old row 4 would be deleted instead.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows) {
        // takeTopLevelItem() only detaches the item and passes ownership to the caller, hence the
        // delete. The same index is then dropped from fRows to keep both in step.
        delete fPeriods->takeTopLevelItem(row);
        fRows.remove(row);
    }
    UpdateActions();
}

void TEditDBSeasonConfigForm::ConfigurePeriod()
{
    // A double-click gets here without going through the Configure action, so its enabled state
    // cannot be relied on.
    if (fPeriods->selectedItems().size() != 1)
        return;
    const int row = fPeriods->indexOfTopLevelItem(fPeriods->currentItem() ? fPeriods->currentItem()
                                                                          : fPeriods->selectedItems().first());
    if (row < 0)
        return;
    // The edit works on a copy, so fRows and the displayed row change only after it is confirmed.
    TDBSeasonPeriod period = fRows[row];
    if (EditPeriod(period)) {
        fRows[row] = period;
        ShowRow(row);
    }
}
