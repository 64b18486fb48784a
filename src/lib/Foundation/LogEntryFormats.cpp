#include "Foundation/LogEntryFormats.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PersistentStorage.h"

namespace {

constexpr QLatin1StringView cTimestampName("Timestamp");
constexpr QLatin1StringView cLevelName("Level");
constexpr QLatin1StringView cMessageName("Message");
constexpr QLatin1StringView cDataName("Data");

// The control character a short JSON escape stands for, or 0.
char16_t ShortEscapedControl(QChar iEscapeLetter)
{
    switch (iEscapeLetter.unicode()) {
    case u'b': return u'\b';
    case u't': return u'\t';
    case u'n': return u'\n';
    case u'f': return u'\f';
    case u'r': return u'\r';
    default: return 0;
    }
}

// The escaping JSON writer keeps the short escapes (\n, \t ...) for some
// control characters; the log line wants every one as \uXXXX. Backslashes
// occur only in escapes, so taking them two characters at a time never
// mistakes an escaped backslash followed by a letter for a short escape.
QString WithLongControlEscapes(const QString& iJSON)
{
    QString result;
    result.reserve(iJSON.size() + 16);
    for (qsizetype i = 0; i < iJSON.size(); ++i) {
        const QChar c = iJSON[i];
        if (c != u'\\' || i + 1 == iJSON.size()) {
            result += c;
            continue;
        }
        const QChar letter = iJSON[++i];
        if (const char16_t control = ShortEscapedControl(letter))
            result += QStringLiteral("\\u") + QString::number(control, 16).toUpper().rightJustified(4, u'0');
        else
            result += c + QString(letter);
    }
    return result;
}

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
    if (iObject.FindObject(cDataName, data))
        entry.Data = data;
    return entry;
}

QString LogEntryToJSONText(const TSystemLogEntry& iEntry)
{
    return WithLongControlEscapes(LogEntryToPersistentStorage(iEntry)->AsJSon(false, true));
}
