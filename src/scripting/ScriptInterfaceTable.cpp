#include "scripting/ScriptInterfaceTable.h"

#include "Foundation/StringsAdapter.h"
#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptRuntime.h"

#include <QCryptographicHash>

QString ScriptPlaceholderName(const QString& iInterface, int iSlot)
{
    const QByteArray digest = QCryptographicHash::hash(
        QStringLiteral("%1.%2").arg(iInterface.toUpper()).arg(iSlot).toUtf8(), QCryptographicHash::Md5);
    return QStringLiteral("FilteredMethod_") + QString::fromLatin1(digest.toHex().toUpper());
}

void DeclareInterfaceTables(TScriptCompiler& iCompiler, const std::vector<TScriptInterfaceTable>& iTables)
{
    for (const TScriptInterfaceTable& table : iTables) {
        TPSInterfaceType* parent = iCompiler.FindInterface(table.Parent.toUpper());
        Q_ASSERT(parent);  // tables list their parents first
        if (!parent)
            parent = iCompiler.FindInterface(QStringLiteral("IUNKNOWN"));
        TPSInterfaceType* intf = iCompiler.AddInterface(parent, table.Guid, table.Name);
        // A second unit declaring the same interface (a forward declaration
        // completed) keeps one list of methods.
        if (!intf->Methods.empty())
            continue;
        intf->Query = table.Query;
        int slot = 0;
        for (const TScriptMethodRow& row : table.Methods) {
            if (row.Header.isEmpty())
                iCompiler.RegisterMethod(intf, QStringLiteral("Procedure ") + ScriptPlaceholderName(table.Name, slot), {});
            else
                iCompiler.RegisterMethod(intf, row.Header, row.Thunk);
            ++slot;
        }
    }
}

void DeclareForwardInterfaces(TScriptCompiler& iCompiler, const std::vector<std::pair<QString, QUuid>>& iInterfaces)
{
    for (const auto& [name, guid] : iInterfaces)
        if (!iCompiler.FindInterface(name.toUpper()))
            iCompiler.AddInterface(iCompiler.FindInterface(QStringLiteral("IUNKNOWN")), guid, name);
}

