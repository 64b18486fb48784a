#include "Classes/Persistence/FormControlBinding.h"

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "Foundation/UpdateScope.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QObject>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStringList>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace {

// ---- Values ----

// The type of a bound value: a field's type, or String, Integer or Boolean
// for what a control holds; enumerations and sets with their element type.
struct TLinkType
{
    TFieldType Type = ftString;
    const TEnumTypeInfo* EnumType = nullptr;

    friend bool operator==(const TLinkType&, const TLinkType&) = default;
};

struct TLinkValue
{
    TLinkType Type;
    QString Text;
    // Integer, Boolean, enumeration ordinal, set mask.
    qint64 Ordinal = 0;
    // Double, TDateTime days.
    double Number = 0.0;

    friend bool operator==(const TLinkValue&, const TLinkValue&) = default;
};

TLinkValue StringValue(QString iText)
{
    TLinkValue value;
    value.Type = {ftString};
    value.Text = std::move(iText);
    return value;
}

TLinkValue OrdinalValue(TLinkType iType, qint64 iOrdinal)
{
    TLinkValue value;
    value.Type = iType;
    value.Ordinal = iOrdinal;
    return value;
}

TLinkValue IntegerValue(qint64 iValue)
{
    return OrdinalValue({ftInteger}, iValue);
}

TLinkValue FloatingValue(TLinkType iType, double iNumber)
{
    TLinkValue value;
    value.Type = iType;
    value.Number = iNumber;
    return value;
}

QString TypeName(const TLinkType& iType)
{
    switch (iType.Type) {
    case ftString: return QStringLiteral("String");
    case ftInteger: return QStringLiteral("Integer");
    case ftFloat: return QStringLiteral("Double");
    case ftBoolean: return QStringLiteral("Boolean");
    case ftDateTime: return QStringLiteral("TDateTime");
    case ftEnum: return iType.EnumType->TypeName;
    case ftEnumSet: return QStringLiteral("set of ") + iType.EnumType->TypeName;
    case ftBytes: return QStringLiteral("QByteArray");
    case ftInterface: return QStringLiteral("IInterface");
    case ftQObject: return QStringLiteral("QObject");
    }
    return QString();
}

bool HasScalarValue(TFieldType iType)
{
    return iType != ftBytes && iType != ftInterface && iType != ftQObject;
}

bool IsOrdinal(TFieldType iType)
{
    return iType == ftInteger || iType == ftBoolean || iType == ftEnum;
}

bool IsFloating(TFieldType iType)
{
    return iType == ftFloat || iType == ftDateTime;
}

