#pragma once

// A small bag of named values handed down through layers that do not know
// its contents; each caller stores and reads back its own type under an
// agreed key. Values are QVariants (any registered type, copied by value).
// QList shares its entries copy-on-write, so even plain copies are
// independent; Clone and WithValue say so at the call site.

#include "Foundation/Exceptions.h"

#include <QList>
#include <QString>
#include <QVariant>

// GetValue of a key that is not present, SetValue/WithValue with an empty key.
KV_DECLARE_EXCEPTION(EContextKeyError, Exception)

struct TContextValue
{
    QString Key;
    QVariant Value;
};

struct TContext
{
    // In insertion order; keys are unique, compared exactly (case-sensitively).
    QList<TContextValue> Values;

    static TContext Empty() { return {}; }

    // Position of the entry with iKey, or -1.
    qsizetype IndexOfKey(const QString& iKey) const;
    // False and an invalid QVariant when iKey is not present.
    bool TryGetValue(const QString& iKey, QVariant& oValue) const;
    // Raises EContextKeyError("Invalid key") when iKey is not present.
    QVariant GetValue(const QString& iKey) const;
    // Replaces the value of an existing key in place, else appends. An empty
    // key raises EContextKeyError("Invalid key") and changes nothing.
    void SetValue(const QString& iKey, const QVariant& iValue);

    TContext Clone() const { return *this; }
    // A copy with SetValue applied; this context stays as it is.
    TContext WithValue(const QString& iKey, const QVariant& iValue) const;
};
