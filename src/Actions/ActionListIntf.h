#pragma once

// Actions and action lists as the rest of the program uses them, with the
// event scheduler's lists.
//
// An action is one stored, configurable step (play a file, send a command
// ...); an action list runs its actions one after the other. Both are
// serializable: a list is stored as an "ActionList" element (or the "Items"
// of a JSON object) holding one "Action" per action, and as ".kva" files.
//
// Time offsets are seconds added to the time at which the actions' variables
// are evaluated; the default playlist (0-based) is the one an action set to
// "Playlist" -1 addresses.

#include "Classes/Persistence/SerializableIntf.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>
#include <QStringList>

// A pattern of a scheduled event that has a bad element.
KV_DECLARE_EXCEPTION(EInvalidEventPattern, EMessage)

KV_ENUM(TActionOption, quint8, aoUseVariables, aoConfirmationDialog, aoIgnoreErrors)

using TActionOptions = TSet<TActionOption>;

class IAction : public virtual ISerializable
{
    KV_INTERFACE_ID("{9FDB3EC8-58DA-4D24-A47A-988BFC19956D}")
public:
    // The kind's description with its main settings.
    virtual QString GetCaption() const = 0;
    // Runs on the calling thread, retrying as configured; the last failure
    // reaches the caller.
    virtual void Execute(int iDefaultPlaylist, double iTimeOffset) = 0;
    // Runs a copy on a thread of its own and returns at once.
    virtual void ExecuteAsync(int iDefaultPlaylist, double iTimeOffset) = 0;

    virtual QString GetTitle() const = 0;
    virtual void SetTitle(const QString& iValue) = 0;
    // Whole seconds.
    virtual qint32 GetTimeOffset() const = 0;
    virtual void SetTimeOffset(qint32 iValue) = 0;
    // -1: the caller's default playlist.
    virtual qint32 GetPlaylist() const = 0;
    virtual void SetPlaylist(qint32 iValue) = 0;
    virtual TActionOptions GetOptions() const = 0;
    virtual void SetOptions(TActionOptions iValue) = 0;

    // An independent copy.
    virtual TRef<IAction> CloneAsAction() const = 0;

protected:
    ~IAction() override = default;
};

// A marker: an emergency action runs only once another action of its list
// has failed.
class IEmergencyAction : public virtual IAction
{
    KV_INTERFACE_ID("{3EF64C67-1A70-4091-ADBD-9CD89E65BF04}")
protected:
    ~IEmergencyAction() override = default;
};

class IActionList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{FDD7B23F-0839-4704-AB91-C696B9624FB1}")
public:
    // Raises EArgumentOutOfRangeException outside 0 .. count - 1.
    virtual TRef<IAction> GetItem(int iIndex) const = 0;
    // The actions' captions joined by ", "; empty for an empty list.
    virtual QString GetCaptions() const = 0;
    // Runs the actions in the calling thread. A failing action is logged and
    // never raises out of the list; after a failure that is not ignored only
    // the emergency actions run.
    virtual void Execute(int iDefaultPlaylist, double iTimeOffset) = 0;
    // Runs a copy of the list in the background and returns at once.
    virtual void ExecuteAsync(int iDefaultPlaylist, double iTimeOffset) = 0;

protected:
    ~IActionList() override = default;
};

// A scheduled event: a time pattern and the action list it runs. Patterns
// are comma lists of numbers and ranges ("1-5, 7"): months 1..12, days
// 1..31, weekdays 1 (Monday) .. 7, hours 0..23, minutes and seconds 0..59.
// Every change recomputes the next execution (local time of the
// instance's clock, -1 when the event will not fire).
class IEventListItem : public virtual ISerializable
{
    KV_INTERFACE_ID("{C1323844-C192-4C91-84E5-AD1CB6985BEE}")
public:
    // 0 or less: every year.
    virtual qint32 GetYear() const = 0;
    virtual void SetYear(qint32 iValue) = 0;
    // The pattern setters raise EInvalidEventPattern, and store nothing,
    // for a pattern with a bad element.
    virtual QString GetMonth() const = 0;
    virtual void SetMonth(const QString& iValue) = 0;
    virtual QString GetDay() const = 0;
    virtual void SetDay(const QString& iValue) = 0;
    virtual QString GetWeekday() const = 0;
    virtual void SetWeekday(const QString& iValue) = 0;
    virtual QString GetHour() const = 0;
    virtual void SetHour(const QString& iValue) = 0;
    virtual QString GetMinute() const = 0;
    virtual void SetMinute(const QString& iValue) = 0;
    virtual QString GetSecond() const = 0;
    virtual void SetSecond(const QString& iValue) = 0;
    // 0: no expiry.
    virtual TDateTime GetExpiration() const = 0;
    virtual void SetExpiration(TDateTime iValue) = 0;
    // 0: never.
    virtual TDateTime GetLastExecution() const = 0;
    virtual void SetLastExecution(TDateTime iValue) = 0;
    // The event's own list, not a copy.
    virtual TRef<IActionList> GetActions() const = 0;
    virtual QString GetDescription() const = 0;
    virtual void SetDescription(const QString& iValue) = 0;
    // -1 when the event will not fire.
    virtual TDateTime GetNextExecution() const = 0;
    virtual bool GetRunInAutomation() const = 0;
    virtual void SetRunInAutomation(bool iValue) = 0;
    virtual bool GetRunInAssist() const = 0;
    virtual void SetRunInAssist(bool iValue) = 0;
    virtual bool GetRunOnAir() const = 0;
    virtual void SetRunOnAir(bool iValue) = 0;
    virtual bool GetRunOffAir() const = 0;
    virtual void SetRunOffAir(bool iValue) = 0;
    // 0-based; outside the existing playlists no mode check.
    virtual qint32 GetPlaylist() const = 0;
    virtual void SetPlaylist(qint32 iValue) = 0;
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool iValue) = 0;
    virtual bool GetNoLogging() const = 0;
    virtual void SetNoLogging(bool iValue) = 0;
    // What is wrong with the stored patterns, one text per bad element;
    // empty when they are fine.
    virtual QStringList GetPatternErrors() const = 0;

protected:
    ~IEventListItem() override = default;
};

// The scheduler of an instance: it keeps the earliest due event and, from
// a thread of its own, announces each as MSG_EVENTLIST_EVENT [object ID,
// forced] when its time comes. It does not run events; the engine does.
class IEventList : public virtual ISerializableList
{
    KV_INTERFACE_ID("{5BED9E88-1621-45EF-BE6B-3114509973FE}")
public:
    // Raises EArgumentOutOfRangeException outside 0 .. count - 1.
    virtual TRef<IEventListItem> GetItem(int iIndex) const = 0;
    // -1 when no event will fire.
    virtual TDateTime GetNextExecution() const = 0;
    // Null when no event will fire.
    virtual TRef<IEventListItem> GetNextItem() const = 0;
    // Stored and reported only: announcements go on while it is off.
    virtual bool GetEnabled() const = 0;
    virtual void SetEnabled(bool iValue) = 0;

protected:
    ~IEventList() override = default;
};