// Halves go to the even neighbour; empty outside the 64-bit range.
std::optional<qint64> RoundedToInt64(double iNumber)
{
    if (!std::isfinite(iNumber))
        return std::nullopt;
    double rounded = std::round(iNumber);
    if (std::fabs(iNumber - std::trunc(iNumber)) == 0.5)
        rounded = 2.0 * std::round(iNumber / 2.0);
    // 2^63 is exactly representable; every double below it fits.
    constexpr double cLimit = 9223372036854775808.0;
    if (rounded < -cLimit || rounded >= cLimit)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<TLinkValue> ToOrdinal(const TLinkValue& iSource, const TLinkType& iTarget)
{
    std::optional<qint64> ordinal;
    if (IsOrdinal(iSource.Type.Type)) {
        ordinal = iSource.Ordinal;
    } else if (iTarget.Type == ftInteger && iSource.Type.Type == ftString) {
        bool ok = false;
        const qint64 parsed = iSource.Text.toLongLong(&ok);
        if (ok)
            ordinal = parsed;
    } else if (iTarget.Type == ftInteger && IsFloating(iSource.Type.Type)) {
        ordinal = RoundedToInt64(iSource.Number);
    }
    if (!ordinal)
        return std::nullopt;

    qint64 low = std::numeric_limits<qint32>::min();
    qint64 high = std::numeric_limits<qint32>::max();
    if (iTarget.Type == ftBoolean) {
        low = 0;
        high = 1;
    } else if (iTarget.Type == ftEnum) {
        low = 0;
        high = iTarget.EnumType->Count() - 1;
    }
    if (*ordinal < low || *ordinal > high)
        return std::nullopt;
    return OrdinalValue(iTarget, *ordinal);
}

std::optional<TLinkValue> ToFloating(const TLinkValue& iSource, const TLinkType& iTarget)
{
    if (iSource.Type.Type == ftInteger)
        return FloatingValue(iTarget, static_cast<double>(iSource.Ordinal));
    if (IsFloating(iSource.Type.Type))
        return FloatingValue(iTarget, iSource.Number);
    // A number typed into a box: without this an edited float would be
    // dropped without a word.
    double number = 0.0;
    if (iTarget.Type == ftFloat && iSource.Type.Type == ftString && TryStrToFloatAnySep(iSource.Text, number))
        return FloatingValue(iTarget, number);
    return std::nullopt;
}

std::optional<TLinkValue> Convert(const TLinkValue& iSource, const TLinkType& iTarget)
{
    if (!HasScalarValue(iSource.Type.Type) || !HasScalarValue(iTarget.Type))
        return std::nullopt;
    if (iSource.Type == iTarget)
        return iSource;
    if (IsOrdinal(iTarget.Type))
        return ToOrdinal(iSource, iTarget);
    if (IsFloating(iTarget.Type))
        return ToFloating(iSource, iTarget);
    if (iTarget.Type == ftString && iSource.Type.Type == ftInteger)
        return StringValue(QString::number(iSource.Ordinal));
    return std::nullopt;
}

QString SetText(const TEnumTypeInfo& iElementType, quint32 iMask)
{
    QStringList names;
    for (int ordinal = 0; ordinal < iElementType.Count() && ordinal < 32; ++ordinal) {
        if (iMask & (1u << ordinal))
            names.append(iElementType.NameOf(ordinal));
    }
    return u'[' + names.join(u',') + u']';
}

std::optional<QString> TextOf(const TLinkValue& iValue)
{
    switch (iValue.Type.Type) {
    case ftString: return iValue.Text;
    case ftInteger: return QString::number(iValue.Ordinal);
    case ftFloat: return QString::number(iValue.Number, 'g', QLocale::FloatingPointShortest);
    case ftBoolean: return iValue.Ordinal != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case ftEnum: return iValue.Type.EnumType->NameOf(static_cast<int>(iValue.Ordinal));
    case ftEnumSet: return SetText(*iValue.Type.EnumType, static_cast<quint32>(iValue.Ordinal));
    case ftDateTime: return DateTimeToISO(TDateTime(iValue.Number));
    case ftBytes:
    case ftInterface:
    case ftQObject: break;
    }
    return std::nullopt;
}

// ---- Fields ----

TLinkType TypeOf(const TClassField& iField)
{
    return {iField.Type(), iField.EnumType()};
}

TLinkValue ReadField(TConstObjectAddress iObject, const TClassField& iField)
{
    const TLinkType type = TypeOf(iField);
    switch (iField.Type()) {
    case ftString: return StringValue(iField.GetString(iObject));
    case ftInteger: return OrdinalValue(type, iField.GetInteger(iObject));
    case ftFloat: return FloatingValue(type, iField.GetFloat(iObject));
    case ftBoolean: return OrdinalValue(type, iField.GetBoolean(iObject) ? 1 : 0);
    case ftDateTime: return FloatingValue(type, iField.GetDateTime(iObject).Value());
    case ftEnum: return OrdinalValue(type, iField.GetOrdinal(iObject));
    case ftEnumSet: return OrdinalValue(type, iField.GetSetMask(iObject));
    case ftBytes:
    case ftInterface:
    case ftQObject: break;
    }
    TLinkValue none;
    none.Type = type;
    return none;
}

// iValue has the field's type (Convert made it).
void WriteField(TObjectAddress iObject, const TClassField& iField, const TLinkValue& iValue)
{
    switch (iField.Type()) {
    case ftString: iField.SetString(iObject, iValue.Text); return;
    case ftInteger: iField.SetInteger(iObject, static_cast<qint32>(iValue.Ordinal)); return;
    case ftFloat: iField.SetFloat(iObject, iValue.Number); return;
    case ftBoolean: iField.SetBoolean(iObject, iValue.Ordinal != 0); return;
    case ftDateTime: iField.SetDateTime(iObject, TDateTime(iValue.Number)); return;
    case ftEnum: iField.SetOrdinal(iObject, static_cast<int>(iValue.Ordinal)); return;
    case ftEnumSet: iField.SetSetMask(iObject, static_cast<quint32>(iValue.Ordinal)); return;
    case ftBytes:
    case ftInterface:
    case ftQObject: break;
    }
    Q_ASSERT_X(false, "WriteField", "no value converts to a field without a scalar value");
}

const TFieldInfo* FirstEntry(const TFieldInfoList& iFieldList, const QString& iKey)
{
    for (const TFieldInfo& entry : iFieldList) {
        if (entry.Attribute->Key() == iKey)
            return &entry;
    }
    return nullptr;
}

// Saving: the control's value into one field (null: leave it as it is).
std::optional<TLinkValue> StoredValue(const TFieldInfo& iEntry, const TLinkValue& iCurrent,
                                      const TLinkValue& iControlValue)
{
    if (std::optional<TLinkValue> converted = Convert(iControlValue, iCurrent.Type))
        return converted;
    const auto* integerAttribute = AttributeAs<PersistentIntegerAttribute>(*iEntry.Attribute);
    if (integerAttribute && iCurrent.Type.Type == ftInteger && iControlValue.Type.Type == ftString)
        return IntegerValue(integerAttribute->DefaultValue());
    return std::nullopt;
}

void StoreValue(TObjectAddress iObject, const TFieldInfo& iEntry, const TLinkValue& iControlValue,
                quint32& ioChanges)
{
    const TLinkValue current = ReadField(iObject, *iEntry.Field);
    const std::optional<TLinkValue> stored = StoredValue(iEntry, current, iControlValue);
    if (!stored || *stored == current)
        return;
    WriteField(iObject, *iEntry.Field, *stored);
    ioChanges |= iEntry.Attribute->Change();
}

// ---- Controls ----

[[noreturn]] void RaiseCannotUse(const QString& iName)
{
    throw ELinkedControlError(QStringLiteral("Cannot use LinkTo with %1").arg(iName));
}

// Null when the form holds no control there.
QObject* ControlOf(TConstObjectAddress iForm, const TClassField& iField)
{
    if (iField.Type() != ftQObject)
        RaiseCannotUse(iField.Name());
    return iField.GetQObject(iForm);
}

[[noreturn]] void RaiseCannotConvert(const TLinkType& iSource, const TLinkType& iTarget, const LinkToAttribute& iLink)
{
    throw EConvertError(QStringLiteral("Cannot convert %1 to %2 for LinkTo '%3'")
                            .arg(TypeName(iSource), TypeName(iTarget), iLink.Field()));
}

TLinkValue ConvertForControl(const TLinkValue& iValue, const TLinkType& iTarget, const LinkToAttribute& iLink)
{
    if (std::optional<TLinkValue> converted = Convert(iValue, iTarget))
        return *converted;
    RaiseCannotConvert(iValue.Type, iTarget, iLink);
}

int IntegerForControl(const TLinkValue& iValue, const LinkToAttribute& iLink)
{
    return static_cast<int>(ConvertForControl(iValue, {ftInteger}, iLink).Ordinal);
}

bool BooleanForControl(const TLinkValue& iValue, const LinkToAttribute& iLink)
{
    return ConvertForControl(iValue, {ftBoolean}, iLink).Ordinal != 0;
}

QString TextForControl(const TLinkValue& iValue, const LinkToAttribute& iLink)
{
    const std::optional<QString> text = TextOf(iValue);
    if (!text)
        RaiseCannotConvert(iValue.Type, {ftString}, iLink);
    return *text == iLink.DefaultValue() ? QString() : *text;
}

// An exclusive button refuses to be unchecked on its own, yet a value may
// stand for none of the buttons.
void SetButtonChecked(QAbstractButton& iButton, bool iChecked)
{
    if (iButton.isChecked() == iChecked)
        return;
    if (iChecked) {
        iButton.setChecked(true);
        return;
    }
    QButtonGroup* group = iButton.group();
    const bool groupExclusive = group && group->exclusive();
    const bool autoExclusive = iButton.autoExclusive();
    if (group)
        group->setExclusive(false);
    iButton.setAutoExclusive(false);
    iButton.setChecked(false);
    iButton.setAutoExclusive(autoExclusive);
    if (group)
        group->setExclusive(groupExclusive);
}

void SelectButton(QButtonGroup& iGroup, int iIndex)
{
    const QList<QAbstractButton*> buttons = iGroup.buttons();
    if (iIndex >= 0 && iIndex < buttons.size()) {
        SetButtonChecked(*buttons.at(iIndex), true);
        return;
    }
    if (QAbstractButton* checked = iGroup.checkedButton())
        SetButtonChecked(*checked, false);
}

void ShowValue(QObject& iControl, const LinkToAttribute& iLink, const TLinkValue& iValue)
{
    if (auto* edit = qobject_cast<QLineEdit*>(&iControl))
        return edit->setText(TextForControl(iValue, iLink));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(&iControl))
        return memo->setPlainText(TextForControl(iValue, iLink));
    if (auto* combo = qobject_cast<QComboBox*>(&iControl)) {
        if (combo->isEditable())
            return combo->setEditText(TextForControl(iValue, iLink));
        return combo->setCurrentIndex(IntegerForControl(iValue, iLink));
    }
    if (auto* checkBox = qobject_cast<QCheckBox*>(&iControl))
        return checkBox->setCheckState(BooleanForControl(iValue, iLink) ? Qt::Checked : Qt::Unchecked);
    if (auto* radio = qobject_cast<QRadioButton*>(&iControl))
        return SetButtonChecked(*radio, IntegerForControl(iValue, iLink) == iLink.EnumValue());
    if (auto* group = qobject_cast<QButtonGroup*>(&iControl))
        return SelectButton(*group, IntegerForControl(iValue, iLink));
    if (auto* spin = qobject_cast<QSpinBox*>(&iControl))
        return spin->setValue(IntegerForControl(iValue, iLink));
    RaiseCannotUse(QString::fromLatin1(iControl.metaObject()->className()));
}

