/*
 * Turns a log entry into a display line, a value tree or JSON text, and a value tree back into an
 * entry. The JSON form is the tree form written out, so a member added to
 * LogEntryToPersistentStorage appears in both and needs its counterpart in
 * LogEntryFromPersistentStorage.
 */
#include "Foundation/LogEntryFormats.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"

namespace {

// Shared by writing and reading; renaming one makes entries stored earlier lose that member on
// reading.
constexpr QLatin1StringView cTimestampName("Timestamp");
constexpr QLatin1StringView cLevelName("Level");
constexpr QLatin1StringView cMessageName("Message");
constexpr QLatin1StringView cDataName("Data");

} // namespace

QString LogEntryToText(const TSystemLogEntry& iEntry)
{
    const QChar tab(u'\t');
    QString text = FormatDateTimeEx(QStringLiteral("ddddd ttt"), false, iEntry.Timestamp) + tab
        + TEnum<TLogCategory>::ToCaption(iEntry.LogLevel) + tab + iEntry.LogMessage;
    if (iEntry.Data)
        text += tab + iEntry.Data->AsJSon(false, false);
    return text;
}

TRef<IPersistentObject> LogEntryToPersistentStorage(const TSystemLogEntry& iEntry)
{
    TRef<IPersistentObject> object = CreatePersistentObject();
    object->SetString(cTimestampName, DateTimeToISO(iEntry.Timestamp, false, true));
    object->SetString(cLevelName, TEnum<TLogCategory>::ToKey(iEntry.LogLevel));
    object->SetString(cMessageName, iEntry.LogMessage);
    // Cloned so that the new tree does not share the entry's own data object.
    if (iEntry.Data)
        object->SetValue(cDataName, iEntry.Data->Clone());
    return object;
}

TSystemLogEntry LogEntryFromPersistentStorage(const IPersistentObject& iObject)
{
    TSystemLogEntry entry;
    entry.Timestamp = ISOToDateTimeDef(iObject.FindString(cTimestampName, QString()), TDateTime(0));
    entry.LogLevel = TEnum<TLogCategory>::FromKeyDef(iObject.FindString(cLevelName, QString()), lcUnknown);
    entry.LogMessage = iObject.FindString(cMessageName, QString());
    TRef<IPersistentObject> data;
    // Without an object under this name the entry's Data stays unset, which the writers above
    // treat as no data.
    if (iObject.FindObject(cDataName, data))
        entry.Data = data;
    return entry;
}

QString LogEntryToJSONText(const TSystemLogEntry& iEntry)
{
    // Every control character as \uXXXX: a log line holds no short escapes.
    TJsonTextWriter writer(false, true, false);
    LogEntryToPersistentStorage(iEntry)->WriteJSON(writer);
    return writer.TakeText();
}
