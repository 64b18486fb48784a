#pragma once

// TEventListItem: one scheduled event, a time pattern plus the action list
// it runs. The end of every update that changed it (a setter, loading,
// assigning, a forced change) recomputes its next execution from the
// instance's clock (EventSchedule.h). Stored as an "Event" element without
// a class name; "Enabled" is an attribute ("off" when disabled), the other
// fields child elements written only when they differ from their defaults.
//
// An event whose next execution would lie after its expiration gets -1 at
// once, so an expired event never fires.

#include "Actions/ActionListIntf.h"
#include "Actions/EventSchedule.h"
#include "Classes/Persistence/SerializableObject.h"

#include <QString>
#include <QStringList>

class TEventListItem : public TSerializableObject, public virtual IEventListItem
{
    KV_CLASS(TEventListItem, TSerializableObject)

public:
    // The action list comes from the factory, empty.
    explicit TEventListItem(IInstanceData* iInstance);

    qint32 GetYear() const override;
    void SetYear(qint32 iValue) override;
    QString GetMonth() const override;
    void SetMonth(const QString& iValue) override;
    QString GetDay() const override;
    void SetDay(const QString& iValue) override;
    QString GetWeekday() const override;
    void SetWeekday(const QString& iValue) override;
    QString GetHour() const override;
    void SetHour(const QString& iValue) override;
    QString GetMinute() const override;
    void SetMinute(const QString& iValue) override;
    QString GetSecond() const override;
    void SetSecond(const QString& iValue) override;
    TDateTime GetExpiration() const override;
    void SetExpiration(TDateTime iValue) override;
    TDateTime GetLastExecution() const override;
    void SetLastExecution(TDateTime iValue) override;
    TRef<IActionList> GetActions() const override;
    QString GetDescription() const override;
    void SetDescription(const QString& iValue) override;
    TDateTime GetNextExecution() const override;
    bool GetRunInAutomation() const override;
    void SetRunInAutomation(bool iValue) override;
    bool GetRunInAssist() const override;
    void SetRunInAssist(bool iValue) override;
    bool GetRunOnAir() const override;
    void SetRunOnAir(bool iValue) override;
    bool GetRunOffAir() const override;
    void SetRunOffAir(bool iValue) override;
    qint32 GetPlaylist() const override;
    void SetPlaylist(qint32 iValue) override;
    bool GetEnabled() const override;
    void SetEnabled(bool iValue) override;
    bool GetNoLogging() const override;
    void SetNoLogging(bool iValue) override;
    QStringList GetPatternErrors() const override;

protected:
    ~TEventListItem() override;

    // The actions share the event's lock.
    void AfterConstruction() override;
    // Then recomputes the next execution.
    void IncrementUpdateState() override;

private:
    void SetPattern(TEventPatternField iField, QString& ioField, const QString& iValue);
    QString& PatternField(TEventPatternField iField);
    const QString& PatternField(TEventPatternField iField) const;
    void Recompute();

    qint32 fYear = 0;
    QString fMonth;
    QString fDay;
    QString fWeekDay;
    QString fHour;
    QString fMinute;
    QString fSecond;
    QString fDescription;
    TDateTime fLastExecution;
    TDateTime fExpiration;
    bool fRunInAutomation = true;
    bool fRunInAssist = false;
    bool fRunOnAir = true;
    bool fRunOffAir = true;
    qint32 fPlaylist = 0;
    TRef<IActionList> fActions;
    bool fEnabled = true;
    bool fNoLogging = false;

    // Derived, never stored.
    TEventSchedule fSchedule;
    QStringList fPatternErrors;
    TDateTime fNextExecution{-1};
};