// Null for an unchecked radio button, which writes nothing.
std::optional<TLinkValue> ControlValue(const QObject& iControl, const LinkToAttribute& iLink)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(&iControl))
        return StringValue(edit->text().isEmpty() ? iLink.DefaultValue() : edit->text());
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(&iControl))
        return StringValue(memo->toPlainText());
    if (const auto* combo = qobject_cast<const QComboBox*>(&iControl))
        return combo->isEditable() ? StringValue(combo->currentText()) : IntegerValue(combo->currentIndex());
    if (const auto* checkBox = qobject_cast<const QCheckBox*>(&iControl))
        return OrdinalValue({ftBoolean}, checkBox->checkState() == Qt::Checked ? 1 : 0);
    if (const auto* radio = qobject_cast<const QRadioButton*>(&iControl)) {
        if (!radio->isChecked())
            return std::nullopt;
        return IntegerValue(iLink.EnumValue());
    }
    if (const auto* group = qobject_cast<const QButtonGroup*>(&iControl))
        return IntegerValue(group->buttons().indexOf(group->checkedButton()));
    if (const auto* spin = qobject_cast<const QSpinBox*>(&iControl))
        return IntegerValue(spin->value());
    RaiseCannotUse(QString::fromLatin1(iControl.metaObject()->className()));
}

