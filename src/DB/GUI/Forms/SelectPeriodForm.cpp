/*
 * Turns a named period into a first and last day, and keeps a combo box and two date pickers in
 * step. Picking a period runs PeriodChanged, which writes both dates; editing a date runs
 * DayChanged, which moves the combo box to "Custom". The fSettingDays flag keeps the first from
 * setting off the second. Accepting the dialog stores the choice in one process-wide record, which
 * the next dialog's constructor reads.
 */
#include "DB/GUI/Forms/SelectPeriodForm.h"

#include "DB/GUI/Forms/DBDialogTools.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

struct TRememberedPeriod
{
    // Negative means that nothing is remembered yet.
    int Index = -1;
    QDate FirstDay;
    QDate LastDay;
};

TRememberedPeriod& Remembered()
{
    static TRememberedPeriod remembered;
    return remembered;
}

// Qt counts Monday as 1 and Sunday as 7, so a Wednesday moves by 1 - 3 = -2 days and a Monday
// stays.
QDate MondayOf(const QDate& iDay) { return iDay.addDays(1 - iDay.dayOfWeek()); }

QDate FirstOfMonth(const QDate& iDay) { return QDate(iDay.year(), iDay.month(), 1); }

// Going through the first of the next month copes with every month length: 10 February 2024 gives
// 1 February, 1 March, then 29 February.
QDate LastOfMonth(const QDate& iDay) { return FirstOfMonth(iDay).addMonths(1).addDays(-1); }

// Steps back a month at a time until the month opens a quarter.
QDate FirstOfQuarter(const QDate& iDay)
{
    QDate day = FirstOfMonth(iDay);
    // Quarters open in months 1, 4, 7 and 10. August gives 7 % 3 = 1, so one step back reaches
    // July; two steps are the most needed.
    while ((day.month() - 1) % 3 != 0)
        day = day.addMonths(-1);
    return day;
}

} // namespace

void PeriodDays(int iPeriod, const QDate& iToday, QDate& ioFirstDay, QDate& ioLastDay)
{
    switch (iPeriod) {
    case spToday:
        ioFirstDay = ioLastDay = iToday;
        break;
    case spThisWeek:
        ioFirstDay = MondayOf(iToday);
        ioLastDay = ioFirstDay.addDays(6);
        break;
    case spThisMonth:
        ioFirstDay = FirstOfMonth(iToday);
        ioLastDay = LastOfMonth(iToday);
        break;
    case spThisQuarter:
        ioFirstDay = FirstOfQuarter(iToday);
        ioLastDay = LastOfMonth(ioFirstDay.addMonths(2));
        break;
    case spThisYear:
        ioFirstDay = QDate(iToday.year(), 1, 1);
        ioLastDay = QDate(iToday.year(), 12, 31);
        break;
    case spYesterday:
        ioFirstDay = ioLastDay = iToday.addDays(-1);
        break;
    case spLastWeek:
        ioFirstDay = MondayOf(iToday.addDays(-7));
        ioLastDay = ioFirstDay.addDays(6);
        break;
    case spLastMonth:
        // addMonths shortens the day to fit the target month, so 31 March lands in February and
        // does not spill back into March.
        ioFirstDay = FirstOfMonth(iToday.addMonths(-1));
        ioLastDay = LastOfMonth(ioFirstDay);
        break;
    case spLastQuarter:
        // Three months back is always in the quarter before: 31 May lands at the end of February,
        // which gives 1 January to 31 March.
        ioFirstDay = FirstOfQuarter(iToday.addMonths(-3));
        ioLastDay = LastOfMonth(ioFirstDay.addMonths(2));
        break;
    case spLastYear:
        ioFirstDay = QDate(iToday.year() - 1, 1, 1);
        ioLastDay = QDate(iToday.year() - 1, 12, 31);
        break;
    // spAll, spCustom and an index of -1 end here.
    default:
        break;
    }
}

TSelectPeriodForm::TSelectPeriodForm(QWidget* iOwner, const QDate& iToday)
    : QDialog(iOwner)
    , fToday(iToday.isValid() ? iToday : QDate::currentDate())
{
    setWindowTitle(Tr("Select Period"));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    cbPeriod->addItems({Tr("All"), Tr("Today"), Tr("This week"), Tr("This month"), Tr("This quarter"),
                        Tr("This year"), Tr("Yesterday"), Tr("Last week"), Tr("Last month"), Tr("Last quarter"),
                        Tr("Last year"), Tr("Custom")});
    const QString longDate = QLocale().dateFormat(QLocale::LongFormat);
    dtpFirstDay = new QDateEdit(fToday, this);
    dtpFirstDay->setObjectName(QStringLiteral("dtpFirstDay"));
    dtpFirstDay->setDisplayFormat(longDate);
    dtpFirstDay->setCalendarPopup(true);
    dtpLastDay = new QDateEdit(fToday, this);
    dtpLastDay->setObjectName(QStringLiteral("dtpLastDay"));
    dtpLastDay->setDisplayFormat(longDate);
    dtpLastDay->setCalendarPopup(true);
    fields->addRow(Tr("Period:"), cbPeriod);
    fields->addRow(Tr("First day:"), dtpFirstDay);
    fields->addRow(Tr("Last day:"), dtpLastDay);
    layout->addLayout(fields);
    AddOKCancelButtons(this, layout);

    const TRememberedPeriod& remembered = Remembered();
    if (remembered.Index < 0) {
        cbPeriod->setCurrentIndex(spToday);
    } else {
        cbPeriod->setCurrentIndex(remembered.Index);
        dtpFirstDay->setDate(remembered.FirstDay);
        dtpLastDay->setDate(remembered.LastDay);
    }
    // The signals are connected only after the dates are set; otherwise restoring a date above
    // would run DayChanged and turn the remembered period into "Custom".
    PeriodChanged();
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, &TSelectPeriodForm::PeriodChanged);
    connect(dtpFirstDay, &QDateEdit::dateChanged, this, &TSelectPeriodForm::DayChanged);
    connect(dtpLastDay, &QDateEdit::dateChanged, this, &TSelectPeriodForm::DayChanged);
}

TSelectPeriodForm::~TSelectPeriodForm() = default;

bool TSelectPeriodForm::IsAll() const { return cbPeriod->currentIndex() == spAll; }
QDate TSelectPeriodForm::FirstDay() const { return dtpFirstDay->date(); }
QDate TSelectPeriodForm::LastDay() const { return dtpLastDay->date(); }

void TSelectPeriodForm::PeriodChanged()
{
    QDate first = dtpFirstDay->date();
    QDate last = dtpLastDay->date();
    PeriodDays(cbPeriod->currentIndex(), fToday, first, last);
    // setDate emits dateChanged at once, so without the flag DayChanged would replace the period
    // just picked with "Custom".
    fSettingDays = true;
    dtpFirstDay->setDate(first);
    dtpLastDay->setDate(last);
    fSettingDays = false;
}

void TSelectPeriodForm::DayChanged()
{
    // Switching to spCustom runs PeriodChanged in turn, but PeriodDays leaves both dates alone for
    // it, so the user's edit survives.
    if (!fSettingDays)
        cbPeriod->setCurrentIndex(spCustom);
}

void TSelectPeriodForm::accept()
{
    // A rejected dialog does not come through here and leaves the former choice in place.
    TRememberedPeriod& remembered = Remembered();
    remembered.Index = cbPeriod->currentIndex();
    remembered.FirstDay = FirstDay();
    remembered.LastDay = LastDay();
    QDialog::accept();
}

void TSelectPeriodForm::ForgetSelection() { Remembered() = TRememberedPeriod(); }
