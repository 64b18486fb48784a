#include "Classes/Config/ConfigStringList.h"

#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Config/ConfigValueText.h"
#include "Classes/Config/PredefinedColor.h"
#include "Foundation/UpdateScope.h"

#include <QMap>

#include <utility>
#include <vector>

namespace {

struct TNameValue
{
    QString Name;
    QString Value;
};

// A line's name and value as the string list splits them: a line without
// "=" has an empty name and an empty value.
TNameValue SplitLine(const QString& iLine)
{
    const qsizetype separator = iLine.indexOf(u'=');
    if (separator < 0)
        return {};
    return {iLine.left(separator), iLine.mid(separator + 1)};
}

// The lines of another list, copied in one locked read so that no lock of
// that list is held while this one changes.
QStringList LinesOf(const IStrings* iList)
{
    return iList ? iList->ToStringArray() : QStringList();
}

QString NumberedKey(const QString& iKey, int iIndex)
{
    return iKey + QString::number(iIndex);
}

// The element number and key of a sub-section name iPrefix + n + "_" + key
// (n in decimal without padding); false for any other name.
bool SplitSubSectionName(QStringView iName, const QString& iPrefix, int& oNumber, QString& oKey)
{
    if (!iName.startsWith(iPrefix))
        return false;
    const QStringView rest = iName.sliced(iPrefix.size());
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits] >= u'0' && rest[digits] <= u'9')
        ++digits;
    if (digits == 0 || digits == rest.size() || rest[digits] != u'_')
        return false;
    bool ok = false;
    const int number = rest.first(digits).toInt(&ok);
    if (!ok || QString::number(number) != rest.first(digits))
        return false;
    oNumber = number;
    oKey = rest.sliced(digits + 1).toString();
    return true;
}

} // namespace

TConfigStringList::TConfigStringList(const QStringList& iLines) : TStringsAdapter(iLines)
{
    RemoveLinesWithoutSeparator();
}

TRef<TConfigStringList> TConfigStringList::CreateCloned(const IStrings* iSource)
{
    TRef<TConfigStringList> copy = MakeRef<TConfigStringList>();
    copy->CopyFrom(iSource);
    return copy;
}

void TConfigStringList::EndUpdate()
{
    RemoveLinesWithoutSeparator();
    TStringsAdapter::EndUpdate();
}

void TConfigStringList::RemoveLinesWithoutSeparator()
{
    TStringList& lines = Strings();
    for (int i = lines.GetCount() - 1; i >= 0; --i) {
        if (!lines.Get(i).contains(u'='))
            lines.Delete(i);
    }
}

