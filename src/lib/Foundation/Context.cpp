/*
 * Looks up and changes the entries of a TContext by a linear search over its list. GetValue builds
 * on TryGetValue, and WithValue applies SetValue to a clone, so the lookup rule and the empty-key
 * check each live in one place.
 */
#include "Foundation/Context.h"

namespace {

[[noreturn]] void RaiseInvalidKey()
{
    throw EContextKeyError(QStringLiteral("Invalid key"));
}

} // namespace

qsizetype TContext::IndexOfKey(const QString& iKey) const
{
    for (qsizetype i = 0; i < Values.size(); ++i) {
        if (Values[i].Key == iKey)
            return i;
    }
    return -1;
}

bool TContext::TryGetValue(const QString& iKey, QVariant& oValue) const
{
    const qsizetype index = IndexOfKey(iKey);
    if (index < 0) {
        // Overwrites what the caller passed in, so a leftover value cannot be taken for a found
        // one.
        oValue = QVariant();
        return false;
    }
    oValue = Values[index].Value;
    return true;
}

QVariant TContext::GetValue(const QString& iKey) const
{
    QVariant value;
    if (!TryGetValue(iKey, value))
        RaiseInvalidKey();
    return value;
}

void TContext::SetValue(const QString& iKey, const QVariant& iValue)
{
    if (iKey.isEmpty())
        RaiseInvalidKey();
    const qsizetype index = IndexOfKey(iKey);
    if (index < 0)
        Values.append({iKey, iValue});
    else
        Values[index].Value = iValue;
}

TContext TContext::WithValue(const QString& iKey, const QVariant& iValue) const
{
    TContext copy = Clone();
    copy.SetValue(iKey, iValue);
    return copy;
}
