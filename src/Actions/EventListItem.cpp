/*
 * Keeps one event's pattern texts and settings, and derives its next execution from them. Setters
 * only write a field; the end of the update calls IncrementUpdateState, and Recompute then parses
 * the six texts into fSchedule and searches from the instance's clock. Pattern setters refuse a
 * bad text beforehand, while texts that reach the fields without a setter are judged in Recompute,
 * which collects their errors. A next execution of -1 stands for none.
 */
#include "Actions/EventListItem.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

namespace {

// Called from the constructor's initialiser list, so an event without an action list cannot come
// into being: a missing factory makes the construction throw.
TRef<IActionList> NewActionList(IInstanceData* iInstance)
{
    IFactory* factory = iInstance->GetFactory();
    if (!factory)
        throw EAssertionFailed(QStringLiteral("Scheduled events need the instance's factory"));
    return factory->CreateActionList();
}

} // namespace

// The header leaves the pattern strings empty, and an empty pattern never matches, so the pattern
// defaults here are what give a new event its daily time. The defaults for flags and numbers
// repeat the header's initialisers; change both together.
KV_DEFINE_CLASS(TEventListItem, [](TClassInfoBuilder<TEventListItem>& b) {
    b.Implements<IEventListItem>();
    b.Attribute(FactoryClassGUIDAttribute(IEventListItem::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Event")));
    b.Attribute(PersistencyUseClassNameAttribute(false));
    b.Field("fYear", &TEventListItem::fYear, PersistentIntegerAttribute(QStringLiteral("Year"), 0));
    b.Field("fMonth", &TEventListItem::fMonth, PersistentStringAttribute(QStringLiteral("Month"), QStringLiteral("1-12")));
    b.Field("fDay", &TEventListItem::fDay, PersistentStringAttribute(QStringLiteral("Day"), QStringLiteral("1-31")));
    b.Field("fWeekDay", &TEventListItem::fWeekDay,
            PersistentStringAttribute(QStringLiteral("Weekday"), QStringLiteral("1-7")));
    b.Field("fHour", &TEventListItem::fHour, PersistentStringAttribute(QStringLiteral("Hour"), QStringLiteral("0")));
    b.Field("fMinute", &TEventListItem::fMinute,
            PersistentStringAttribute(QStringLiteral("Minute"), QStringLiteral("0")));
    b.Field("fSecond", &TEventListItem::fSecond,
            PersistentStringAttribute(QStringLiteral("Second"), QStringLiteral("0")));
    b.Field("fDescription", &TEventListItem::fDescription,
            PersistentStringAttribute(QStringLiteral("Description"), QString()));
    b.Field("fLastExecution", &TEventListItem::fLastExecution,
            PersistentDateTimeAttribute(QStringLiteral("LastExecution"), TDateTime()));
    b.Field("fExpiration", &TEventListItem::fExpiration,
            PersistentDateTimeAttribute(QStringLiteral("Expiration"), TDateTime()));
    b.Field("fRunInAutomation", &TEventListItem::fRunInAutomation,
            PersistentBooleanAttribute(QStringLiteral("RunInAutomation"), true));
    b.Field("fRunInAssist", &TEventListItem::fRunInAssist,
            PersistentBooleanAttribute(QStringLiteral("RunInAssist"), false));
    b.Field("fRunOnAir", &TEventListItem::fRunOnAir, PersistentBooleanAttribute(QStringLiteral("RunOnAir"), true));
    b.Field("fRunOffAir", &TEventListItem::fRunOffAir, PersistentBooleanAttribute(QStringLiteral("RunOffAir"), true));
    b.Field("fPlaylist", &TEventListItem::fPlaylist, PersistentIntegerAttribute(QStringLiteral("Playlist"), 0));
    b.Field("fActions", &TEventListItem::fActions,
            PersistentSerializableAttribute(QStringLiteral("ActionList"), 0, cAllChanges, true));
    b.Field("fEnabled", &TEventListItem::fEnabled, PersistentOnOffAttribute(QStringLiteral("Enabled"), true, true));
    b.Field("fNoLogging", &TEventListItem::fNoLogging,
            PersistentOnOffAttribute(QStringLiteral("NoLogging"), false));
})

TEventListItem::TEventListItem(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
    , fActions(NewActionList(iInstance))
{
}

TEventListItem::~TEventListItem() = default;

void TEventListItem::AfterConstruction()
{
    TSerializableObject::AfterConstruction();
    fActions->SetSharedLock(ObjectLock().Get());
    // A new event fires daily at midnight: its defaults count as a change.
    Invalidate();
}

// Forwards to the const overload so that the mapping from field to member stands in one place.
// Casting the const away is allowed because this object is not const here.
QString& TEventListItem::PatternField(TEventPatternField iField)
{
    return const_cast<QString&>(std::as_const(*this).PatternField(iField));
}

const QString& TEventListItem::PatternField(TEventPatternField iField) const
{
    switch (iField) {
    case epfMonth:
        return fMonth;
    case epfDay:
        return fDay;
    case epfWeekday:
        return fWeekDay;
    case epfHour:
        return fHour;
    case epfMinute:
        return fMinute;
    // Leaves the switch for the common return, so the function returns a member on every path.
    case epfSecond:
        break;
    }
    return fSecond;
}

// Parses before anything is written, so a refused text leaves the old one in place. SetHour("25")
// throws, being outside 0-23. An empty text has no errors and is accepted, but its set is empty
// and the event then never fires. The text itself is stored, and Recompute parses it again.
void TEventListItem::SetPattern(TEventPatternField iField, QString& ioField, const QString& iValue)
{
    const TEventPattern pattern = ParseEventPattern(iField, iValue);
    if (!pattern.Errors.isEmpty())
        throw EInvalidEventPattern(pattern.Errors.join(QStringLiteral("; ")));
    LockedWrite(ioField, iValue);
}

void TEventListItem::IncrementUpdateState()
{
    TSerializableObject::IncrementUpdateState();
    Recompute();
}

// Rebuilds all derived fields from the stored ones. It writes them directly, without LockedWrite,
// because it already runs as part of an update's end.
void TEventListItem::Recompute()
{
    // The loop appends, so errors of the previous run must go first.
    fPatternErrors.clear();
    // The enumerators serve as indexes here: they must run from 0 without gaps, in the order of
    // fSchedule.Sets.
    for (int field = 0; field < cEventPatternFieldCount; ++field) {
        const auto patternField = static_cast<TEventPatternField>(field);
        TEventPattern pattern = ParseEventPattern(patternField, PatternField(patternField));
        fSchedule.Sets.at(field) = pattern.Values;
        fPatternErrors.append(pattern.Errors);
    }
    fSchedule.Year = fYear;
    // Copied at each recompute, so a changed option reaches this event only with its next update.
    fSchedule.NoEventsDuringTimeSwitch = Instance()->GetOptions().Contains(goNoEventsDuringTimeSwitch);
    // Read once, so that expiry and search judge the same moment.
    const TDateTime now = Instance()->FakeNow();
    // An expiration of zero or less means that the event does not expire.
    const bool expired = fExpiration.Value() > 0 && fExpiration <= now;
    fNextExecution = !fEnabled || expired ? TDateTime(-1) : NextEventExecution(fSchedule, now);
    // An occurrence exactly at the expiration is kept; one a second later is dropped.
    if (fExpiration.Value() > 0 && fNextExecution > fExpiration)
        fNextExecution = TDateTime(-1);
}

qint32 TEventListItem::GetYear() const
{
    return LockedRead(fYear);
}

// Zero or a negative year matches every year. A past year is accepted but leaves no next
// execution.
void TEventListItem::SetYear(qint32 iValue)
{
    LockedWrite(fYear, iValue);
}

QString TEventListItem::GetMonth() const
{
    return LockedRead(fMonth);
}

void TEventListItem::SetMonth(const QString& iValue)
{
    SetPattern(epfMonth, fMonth, iValue);
}

QString TEventListItem::GetDay() const
{
    return LockedRead(fDay);
}

void TEventListItem::SetDay(const QString& iValue)
{
    SetPattern(epfDay, fDay, iValue);
}

QString TEventListItem::GetWeekday() const
{
    return LockedRead(fWeekDay);
}

// Counts from 1 for Monday to 7 for Sunday, as QDate does.
void TEventListItem::SetWeekday(const QString& iValue)
{
    SetPattern(epfWeekday, fWeekDay, iValue);
}

QString TEventListItem::GetHour() const
{
    return LockedRead(fHour);
}

void TEventListItem::SetHour(const QString& iValue)
{
    SetPattern(epfHour, fHour, iValue);
}

QString TEventListItem::GetMinute() const
{
    return LockedRead(fMinute);
}

void TEventListItem::SetMinute(const QString& iValue)
{
    SetPattern(epfMinute, fMinute, iValue);
}

QString TEventListItem::GetSecond() const
{
    return LockedRead(fSecond);
}

void TEventListItem::SetSecond(const QString& iValue)
{
    SetPattern(epfSecond, fSecond, iValue);
}

TDateTime TEventListItem::GetExpiration() const
{
    return LockedRead(fExpiration);
}

// The next execution is searched anew afterwards, so moving the expiration later can bring back an
// occurrence that the old one had cut off.
void TEventListItem::SetExpiration(TDateTime iValue)
{
    LockedWrite(fExpiration, iValue);
}

TDateTime TEventListItem::GetLastExecution() const
{
    return LockedRead(fLastExecution);
}

// The value does not enter the search. What moves a fired event on is the update around this
// write: Recompute looks for a time after the current clock, so an event due daily at 12:00:00 and
// fired then gets 12:00:00 of the next day.
void TEventListItem::SetLastExecution(TDateTime iValue)
{
    LockedWrite(fLastExecution, iValue);
}

// Hands out the event's own list, not a copy: changes made through it change the event.
TRef<IActionList> TEventListItem::GetActions() const
{
    return RunInRead([&] { return fActions; });
}

QString TEventListItem::GetDescription() const
{
    return LockedRead(fDescription);
}

void TEventListItem::SetDescription(const QString& iValue)
{
    LockedWrite(fDescription, iValue);
}

TDateTime TEventListItem::GetNextExecution() const
{
    return LockedRead(fNextExecution);
}

// The four run flags and the playlist are stored and handed out only. Recompute ignores them, so
// an event with all four flags off still has a next execution.
bool TEventListItem::GetRunInAutomation() const
{
    return LockedRead(fRunInAutomation);
}

void TEventListItem::SetRunInAutomation(bool iValue)
{
    LockedWrite(fRunInAutomation, iValue);
}

bool TEventListItem::GetRunInAssist() const
{
    return LockedRead(fRunInAssist);
}

void TEventListItem::SetRunInAssist(bool iValue)
{
    LockedWrite(fRunInAssist, iValue);
}

bool TEventListItem::GetRunOnAir() const
{
    return LockedRead(fRunOnAir);
}

void TEventListItem::SetRunOnAir(bool iValue)
{
    LockedWrite(fRunOnAir, iValue);
}

bool TEventListItem::GetRunOffAir() const
{
    return LockedRead(fRunOffAir);
}

void TEventListItem::SetRunOffAir(bool iValue)
{
    LockedWrite(fRunOffAir, iValue);
}

qint32 TEventListItem::GetPlaylist() const
{
    return LockedRead(fPlaylist);
}

void TEventListItem::SetPlaylist(qint32 iValue)
{
    LockedWrite(fPlaylist, iValue);
}

bool TEventListItem::GetEnabled() const
{
    return LockedRead(fEnabled);
}

// Disabling sets the next execution to -1. Enabling searches from the current clock, so
// occurrences that passed in between are not made up for.
void TEventListItem::SetEnabled(bool iValue)
{
    LockedWrite(fEnabled, iValue);
}

bool TEventListItem::GetNoLogging() const
{
    return LockedRead(fNoLogging);
}

void TEventListItem::SetNoLogging(bool iValue)
{
    LockedWrite(fNoLogging, iValue);
}

// The errors found by the last Recompute, in field order from month to second.
QStringList TEventListItem::GetPatternErrors() const
{
    return LockedRead(fPatternErrors);
}