template <class TAction>
void TConfigStringList::WithinBulkChange(TAction&& iAction)
{
    // The list's own protected bracket: EndUpdate also when the change fails.
    BeginUpdate();
    try {
        iAction();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- Reads ----------------------------------------------------------------------

QString TConfigStringList::ReadString(const QString& iKey, const QString& iDefault) const
{
    const TReadScope<const IStrings> lock(*this);
    const int index = Strings().IndexOfName(iKey);
    return index < 0 ? iDefault : Strings().GetValueFromIndex(index);
}

QString TConfigStringList::ReadPassword(const QString& iKey, const QString& iDefault) const
{
    return ConfigStrToPassword(ReadString(iKey, iDefault));
}

int TConfigStringList::ReadInteger(const QString& iKey, int iDefault) const
{
    return ConfigStrToIntDef(ReadString(iKey, QString()), iDefault);
}

double TConfigStringList::ReadFloat(const QString& iKey, double iDefault) const
{
    return ConfigStrToFloatDef(ReadString(iKey, QString()), iDefault);
}

bool TConfigStringList::ReadOnOff(const QString& iKey, bool iDefault) const
{
    return ConfigStrIsOn(ReadString(iKey, OnOffToConfigStr(iDefault)));
}

TColor TConfigStringList::ReadColor(const QString& iKey, TColor iDefault) const
{
    const QString text = ReadString(iKey, QString());
    // Beside the stored forms, a list takes the predefined colours' names; no
    // name is also an HTML colour or a number.
    TPredefinedColor predefined;
    if (TryPredefinedColorFromKey(text, predefined))
        return PredefinedColorValue(predefined);
    return ConfigStrToColorDef(text, iDefault);
}

void TConfigStringList::ReadFont(const QString& iFontID, TFontData& ioFont) const
{
    const TReadScope<const IStrings> lock(*this);
    ioFont.Name = ReadString(iFontID + QStringLiteral("FontName"), ioFont.Name);
    ioFont.Size = ReadInteger(iFontID + QStringLiteral("FontSize"), ioFont.Size);
    ioFont.Style = StringToFontStyles(ReadString(iFontID + QStringLiteral("FontStyle"), QString()), ioFont.Style);
    ioFont.Color = ReadColor(iFontID + QStringLiteral("FontColor"), ioFont.Color);
}

TRef<IStrings> TConfigStringList::ReadList(const QString& iKey) const
{
    return MakeRef<TStringsAdapter>(ReadStringArray(iKey));
}

QStringList TConfigStringList::ReadStringArray(const QString& iKey) const
{
    const TReadScope<const IStrings> lock(*this);
    QStringList items;
    for (int i = 0;; ++i) {
        const int index = Strings().IndexOfName(NumberedKey(iKey, i));
        if (index < 0)
            return items;
        items.append(Strings().GetValueFromIndex(index));
    }
}

TRef<IStrings> TConfigStringList::ReadNameValueList(const QString& iKey1, const QString& iKey2) const
{
    const TReadScope<const IStrings> lock(*this);
    TRef<TStringsAdapter> pairs = MakeRef<TStringsAdapter>();
    for (int i = 0;; ++i) {
        const QString name = ReadString(NumberedKey(iKey1, i), QString());
        if (name.isEmpty())
            return pairs;
        pairs->SetValue(name, ReadString(NumberedKey(iKey2, i), QString()));
    }
}

TRef<IConfigValues> TConfigStringList::ReadValues(const QString& iPrefix) const
{
    QStringList lines;
    for (const QString& line : ToStringArray()) {
        if (line.startsWith(iPrefix))
            lines.append(line.mid(iPrefix.size()));
    }
    return MakeRef<TConfigStringList>(lines);
}

TRef<IConfigValuesList> TConfigStringList::ReadSubSection(const QString& iPrefix) const
{
    // One pass groups the lines by element number, in line order.
    QMap<int, TRef<TConfigStringList>> elements;
    for (const QString& line : ToStringArray()) {
        const TNameValue pair = SplitLine(line);
        int number = 0;
        QString key;
        if (!SplitSubSectionName(pair.Name, iPrefix, number, key))
            continue;
        TRef<TConfigStringList>& element = elements[number];
        if (!element)
            element = MakeRef<TConfigStringList>();
        element->WriteString(key, pair.Value);
    }
    TRef<TConfigStringListList> list = MakeRef<TConfigStringListList>();
    for (int n = 0; elements.contains(n); ++n)
        list->Add(elements.value(n));
    return list;
}

// ---- Writes ---------------------------------------------------------------------

void TConfigStringList::WriteString(const QString& iKey, const QString& iValue)
{
    AddValueOrEmpty(iKey, iValue);
}

void TConfigStringList::WritePassword(const QString& iKey, const QString& iValue)
{
    WriteString(iKey, PasswordToConfigStr(iValue));
}

void TConfigStringList::WriteInteger(const QString& iKey, int iValue)
{
    WriteString(iKey, IntToConfigStr(iValue));
}

void TConfigStringList::WriteFloat(const QString& iKey, double iValue)
{
    WriteString(iKey, FloatToConfigStr(iValue));
}

void TConfigStringList::WriteOnOff(const QString& iKey, bool iValue)
{
    WriteString(iKey, OnOffToConfigStr(iValue));
}

void TConfigStringList::WriteColor(const QString& iKey, TColor iValue)
{
    WriteString(iKey, ColorToConfigStr(iValue));
}

void TConfigStringList::WriteFont(const QString& iFontID, const TFontData& iFont, bool iIncludeColor)
{
    WithinBulkChange([&] {
        WriteString(iFontID + QStringLiteral("FontName"), iFont.Name);
        WriteInteger(iFontID + QStringLiteral("FontSize"), iFont.Size);
        WriteString(iFontID + QStringLiteral("FontStyle"), FontStylesToString(iFont.Style));
        if (iIncludeColor)
            WriteColor(iFontID + QStringLiteral("FontColor"), iFont.Color);
    });
}

void TConfigStringList::WriteList(const QString&, const IStrings*) {}

void TConfigStringList::WriteStringArray(const QString& iKey, const QStringList& iStrings)
{
    WithinBulkChange([&] {
        for (int i = 0; i < iStrings.size(); ++i)
            WriteString(NumberedKey(iKey, i), iStrings[i]);
    });
}

void TConfigStringList::WriteNameValueList(const QString& iKey1, const QString& iKey2, const IStrings* iList)
{
    const QStringList lines = LinesOf(iList);
    WithinBulkChange([&] {
        for (int i = 0; i < lines.size(); ++i) {
            const TNameValue pair = SplitLine(lines[i]);
            WriteString(NumberedKey(iKey1, i), pair.Name);
            WriteString(NumberedKey(iKey2, i), pair.Value);
        }
    });
}

void TConfigStringList::WriteValues(const QString& iPrefix, const IConfigValues* iValues)
{
    const QStringList lines = LinesOf(iValues);
    WithinBulkChange([&] {
        for (const QString& line : lines) {
            const TNameValue pair = SplitLine(line);
            WriteString(iPrefix + pair.Name, pair.Value);
        }
    });
}

void TConfigStringList::WriteSubSection(const QString& iPrefix, const IConfigValuesList* iValues)
{
    if (!iValues)
        return;
    const std::vector<QStringList> elements = LinesOfElements(iValues);
    WithinBulkChange([&] {
        for (int n = 0; n < static_cast<int>(elements.size()); ++n) {
            for (const QString& line : elements[n]) {
                const TNameValue pair = SplitLine(line);
                SetValue(QStringLiteral("%1%2_%3").arg(iPrefix).arg(n).arg(pair.Name), pair.Value);
            }
        }
    });
}

void TConfigStringList::DeleteKey(const QString& iKey)
{
    WithinBulkChange([&] {
        const int index = Strings().IndexOfName(iKey);
        if (index >= 0)
            Strings().Delete(index);
    });
}

TRef<IConfigValues> TConfigStringList::CloneValues() const
{
    return CreateCloned(this);
}

void TConfigStringList::Merge(const IStrings* iOther)
{
    const QStringList lines = LinesOf(iOther);
    WithinBulkChange([&] {
        for (const QString& line : lines) {
            const TNameValue pair = SplitLine(line);
            SetValue(pair.Name, pair.Value);
        }
    });
}

TRef<IStrings> TConfigStringList::AsStrings() const
{
    return CreateCloned(this);
}

TRef<IConfigValues> TConfigStringList::This()
{
    return TRef<IConfigValues>(this);
}
