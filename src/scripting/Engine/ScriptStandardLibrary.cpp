/*
 * Supplies the built-in classes and routines that a script can use, by registering each with the
 * compiler as a Delphi-style header paired with a C++ lambda. RegisterStandardLibrary is the entry
 * point and has RegisterClasses add the exception and string list classes first. When a script
 * calls a routine, its lambda reads the arguments by position through the small conversion
 * helpers, hands back a TPSValue, and writes var parameters back by assigning to their argument.
 * Errors leave as C++ exceptions, some of them bound here to script classes. Code that makes long
 * strings or list lines reports to the runtime's budgets through the call arguments.
 */
#include "scripting/Engine/ScriptStandardLibrary.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptRuntime.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cmath>

namespace {

using A = TPSCallArgs;

// Str, Int and Real convert the argument at a zero-based position. In a method the object is not
// counted: it comes through Self, so the first declared parameter is still number 0.
QString Str(const A& a, int i)
{
    return ValueToString(a[i]);
}

qint64 Int(const A& a, int i)
{
    return ValueToInt(a[i]);
}

double Real(const A& a, int i)
{
    return ValueToReal(a[i]);
}

// Gives the data of the object a method was called on. Both a missing Self and a Self value that
// holds no object end in a script error, so the members below can use the pointer without a check.
// The caller does not own it.
TPSObjectData* Self(const A& a)
{
    if (!a.Self() || !a.Self()->C)
        throw EScriptError(QStringLiteral("Access violation: object is nil"));
    return a.Self()->As<TPSObjectData>();
}

// Being noreturn lets callers go on as if the bad case were gone, such as the lambda in FormatText
// that is declared to return a QString but has no return statement.
[[noreturn]] void ConvertError(const QString& iText)
{
    throw EConvertError(iText);
}

// Delphi's Format: %[index:][-][width][.precision]type.
QString FormatText(const QString& iFormat, const TPSValue& iArgs)
{
    // Gives the reference below something to bind to when the value is no array or a nil one. Such
    // a call has no arguments: plain text still passes, and the first specifier that needs a value
    // fails.
    static const std::vector<TPSValue> cNone;
    const std::vector<TPSValue>& args =
        iArgs.Kind == TPSKind::Array && iArgs.C ? iArgs.As<TPSArrayData>()->Items : cNone;
    QString out;
    // The next argument to use. An explicit index moves it and later specifiers carry on from
    // there: "%1:s %s" with a, b, c gives "b c".
    size_t next = 0;
    const auto invalid = [&]() -> QString {
        ConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(iFormat));
    };
    for (qsizetype i = 0; i < iFormat.size(); ++i) {
        const QChar c = iFormat.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        // Steps onto the character after the percent sign; a lone percent sign at the end of the
        // format is an error.
        if (++i >= iFormat.size())
            invalid();
        if (iFormat.at(i) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            continue;
        }
        // Reads the digits at i and leaves i on the first character after them; the result tells
        // whether there were any. Capping at 10000 in each round keeps the product within int
        // however many digits follow, and also bounds the padding one specifier can ask for.
        const auto number = [&](int& oValue) {
            bool any = false;
            oValue = 0;
            while (i < iFormat.size() && iFormat.at(i).isDigit()) {
                oValue = std::min(oValue * 10 + iFormat.at(i).digitValue(), 10000);
                any = true;
                ++i;
            }
            return any;
        };
        int index = -1, width = -1, precision = -1;
        bool left = false;
        int n = 0;
        // Leading digits may be an index or a width, and just the colon after them tells which.
        // Without it i goes back here and the digits are read again as the width: "%5d" has width
        // 5, while "%0:5d" has index 0 and width 5.
        const qsizetype start = i;
        if (number(n) && i < iFormat.size() && iFormat.at(i) == QLatin1Char(':'))
            index = n, ++i;
        else
            i = start;
        if (i < iFormat.size() && iFormat.at(i) == QLatin1Char('-'))
            left = true, ++i;
        if (number(n))
            width = n;
        // A precision of -1 means none was given and lets each type choose its default. A dot
        // without digits means 0, so "%.f" prints 3.7 as 4.
        if (i < iFormat.size() && iFormat.at(i) == QLatin1Char('.')) {
            ++i;
            if (!number(precision))
                precision = 0;
        }
        if (i >= iFormat.size())
            invalid();
        const QChar type = iFormat.at(i).toLower();
        if (index >= 0)
            next = size_t(index);
        // Covers both running out of arguments and an explicit index that is too high.
        if (next >= args.size())
            invalid();
        const TPSValue& v = args[next++];
        QString text;
        switch (type.unicode()) {
        case 'd':
        case 'u':
            // The integer types take no real value, whereas the floating point types below accept
            // integers too.
            if (v.Kind != TPSKind::Integer)
                invalid();
            // The type u shows the low 32 bits as unsigned, so -1 becomes 4294967295.
            text = QString::number(type == QLatin1Char('u') ? qint64(quint32(v.I)) : v.I);
            if (precision > 0 && text.size() < precision) {
                const bool neg = text.startsWith(QLatin1Char('-'));
                QString digits = neg ? text.mid(1) : text;
                digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
                text = neg ? QLatin1Char('-') + digits : digits;
            }
            break;
        case 'x':
            if (v.Kind != TPSKind::Integer)
                invalid();
            // A negative value shows its 64-bit two's complement, so -1 gives sixteen F digits.
            // The precision is a minimum length: "%.4x" of 255 gives 00FF.
            text = QString::number(quint64(v.I), 16).toUpper();
            if (precision > 0 && text.size() < precision)
                text = QString(precision - text.size(), QLatin1Char('0')) + text;
            break;
        case 's':
            if (v.Kind != TPSKind::String)
                invalid();
            // For strings the precision is a maximum: "%.3s" of abcdef gives abc.
            text = precision >= 0 ? v.S.left(precision) : v.S;
            break;
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            if (v.Kind != TPSKind::Real && v.Kind != TPSKind::Integer)
                invalid();
            const double d = ValueToReal(v);
            if (type == QLatin1Char('g')) {
                text = ValueToText(TPSValue::Real(d));
            } else if (type == QLatin1Char('e')) {
                // The precision counts significant digits, but QString::number wants the digits
                // after the point, hence one less: "%.3e" of 1234.5 gives 1.23E+03. The default of
                // 14 makes 15 significant digits.
                text = QString::number(d, 'E', precision < 0 ? 14 : std::max(precision - 1, 0));
            } else {
                text = QString::number(d, 'f', precision < 0 ? 2 : std::min(precision, 18));
                if (type == QLatin1Char('n')) {
                    const qsizetype dot = text.indexOf(QLatin1Char('.'));
                    qsizetype end = dot < 0 ? text.size() : dot;
                    const qsizetype first = text.startsWith(QLatin1Char('-')) ? 1 : 0;
                    // Commas go in from right to left, so the positions still to come do not
                    // shift. Stopping at first keeps a comma from landing before the first digit:
                    // in -123456.70 the point is at 7, a comma goes in at 4, and 1 ends the loop,
                    // giving -123,456.70.
                    for (qsizetype p = end - 3; p > first; p -= 3)
                        text.insert(p, QLatin1Char(','));
                }
            }
            break;
        }
        default: invalid();
        }
        // The width is a minimum; longer text is never cut.
        if (width > text.size()) {
            const QString pad(width - text.size(), QLatin1Char(' '));
            text = left ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

// Returns the index so that the check can stand inside the access itself. It compares in 64 bits,
// before any narrowing. Insert has its own check, because it also accepts the position just past
// the last line.
qint64 CheckIndex(const TPSObjectData* iList, qint64 iIndex)
{
    if (iIndex < 0 || iIndex >= iList->Lines.size())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(iIndex));
    return iIndex;
}

// New lines of a string list, split from one text.
void ChargeLines(A& a, const QStringList& iLines)
{
    // Counts one QString per line plus two bytes for each UTF-16 unit: the lines ab and c cost two
    // QStrings and 6 bytes. The setters call this before they replace the old lines.
    qint64 bytes = iLines.size() * qint64(sizeof(QString));
    for (const QString& line : iLines)
        bytes += line.size() * 2;
    a.Runtime().NoteAllocation(bytes);
}

// Must order lines by the same case-insensitive comparison as the binary search in Add, or Add
// would put new lines in the wrong place. The sort is stable, so lines that differ just in case
// keep their order.
void SortList(TPSObjectData* iList)
{
    std::stable_sort(iList->Lines.begin(), iList->Lines.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
}

void RegisterClasses(TScriptCompiler& c)
{
    // The compiler must already know TObject, since the result is used at once as the root of the
    // classes below.
    auto* tobject = const_cast<TPSClassType*>(c.FindClass(QStringLiteral("TOBJECT")));
    c.AddClassMethod(tobject, QStringLiteral("constructor Create;"), [](A&) { return TPSValue(); });
    // Leaves the object as it is: its message or lines are not touched by this call.
    c.AddClassMethod(tobject, QStringLiteral("procedure Free;"), [](A&) { return TPSValue(); });
    // Names the class the object was made from, which may be a descendant of the one the variable
    // was declared with.
    c.AddClassMethod(tobject, QStringLiteral("function ClassName: string;"),
                     [](A& a) { return TPSValue::Str(Self(a)->Class->Name); });

    TPSClassType* exception = c.AddClassN(tobject, QStringLiteral("Exception"));
    exception->IsException = true;
    c.SetDefaultExceptionClass(exception);
    // The object already exists when a constructor body runs; this just fills in its message.
    c.AddClassMethod(exception, QStringLiteral("constructor Create(const Msg: string);"), [](A& a) {
        Self(a)->Message = Str(a, 0);
        return TPSValue();
    });
    // The number after the type is how many indexes the property takes. With 0 the setter finds
    // the new value in argument 0; with 1, as for Strings and Values, the index is argument 0 and
    // the new value argument 1.
    c.AddClassProperty(exception, QStringLiteral("Message"), QStringLiteral("String"), 0,
                       [](A& a) { return TPSValue::Str(Self(a)->Message); },
                       [](A& a) {
                           Self(a)->Message = Str(a, 0);
                           return TPSValue();
                       });
    c.AddClassN(exception, QStringLiteral("EConvertError"));
    // The test goes by C++ type, so what ConvertError throws matches this script class, and so
    // does an exception derived from EConvertError.
    c.BindExceptionClass(QStringLiteral("EConvertError"),
                         [](const std::exception& e) { return dynamic_cast<const EConvertError*>(&e) != nullptr; });
    c.AddClassN(exception, QStringLiteral("EStringListError"));
    c.BindExceptionClass(QStringLiteral("EStringListError"),
                         [](const std::exception& e) { return dynamic_cast<const EStringListError*>(&e) != nullptr; });

    // The list members below are all registered on TStrings; TStringList gets none of its own here
    // and relies on its parent.
    TPSClassType* strings = c.AddClassN(tobject, QStringLiteral("TStrings"));
    TPSClassType* list = c.AddClassN(strings, QStringLiteral("TStringList"));
    Q_UNUSED(list);
    c.AddClassMethod(strings, QStringLiteral("function Add(const S: string): Integer;"), [](A& a) {
        TPSObjectData* l = Self(a);
        // A list may not grow by Add past the element budget. This throws EScriptAborted directly,
        // since the runtime's Abort is private, and the script cannot catch it.
        if (l->Lines.size() >= a.Runtime().Budget().MaxElements)
            throw EScriptAborted(QStringLiteral("Out of memory: too many array elements"), a.Runtime().Pos);
        // Notes just the new list entry; the characters of strings have their own charge in the
        // runtime.
        a.Runtime().NoteAllocation(qint64(sizeof(QString)));
        if (l->Sorted) {
            const QString s = Str(a, 0);
            // Finds the first line that does not sort before the new one, so a line goes in front
            // of its equals: adding B to a, b, c returns 1 and puts it before b. Duplicates are
            // kept. The search needs the lines to be in SortList's order.
            auto it = std::lower_bound(l->Lines.begin(), l->Lines.end(), s, [](const QString& x, const QString& y) {
                return QString::compare(x, y, Qt::CaseInsensitive) < 0;
            });
            const qint64 index = it - l->Lines.begin();
            l->Lines.insert(index, s);
            return TPSValue::Int(index);
        }
        l->Lines.append(Str(a, 0));
        return TPSValue::Int(l->Lines.size() - 1);
    });
    c.AddClassMethod(strings, QStringLiteral("procedure Delete(Index: Integer);"), [](A& a) {
        TPSObjectData* l = Self(a);
        l->Lines.removeAt(CheckIndex(l, Int(a, 0)));
        return TPSValue();
    });
    c.AddClassMethod(strings, QStringLiteral("procedure Insert(Index: Integer; const S: string);"), [](A& a) {
        TPSObjectData* l = Self(a);
        const qint64 index = Int(a, 0);
        // An index equal to the count is valid and appends, so a list of 3 lines accepts 0 to 3.
        if (index < 0 || index > l->Lines.size())
            throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
        a.Runtime().NoteAllocation(qint64(sizeof(QString)));
        l->Lines.insert(index, Str(a, 1));
        return TPSValue();
    });
    c.AddClassMethod(strings, QStringLiteral("procedure Clear;"), [](A& a) {
        Self(a)->Lines.clear();
        return TPSValue();
    });
    // Scans from the start, sorted or not, so that the first of several equal lines is found. Case
    // is ignored, and -1 means no match.
    c.AddClassMethod(strings, QStringLiteral("function IndexOf(const S: string): Integer;"), [](A& a) {
        const TPSObjectData* l = Self(a);
        const QString s = Str(a, 0);
        for (qsizetype i = 0; i < l->Lines.size(); ++i)
            if (QString::compare(l->Lines.at(i), s, Qt::CaseInsensitive) == 0)
                return TPSValue::Int(i);
        return TPSValue::Int(-1);
    });
    c.AddClassMethod(strings, QStringLiteral("procedure Sort;"), [](A& a) {
        SortList(Self(a));
        return TPSValue();
    });
    c.AddClassProperty(strings, QStringLiteral("Count"), QStringLiteral("Integer"), 0,
                       [](A& a) { return TPSValue::Int(Self(a)->Lines.size()); }, {});
    c.AddClassProperty(strings, QStringLiteral("Strings"), QStringLiteral("String"), 1,
                       [](A& a) {
                           const TPSObjectData* l = Self(a);
                           return TPSValue::Str(l->Lines.at(CheckIndex(l, Int(a, 0))));
                       },
                       [](A& a) {
                           TPSObjectData* l = Self(a);
                           l->Lines[CheckIndex(l, Int(a, 0))] = Str(a, 1);
                           return TPSValue();
                       },
                       true);
    // The getter ends each line with a line feed, the last one too, and the setter drops the one
    // empty piece that this leaves after splitting.
    c.AddClassProperty(strings, QStringLiteral("Text"), QStringLiteral("String"), 0,
                       [](A& a) {
                           QString text;
                           for (const QString& line : Self(a)->Lines)
                               text += line + QLatin1Char('\n');
                           return TPSValue::Str(text);
                       },
                       [](A& a) {
                           QString text = Str(a, 0);
                           // Must come before the split, or lines from text with CR LF endings
                           // would keep a carriage return.
                           text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                           QStringList lines = text.split(QLatin1Char('\n'));
                           // The text "a\nb\n" splits into a, b and an empty piece, which goes.
                           // Empty text splits into one empty piece and so gives an empty list. A
                           // single piece is dropped, so blank lines before the end stay.
                           if (!lines.isEmpty() && lines.constLast().isEmpty())
                               lines.removeLast();
                           ChargeLines(a, lines);
                           Self(a)->Lines = lines;
                           return TPSValue();
                       });
    c.AddClassProperty(strings, QStringLiteral("CommaText"), QStringLiteral("String"), 0,
                       [](A& a) {
                           QStringList parts;
                           // Takes a copy of each line, because quoting changes it and the list
                           // must stay as it is.
                           for (QString line : Self(a)->Lines) {
                               // A line holding a separator or a quote is wrapped in quotes with
                               // its own quotes doubled: a "b" becomes "a ""b""".
                               if (line.contains(QLatin1Char(',')) || line.contains(QLatin1Char(' '))
                                   || line.contains(QLatin1Char('"')))
                                   line = QLatin1Char('"') + line.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
                               parts << line;
                           }
                           return TPSValue::Str(parts.join(QLatin1Char(',')));
                       },
                       [](A& a) {
                           const QString text = Str(a, 0);
                           QStringList lines;
                           QString item;
                           // quoted is set between an opening and a closing quote, where commas
                           // and spaces are plain text. any records that an item has begun, so
                           // that a pair of quotes with nothing inside still yields an empty line.
                           bool quoted = false, any = false;
                           for (qsizetype i = 0; i < text.size(); ++i) {
                               const QChar ch = text.at(i);
                               if (quoted) {
                                   if (ch == QLatin1Char('"')) {
                                       // Two quotes in a row inside a quoted item stand for one;
                                       // the second is skipped.
                                       if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                                           item += ch, ++i;
                                       else
                                           quoted = false;
                                   } else {
                                       item += ch;
                                   }
                               } else if (ch == QLatin1Char('"')) {
                                   quoted = any = true;
                               } else if (ch == QLatin1Char(',') || ch == QLatin1Char(' ')) {
                                   // A comma ends an item even if it is empty, while a space does
                                   // so just when one has begun. Hence "a, b" gives two lines and
                                   // "a,,b" gives three, the middle one empty.
                                   if (any || !item.isEmpty() || ch == QLatin1Char(','))
                                       lines << item;
                                   item.clear();
                                   any = false;
                               } else {
                                   item += ch;
                                   any = true;
                               }
                           }
                           // The last item has no separator after it to add it.
                           if (any || !item.isEmpty())
                               lines << item;
                           ChargeLines(a, lines);
                           Self(a)->Lines = lines;
                           return TPSValue();
                       });
    c.AddClassProperty(strings, QStringLiteral("Values"), QStringLiteral("String"), 1,
                       [](A& a) {
                           // Including the equals sign makes the whole name match: a does not find
                           // ab=1. The first match wins, and a missing name reads the same as an
                           // empty value.
                           const QString name = Str(a, 0) + QLatin1Char('=');
                           for (const QString& line : Self(a)->Lines)
                               if (line.startsWith(name, Qt::CaseInsensitive))
                                   return TPSValue::Str(line.mid(name.size()));
                           return TPSValue::Str(QString());
                       },
                       [](A& a) {
                           TPSObjectData* l = Self(a);
                           const QString name = Str(a, 0);
                           const QString value = Str(a, 1);
                           // Changes the first match and returns at once, so the loop never runs
                           // on over a list that has just lost a line. An empty value removes the
                           // line. A new value also takes on the given spelling of the name:
                           // setting KEY to 2 turns key=1 into KEY=2.
                           for (qsizetype i = 0; i < l->Lines.size(); ++i)
                               if (l->Lines.at(i).startsWith(name + QLatin1Char('='), Qt::CaseInsensitive)) {
                                   if (value.isEmpty())
                                       l->Lines.removeAt(i);
                                   else
                                       l->Lines[i] = name + QLatin1Char('=') + value;
                                   return TPSValue();
                               }
                           // Giving an empty value to a name that is not there adds nothing. The
                           // extra 1 in the size below is the equals sign.
                           if (!value.isEmpty()) {
                               a.Runtime().NoteAllocation(qint64(sizeof(QString)) + (name.size() + value.size() + 1) * 2);
                               l->Lines.append(name + QLatin1Char('=') + value);
                           }
                           return TPSValue();
                       });
    c.AddClassProperty(strings, QStringLiteral("Names"), QStringLiteral("String"), 1,
                       [](A& a) {
                           const TPSObjectData* l = Self(a);
                           // Takes the text before the first equals sign, so a=b=c gives a.
                           return TPSValue::Str(l->Lines.at(CheckIndex(l, Int(a, 0))).section(QLatin1Char('='), 0, 0));
                       }, {});
    c.AddClassProperty(strings, QStringLiteral("Sorted"), QStringLiteral("Boolean"), 0,
                       [](A& a) { return TPSValue::Bool(Self(a)->Sorted); },
                       [](A& a) {
                           TPSObjectData* l = Self(a);
                           l->Sorted = ValueToBool(a[0]);
                           // Sorts at once, because Add searches on the assumption that the lines
                           // are in order. Switching it off leaves the order as it stands.
                           if (l->Sorted)
                               SortList(l);
                           return TPSValue();
                       });
}

// Raises EConvertError for a number outside the valid dates, so that the routines below decode and
// format valid values.
TDateTime DateOf(const A& a, int i)
{
    const TDateTime d(Real(a, i));
    if (!d.IsValid())
        ConvertError(QStringLiteral("Invalid date"));
    return d;
}

}  // namespace

void RegisterStandardLibrary(TScriptCompiler& c)
{
    RegisterClasses(c);
    // The order of the names matters: StringReplace tests rfReplaceAll as element 0 and
    // rfIgnoreCase as element 1.
    c.AddTypeS(QStringLiteral("TReplaceFlags"), QStringLiteral("set of (rfReplaceAll, rfIgnoreCase)"));

    // The order of the parameters in the header fixes the argument numbers in the lambda, so the
    // two must change together.
    const auto f = [&](const char* iHeader, TPSNativeRoutine iRoutine) {
        c.AddDelphiFunction(QString::fromLatin1(iHeader), std::move(iRoutine));
    };
    // ---- conversions ----
    f("function IntToStr(Value: Int64): string;", [](A& a) { return TPSValue::Str(QString::number(Int(a, 0))); });
    f("function StrToInt(const S: string): Integer;", [](A& a) {
        bool ok = false;
        const QString s = Str(a, 0).trimmed();
        // A leading dollar sign marks hexadecimal, so $1F gives 31. The text is parsed in 64 bits
        // and then held to the 32-bit range: 3000000000 parses but is refused.
        const qint64 v = s.startsWith(QLatin1Char('$')) ? s.mid(1).toLongLong(&ok, 16) : s.toLongLong(&ok);
        if (!ok || v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
            ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Str(a, 0)));
        return TPSValue::Int(v);
    });
    f("function StrToInt64(const S: string): Int64;", [](A& a) {
        bool ok = false;
        // An empty text and a number too large for 64 bits both clear ok.
        const qint64 v = Str(a, 0).trimmed().toLongLong(&ok);
        if (!ok)
            ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Str(a, 0)));
        return TPSValue::Int(v);
    });
    f("function StrToIntDef(const S: string; Default: Integer): Integer;", [](A& a) {
        bool ok = false;
        const qint64 v = Str(a, 0).trimmed().toLongLong(&ok);
        // Text that parses but does not fit in 32 bits, such as 3000000000, also gives the
        // default.
        return TPSValue::Int(ok && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max() ? v : Int(a, 1));
    });
    f("function FloatToStr(Value: Double): string;", [](A& a) { return TPSValue::Str(ValueToText(TPSValue::Real(Real(a, 0)))); });
    f("function StrToFloat(const S: string): Double;", [](A& a) {
        bool ok = false;
        const double v = Str(a, 0).trimmed().toDouble(&ok);
        if (!ok)
            ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(Str(a, 0)));
        return TPSValue::Real(v);
    });
    f("function StrToFloatDef(const S: string; Default: Double): Double;", [](A& a) {
        bool ok = false;
        const double v = Str(a, 0).trimmed().toDouble(&ok);
        return TPSValue::Real(ok ? v : Real(a, 1));
    });
    f("function IntToHex(Value: Int64; Digits: Integer): string;", [](A& a) {
        QString text = QString::number(quint64(Int(a, 0)), 16).toUpper();
        // Limits the zeros a script can ask for. Digits is a minimum, so 255 with 4 gives 00FF,
        // and longer numbers are not cut.
        const qint64 digits = std::clamp<qint64>(Int(a, 1), 0, 64);
        if (text.size() < digits)
            text = QString(digits - text.size(), QLatin1Char('0')) + text;
        return TPSValue::Str(text);
    });
    f("function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string;", [](A& a) {
        const bool b = ValueToBool(a[0]);
        // Read even if the script passes one argument, so it relies on the default in the header.
        if (ValueToBool(a[1]))
            return TPSValue::Str(b ? QStringLiteral("True") : QStringLiteral("False"));
        return TPSValue::Str(b ? QStringLiteral("-1") : QStringLiteral("0"));
    });
    // ---- strings ----
    f("function Copy(const S: string; Index, Count: Integer): string;", [](A& a) {
        const QString s = Str(a, 0);
        // Positions start at 1. A lower index counts as 1 and leaves the count alone:
        // Copy('hello', 0, 2) gives he. A count past the end takes what is there: Copy('hello', 4,
        // 100) gives lo.
        qint64 index = std::max<qint64>(Int(a, 1), 1);
        const qint64 count = Int(a, 2);
        if (count <= 0 || index > s.size())
            return TPSValue::Str(QString());
        return TPSValue::Str(s.mid(index - 1, std::min<qint64>(count, s.size())));
    });
    f("function Pos(const SubStr, S: string): Integer;", [](A& a) {
        const QString sub = Str(a, 0);
        // indexOf finds an empty text at 0, which would come out as position 1. For other texts
        // its -1 for no match becomes 0 by the addition below.
        if (sub.isEmpty())
            return TPSValue::Int(0);
        return TPSValue::Int(Str(a, 1).indexOf(sub) + 1);
    });
    f("procedure Delete(var S: string; Index, Count: Integer);", [](A& a) {
        QString s = Str(a, 0);
        const qint64 index = Int(a, 1), count = Int(a, 2);
        // Unlike Copy, an index below 1 changes nothing. Delete of 2, 3 on hello leaves ho.
        if (index >= 1 && index <= s.size() && count > 0)
            s.remove(index - 1, std::min<qint64>(count, s.size()));
        a[0] = TPSValue::Str(s);
        return TPSValue();
    });
    f("procedure Insert(const Source: string; var S: string; Index: Integer);", [](A& a) {
        QString s = Str(a, 1);
        // An index out of range goes to the nearest end: 0 inserts at the front, and one far too
        // high appends. Inserting X into abc at 2 gives aXbc.
        const qint64 index = std::clamp<qint64>(Int(a, 2), 1, s.size() + 1);
        // The length is checked before the longer string is built.
        a.Runtime().CheckString(s.size() + Str(a, 0).size());
        s.insert(index - 1, Str(a, 0));
        a[1] = TPSValue::Str(s);
        return TPSValue();
    });
    f("function UpperCase(const S: string): string;", [](A& a) { return TPSValue::Str(Str(a, 0).toUpper()); });
    f("function LowerCase(const S: string): string;", [](A& a) { return TPSValue::Str(Str(a, 0).toLower()); });
    f("function AnsiUpperCase(const S: string): string;", [](A& a) { return TPSValue::Str(Str(a, 0).toUpper()); });
    f("function AnsiLowerCase(const S: string): string;", [](A& a) { return TPSValue::Str(Str(a, 0).toLower()); });
    f("function UpCase(C: Char): Char;", [](A& a) { return TPSValue::Str(Str(a, 0).toUpper()); });
    f("function Trim(const S: string): string;", [](A& a) { return TPSValue::Str(Str(a, 0).trimmed()); });
    f("function TrimLeft(const S: string): string;", [](A& a) {
        const QString s = Str(a, 0);
        qsizetype i = 0;
        // Skips each code unit up to and including the space, so tabs and other control characters
        // go too; TrimRight does the same from the end.
        while (i < s.size() && s.at(i).unicode() <= ' ')
            ++i;
        return TPSValue::Str(s.mid(i));
    });
    f("function TrimRight(const S: string): string;", [](A& a) {
        QString s = Str(a, 0);
        qsizetype n = s.size();
        while (n > 0 && s.at(n - 1).unicode() <= ' ')
            --n;
        return TPSValue::Str(s.left(n));
    });
    f("function StringOfChar(C: Char; Count: Integer): string;", [](A& a) {
        const qint64 n = std::max<qint64>(Int(a, 1), 0);
        // Must come before the string is built, since the count is the script's to choose. A
        // negative count has become 0 and gives an empty string.
        a.Runtime().CheckString(n);
        const QString c = Str(a, 0);
        return TPSValue::Str(QString(n, c.isEmpty() ? QChar(0) : c.at(0)));
    });
    f("function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string;", [](A& a) {
        const QString s = Str(a, 0), from = Str(a, 1), to = Str(a, 2);
        // A set value without data counts as no flags: one replacement, with case respected.
        const TPSSetData* flags = a[3].C ? a[3].As<TPSSetData>() : nullptr;
        const bool all = flags && flags->Has(0);
        const Qt::CaseSensitivity cs = flags && flags->Has(1) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        // An empty pattern would match at the same place in every round, so replacing all would
        // never move forward.
        if (from.isEmpty())
            return TPSValue::Str(s);
        QString out;
        qsizetype at = 0;
        for (;;) {
            const qsizetype found = s.indexOf(from, at, cs);
            if (found < 0)
                break;
            // Copies the text before the match and then the replacement. The search goes on in the
            // source after the match, so inserted text is not searched again: replacing all a by
            // aa in aba gives aabaa. Checking the length in each round stops a growing result
            // early.
            out += s.mid(at, found - at) + to;
            a.Runtime().CheckString(out.size());
            at = found + from.size();
            if (!all)
                break;
        }
        out += s.mid(at);
        return TPSValue::Str(out);
    });
    f("function QuotedStr(const S: string): string;", [](A& a) {
        QString s = Str(a, 0);
        // A quote inside is doubled, so it's becomes 'it''s'.
        s.replace(QLatin1String("'"), QLatin1String("''"));
        return TPSValue::Str(QLatin1Char('\'') + s + QLatin1Char('\''));
    });
    f("function SameText(const S1, S2: string): Boolean;",
      [](A& a) { return TPSValue::Bool(QString::compare(Str(a, 0), Str(a, 1), Qt::CaseInsensitive) == 0); });
    f("function CompareText(const S1, S2: string): Integer;",
      [](A& a) { return TPSValue::Int(QString::compare(Str(a, 0), Str(a, 1), Qt::CaseInsensitive)); });
    f("function CompareStr(const S1, S2: string): Integer;",
      [](A& a) { return TPSValue::Int(QString::compare(Str(a, 0), Str(a, 1), Qt::CaseSensitive)); });
    f("function Format(const Fmt: string; const Args: array of const): string;", [](A& a) {
        QString text = FormatText(Str(a, 0), a[1]);
        a.Runtime().CheckString(text.size());
        return TPSValue::Str(text);
    });
    // ---- math ----
    f("function Abs(X: Variant): Variant;", [](A& a) {
        if (a[0].Kind == TPSKind::Real)
            return TPSValue::Real(std::fabs(a[0].D));
        const qint64 i = Int(a, 0);
        // Negates as unsigned, because negating the lowest 64-bit value as signed would overflow,
        // which C++ leaves undefined. That one value comes back unchanged.
        return TPSValue::Int(i < 0 ? qint64(0 - quint64(i)) : i);
    });
    f("function Sqr(X: Variant): Variant;", [](A& a) {
        if (a[0].Kind == TPSKind::Real)
            return TPSValue::Real(a[0].D * a[0].D);
        // Unsigned multiplication wraps on overflow, where signed would be undefined.
        const quint64 i = quint64(Int(a, 0));
        return TPSValue::Int(qint64(i * i));
    });
    f("function Min(A, B: Variant): Variant;", [](A& a) {
        // One real argument makes the comparison and the result real: Min(2, 2.5) gives 2 as a
        // real. Two other values are compared as integers, which keeps large ones exact.
        if (a[0].Kind == TPSKind::Real || a[1].Kind == TPSKind::Real)
            return TPSValue::Real(std::min(Real(a, 0), Real(a, 1)));
        return TPSValue::Int(std::min(Int(a, 0), Int(a, 1)));
    });
    f("function Max(A, B: Variant): Variant;", [](A& a) {
        if (a[0].Kind == TPSKind::Real || a[1].Kind == TPSKind::Real)
            return TPSValue::Real(std::max(Real(a, 0), Real(a, 1)));
        return TPSValue::Int(std::max(Int(a, 0), Int(a, 1)));
    });
    // Converting a double that is NaN, infinite or out of range to qint64 is undefined in C++. The
    // limit lies a little below 2 to the 63rd, about 9.223e18.
    const auto checkedInt = [](double d) {
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            throw EScriptError(QStringLiteral("Invalid floating point operation"));
        return TPSValue::Int(qint64(d));
    };
    // A half goes to the even neighbour under the default rounding mode, which nearbyint follows:
    // 2.5 gives 2 and 3.5 gives 4.
    f("function Round(X: Double): Int64;", [checkedInt](A& a) {
        // Banker's rounding, as the dialect rounds.
        return checkedInt(std::nearbyint(Real(a, 0)));
    });
    f("function Trunc(X: Double): Int64;", [checkedInt](A& a) { return checkedInt(std::trunc(Real(a, 0))); });
    // Stays a double, so unlike Trunc it needs no range check.
    f("function Int(X: Double): Double;", [](A& a) { return TPSValue::Real(std::trunc(Real(a, 0))); });
    // Keeps the sign: -2.75 gives -0.75.
    f("function Frac(X: Double): Double;", [](A& a) { return TPSValue::Real(Real(a, 0) - std::trunc(Real(a, 0))); });
    f("function Sqrt(X: Double): Double;", [](A& a) { return TPSValue::Real(std::sqrt(Real(a, 0))); });
    f("function Power(Base, Exponent: Double): Double;", [](A& a) { return TPSValue::Real(std::pow(Real(a, 0), Real(a, 1))); });
    f("function Exp(X: Double): Double;", [](A& a) { return TPSValue::Real(std::exp(Real(a, 0))); });
    f("function Ln(X: Double): Double;", [](A& a) { return TPSValue::Real(std::log(Real(a, 0))); });
    f("function Sin(X: Double): Double;", [](A& a) { return TPSValue::Real(std::sin(Real(a, 0))); });
    f("function Cos(X: Double): Double;", [](A& a) { return TPSValue::Real(std::cos(Real(a, 0))); });
    f("function ArcTan(X: Double): Double;", [](A& a) { return TPSValue::Real(std::atan(Real(a, 0))); });
    f("function Pi: Double;", [](A&) { return TPSValue::Real(M_PI); });
    f("function Odd(X: Int64): Boolean;", [](A& a) { return TPSValue::Bool((Int(a, 0) & 1) != 0); });
    f("function Random(Range: Integer): Integer;", [](A& a) {
        const qint64 range = Int(a, 0);
        // Gives 0 to Range - 1. A range of 0 or less yields 0 and never reaches bounded, where a
        // negative one would turn into a huge unsigned number.
        return TPSValue::Int(range <= 0 ? 0 : qint64(QRandomGenerator::global()->bounded(quint64(range))));
    });
    // Has nothing to do, as Qt seeds its global generator itself.
    f("procedure Randomize;", [](A&) { return TPSValue(); });
    // ---- dates and times ----
    f("function Now: TDateTime;", [](A&) { return TPSValue::Real(TDateTime::Now().Value()); });
    f("function Date: TDateTime;", [](A&) { return TPSValue::Real(TDateTime::Now().DatePart().Value()); });
    f("function Time: TDateTime;", [](A&) { return TPSValue::Real(TDateTime::Now().TimePart().Value()); });
    f("function EncodeDate(Year, Month, Day: Word): TDateTime;", [](A& a) {
        TDateTimeParts parts;
        parts.Year = int(Int(a, 0));
        parts.Month = int(Int(a, 1));
        parts.Day = int(Int(a, 2));
        return TPSValue::Real(TDateTime::Encode(parts).Value());
    });
    f("function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime;", [](A& a) {
        const qint64 h = Int(a, 0), m = Int(a, 1), s = Int(a, 2), ms = Int(a, 3);
        if (h > 23 || m > 59 || s > 59 || ms > 999)
            ConvertError(QStringLiteral("Invalid argument to time encode"));
        // A time is a fraction of a day, in which 86400000 is the number of milliseconds: 6:00
        // gives 21600000 / 86400000 = 0.25. The double constants keep this from being an integer
        // division.
        return TPSValue::Real((h * 3600000.0 + m * 60000.0 + s * 1000.0 + double(ms)) / 86400000.0);
    });
    f("procedure DecodeDate(const DateTime: TDateTime; var Year, Month, Day: Word);", [](A& a) {
        const TDateTimeParts parts = DateOf(a, 0).Decode();
        a[1] = TPSValue::Int(parts.Year);
        a[2] = TPSValue::Int(parts.Month);
        a[3] = TPSValue::Int(parts.Day);
        return TPSValue();
    });
    f("procedure DecodeTime(const DateTime: TDateTime; var Hour, Min, Sec, MSec: Word);", [](A& a) {
        const TDateTimeParts parts = DateOf(a, 0).Decode();
        a[1] = TPSValue::Int(parts.Hour);
        a[2] = TPSValue::Int(parts.Minute);
        a[3] = TPSValue::Int(parts.Second);
        a[4] = TPSValue::Int(parts.Millisecond);
        return TPSValue();
    });
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 before 1 is added,
    // so Monday gives 2 and Saturday 7.
    f("function DayOfWeek(const DateTime: TDateTime): Integer;", [](A& a) {
        // 1 is Sunday.
        return TPSValue::Int(DateOf(a, 0).ToQDate().dayOfWeek() % 7 + 1);
    });
    f("function FormatDateTime(const Format: string; DateTime: TDateTime): string;",
      [](A& a) { return TPSValue::Str(FormatDateTimeEx(Str(a, 0), false, DateOf(a, 1))); });
    f("function DateToStr(const DateTime: TDateTime): string;",
      [](A& a) { return TPSValue::Str(FormatDateTimeEx(QStringLiteral("ddddd"), false, DateOf(a, 0))); });
    f("function TimeToStr(const DateTime: TDateTime): string;",
      [](A& a) { return TPSValue::Str(FormatDateTimeEx(QStringLiteral("tt"), false, DateOf(a, 0))); });
    f("function DateTimeToStr(const DateTime: TDateTime): string;",
      [](A& a) { return TPSValue::Str(FormatDateTimeEx(QStringLiteral("ddddd tt"), false, DateOf(a, 0))); });
    f("function GetTickCount: Cardinal;", [](A&) {
        // Started by the first call and shared by all runtimes of the process, so just differences
        // between two results mean something. Cut to 32 bits, the count starts again from 0 after
        // about 49.7 days.
        static const QElapsedTimer clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return TPSValue::Int(qint64(quint32(clock.elapsed())));
    });
    f("procedure Sleep(Milliseconds: Integer);", [](A& a) {
        // Goes through the runtime, so that a stop can end the wait early. A negative time counts
        // as 0.
        a.Runtime().Sleep(std::max<qint64>(Int(a, 0), 0));
        return TPSValue();
    });
    // ---- file names (text only; scripts reach files through the program's functions) ----
    f("function ExtractFileName(const FileName: string): string;", [](A& a) {
        const QString s = Str(a, 0);
        // Both kinds of slash separate. If neither occurs, both searches give -1 and the copy
        // starts at 0, so the whole text is the name.
        return TPSValue::Str(s.mid(std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\'))) + 1));
    });
    f("function ExtractFilePath(const FileName: string): string;", [](A& a) {
        const QString s = Str(a, 0);
        // Keeps the last separator, so path and file name together give the original text. Without
        // a separator the path is empty.
        return TPSValue::Str(s.left(std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\'))) + 1));
    });
    f("function ExtractFileExt(const FileName: string): string;", [](A& a) {
        const QString s = Str(a, 0);
        const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
        const qsizetype sep = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
        // The dot must come after the last separator, or it belongs to a folder: a.b/c has no
        // extension. The last dot counts, so x.tar.gz gives .gz, with its dot.
        return TPSValue::Str(dot > sep ? s.mid(dot) : QString());
    });
    f("function ChangeFileExt(const FileName, Extension: string): string;", [](A& a) {
        const QString s = Str(a, 0);
        const qsizetype dot = s.lastIndexOf(QLatin1Char('.'));
        const qsizetype sep = std::max(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
        // The new extension brings its own dot: a.txt with .bak gives a.bak. A name without an
        // extension just gets it added.
        return TPSValue::Str((dot > sep ? s.left(dot) : s) + Str(a, 1));
    });
    f("function IncludeTrailingPathDelimiter(const S: string): string;", [](A& a) {
        const QString s = Str(a, 0);
        return TPSValue::Str(s.endsWith(QLatin1Char('/')) ? s : s + QLatin1Char('/'));
    });
}