namespace ScriptThunks {

void RaiseNotSupported()
{
    throw EScriptError(QStringLiteral("Interface not supported"));
}

void RaiseNilParameter(int iIndex)
{
    throw EScriptError(QStringLiteral("Parameter %1 is nil").arg(iIndex));
}

void RaiseOutOfRange(qint64 iValue)
{
    throw EScriptError(QStringLiteral("Value out of range: %1").arg(iValue));
}

void RaiseTypeMismatch()
{
    throw EScriptError(QStringLiteral("Type mismatch"));
}

QUuid GuidArg(const TPSValue& iValue)
{
    const QString text = ValueToString(iValue);
    if (text.isEmpty())
        return QUuid();  // an unassigned TGUID variable
    const QUuid guid(text);
    if (guid.isNull() && text.trimmed() != QLatin1String("{00000000-0000-0000-0000-000000000000}"))
        throw EScriptError(QStringLiteral("Invalid GUID: %1").arg(text.left(64)));
    return guid;
}

const std::vector<TPSValue>& RecordFields(const TPSValue& iValue, size_t iCount)
{
    if (iValue.Kind != TPSKind::Record || !iValue.C || iValue.As<TPSRecordData>()->Fields.size() != iCount)
        RaiseTypeMismatch();
    return iValue.As<TPSRecordData>()->Fields;
}

const std::vector<TPSValue>& ArrayItems(const TPSValue& iValue)
{
    static const std::vector<TPSValue> none;
    if (iValue.Kind == TPSKind::Empty || (iValue.Kind == TPSKind::Array && !iValue.C))
        return none;
    if (iValue.Kind != TPSKind::Array)
        RaiseTypeMismatch();
    return iValue.As<TPSArrayData>()->Items;
}

namespace {
thread_local TScriptRuntime* tThunkRuntime = nullptr;
}

TThunkScope::TThunkScope(TScriptRuntime& iRuntime) : fPrevious(std::exchange(tThunkRuntime, &iRuntime)) {}

TThunkScope::~TThunkScope()
{
    tThunkRuntime = fPrevious;
}

TPSValue ArrayResult(std::vector<TPSValue> iItems)
{
    TPSValue v;
    v.Kind = TPSKind::Array;
    auto data = MakeArrayData();
    const qint64 count = qint64(iItems.size());
    if (tThunkRuntime && count > 0) {
        tThunkRuntime->ChargeElements(count);
        data->Budget = tThunkRuntime->Elements;
        data->Charged = count;
    }
    data->Items = std::move(iItems);
    v.C = std::move(data);
    return v;
}

TPSValue RecordResult(std::vector<TPSValue> iFields)
{
    TPSValue v;
    v.Kind = TPSKind::Record;
    auto data = MakeRecordData();
    data->Fields = std::move(iFields);
    v.C = std::move(data);
    return v;
}

void WithScriptStrings(const TPSValue& iValue, int iIndex, const std::function<void(IStrings*)>& iProcedure)
{
    if (iValue.Kind != TPSKind::Object || !iValue.C)
        RaiseNilParameter(iIndex);
    auto* object = iValue.As<TPSObjectData>();
    const TRef<TStringsAdapter> list = MakeRef<TStringsAdapter>(object->Lines);
    iProcedure(list.Get());
    QStringList lines;
    const int count = list->GetCount();
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << list->GetItem(i);
    object->Lines = lines;
}

quint32 SetMaskArg(const TPSValue& iValue, int iMemberCount)
{
    if (iValue.Kind == TPSKind::Integer) {
        // A set constant of the types binding is an integer.
        if (iValue.I < 0 || (iMemberCount < 32 && (quint64(iValue.I) >> iMemberCount) != 0))
            RaiseOutOfRange(iValue.I);
        return quint32(iValue.I);
    }
    quint32 mask = 0;
    if (iValue.Kind != TPSKind::Set || !iValue.C)
        return mask;
    const auto* set = iValue.As<TPSSetData>();
    for (int i = 0; i < 256; ++i)
        if (set->Has(i)) {
            if (i >= iMemberCount || i >= 32)
                RaiseOutOfRange(i);
            mask |= quint32(1) << i;
        }
    return mask;
}

TPSValue SetResult(quint32 iMask)
{
    TPSValue v;
    v.Kind = TPSKind::Set;
    auto data = std::make_shared<TPSSetData>();
    for (int i = 0; i < 32; ++i)
        if (iMask & (quint32(1) << i))
            data->Add(i);
    v.C = std::move(data);
    return v;
}

QVariant ToVariant(const TPSValue& iValue)
{
    switch (iValue.Kind) {
    case TPSKind::Integer: return QVariant::fromValue(qlonglong(iValue.I));
    case TPSKind::Real: return iValue.D;
    case TPSKind::Boolean: return iValue.B;
    case TPSKind::String: return iValue.S;
    case TPSKind::Interface: return QVariant::fromValue(TRef<IInterface>(iValue.InterfaceObject()));
    default: return {};
    }
}

TPSValue FromVariant(const QVariant& iValue)
{
    if (!iValue.isValid() || iValue.isNull())
        return {};
    switch (iValue.metaType().id()) {
    case QMetaType::Bool: return TPSValue::Bool(iValue.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar: return TPSValue::Int(iValue.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return TPSValue::Real(iValue.toDouble());
    case QMetaType::QByteArray: return TPSValue::Str(QString::fromLatin1(iValue.toByteArray()));
    default: break;
    }
    if (iValue.metaType() == QMetaType::fromType<TDateTime>())
        return TPSValue::Real(iValue.value<TDateTime>().Value());
    if (iValue.metaType() == QMetaType::fromType<TRef<IInterface>>())
        return TPSValue::Intf(iValue.value<TRef<IInterface>>());
    return TPSValue::Str(iValue.toString());
}

}  // namespace ScriptThunks