// Calls iBind (form field, link) for every link of the form, in order.
template <class F>
void ForEachLink(TConstObjectAddress iForm, F&& iBind)
{
    for (const TClassField* field : iForm.Class->StorageFields()) {
        for (const LinkToAttribute* link : field->Attributes<LinkToAttribute>())
            iBind(*field, *link);
    }
}

} // namespace

void LoadLinkedControls(TConstObjectAddress iForm, TConstObjectAddress iObject, const TFieldInfoList& iFieldList)
{
    ForEachLink(iForm, [&](const TClassField& iFormField, const LinkToAttribute& iLink) {
        const TFieldInfo* entry = FirstEntry(iFieldList, iLink.Field());
        if (!entry)
            return;
        if (QObject* control = ControlOf(iForm, iFormField))
            ShowValue(*control, iLink, ReadField(iObject, *entry->Field));
    });
}

void SaveLinkedControls(TConstObjectAddress iForm, TObjectAddress iObject, const TFieldInfoList& iFieldList,
                        quint32& ioChanges)
{
    ForEachLink(iForm, [&](const TClassField& iFormField, const LinkToAttribute& iLink) {
        if (!FirstEntry(iFieldList, iLink.Field()))
            return;
        const QObject* control = ControlOf(iForm, iFormField);
        if (!control)
            return;
        const std::optional<TLinkValue> value = ControlValue(*control, iLink);
        if (!value)
            return;
        for (const TFieldInfo& entry : iFieldList) {
            if (entry.Attribute->Key() == iLink.Field())
                StoreValue(iObject, entry, *value, ioChanges);
        }
    });
}

void LoadControlsFromObject(TConstObjectAddress iForm, TUpdateObject& iObject)
{
    const TObjectAddress object = AddressOf(iObject);
    const TFieldInfoList fields = GetPersistentFields(object.Class);
    const TReadScope read(iObject);
    LoadLinkedControls(iForm, object, fields);
}

void SaveControlsToObject(TConstObjectAddress iForm, TUpdateObject& iObject)
{
    const TObjectAddress object = AddressOf(iObject);
    const TFieldInfoList fields = GetPersistentFields(object.Class);
    quint32 changes = 0;
    const TUpdateScope update(iObject);
    try {
        SaveLinkedControls(iForm, object, fields, changes);
    } catch (...) {
        // The fields stored before the failure are announced all the same.
        iObject.InvalidateEx(changes);
        throw;
    }
    iObject.InvalidateEx(changes);
}
