/*
 * Lets the user pick a moment and turns it into the instance's time correction, a difference in
 * days. The constructor fills the pickers once from the instance's internal time; after that they
 * stand still while the dialog is open. SetClicked and ResetClicked write the correction and then
 * accept the dialog, while Cancel rejects it without writing.
 */
#include "GUI/Windows/AdjustTimeForm.h"

#include "Classes/Instance/InstanceDataIntf.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

TAdjustTimeForm::TAdjustTimeForm(QWidget* iOwner, IInstanceData* iInstance)
    : QDialog(iOwner)
    , fInstance(iInstance)
{
    setWindowTitle(Translated("Adjust Internal Time"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout();
    fTime = new QTimeEdit(this);
    fTime->setObjectName(QStringLiteral("dtpTime"));
    fTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    fDate = new QDateEdit(this);
    fDate->setObjectName(QStringLiteral("dtpDate"));
    fDate->setCalendarPopup(true);
    fields->addRow(Translated("Time:"), fTime);
    fields->addRow(Translated("Date:"), fDate);
    layout->addLayout(fields);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* set = buttons->addButton(Translated("Set"), QDialogButtonBox::AcceptRole);
    // Enter in the dialog presses Set.
    set->setDefault(true);
    QPushButton* reset = buttons->addButton(Translated("Reset"), QDialogButtonBox::ResetRole);
    buttons->addButton(QDialogButtonBox::Cancel)->setText(Translated("Cancel"));
    layout->addWidget(buttons);
    connect(set, &QPushButton::clicked, this, [this] { SetClicked(); });
    // A button with ResetRole triggers neither accepted nor rejected of the box, so its own click
    // is connected.
    connect(reset, &QPushButton::clicked, this, [this] { ResetClicked(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const TDateTime internal = fInstance ? fInstance->FakeNow() : TDateTime::Now();
    fTime->setTime(internal.ToQTime());
    fDate->setDate(internal.ToQDate());
}

TAdjustTimeForm::~TAdjustTimeForm() = default;

// The new correction replaces the old one, because it is measured from Now, the uncorrected clock.
// With the clock at 12:00 and 13:30 picked on the same day it becomes 1.5 / 24 = 0.0625.
void TAdjustTimeForm::SetClicked()
{
    // The picked moment less the computer's clock, in days.
    const TDateTime picked = TDateTime::FromDate(fDate->date()) +
                             double(fTime->time().msecsSinceStartOfDay()) / 86400000.0;
    if (fInstance)
        fInstance->SetTimeCorrection(picked.Value() - Now().Value());
    accept();
}

void TAdjustTimeForm::ResetClicked()
{
    if (fInstance)
        fInstance->SetTimeCorrection(0);
    accept();
}
