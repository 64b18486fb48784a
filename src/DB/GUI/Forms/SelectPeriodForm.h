#pragma once

// "Select Period": a period (today, this week, last quarter, custom ...)
// and its first and last day. Weeks run Monday to Sunday. The choice made
// with OK is remembered for the rest of the process (not stored): the next
// opening selects the same period, recomputed for the day it opens on, or
// the same two days for "All" and "Custom".

#include <QDate>
#include <QDialog>

class QComboBox;
class QDateEdit;

enum TSelectPeriod
{
    spAll,
    spToday,
    spThisWeek,
    spThisMonth,
    spThisQuarter,
    spThisYear,
    spYesterday,
    spLastWeek,
    spLastMonth,
    spLastQuarter,
    spLastYear,
    spCustom
};

// The days of period iPeriod seen from iToday; "All" and "Custom" leave
// both as they are.
void PeriodDays(int iPeriod, const QDate& iToday, QDate& ioFirstDay, QDate& ioLastDay);

class TSelectPeriodForm : public QDialog
{
public:
    // iToday: the day the periods are computed from (default today).
    explicit TSelectPeriodForm(QWidget* iOwner = nullptr, const QDate& iToday = QDate());
    ~TSelectPeriodForm() override;

    bool IsAll() const;
    QDate FirstDay() const;
    QDate LastDay() const;

    QComboBox* PeriodBox() const { return cbPeriod; }
    QDateEdit* FirstDayPicker() const { return dtpFirstDay; }
    QDateEdit* LastDayPicker() const { return dtpLastDay; }

    void accept() override;

    // Forgets the remembered choice (tests start from a fresh process's state).
    static void ForgetSelection();

private:
    void PeriodChanged();
    void DayChanged();

    const QDate fToday;
    QComboBox* cbPeriod = nullptr;
    QDateEdit* dtpFirstDay = nullptr;
    QDateEdit* dtpLastDay = nullptr;
    bool fSettingDays = false;
};
