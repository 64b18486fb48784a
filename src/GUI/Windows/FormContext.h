#pragma once

// The key/value context that windows hand on to the forms they open (the
// context argument of TBaseInstanceForm): named objects such as the
// cartwall page of an edited cart ("CartwallPage"). A form that adds a
// value for the forms it opens works on a copy, so its caller's context
// stays as it was.
//
// Plain counted values; GUI thread.

#include "Foundation/Interface.h"

#include <QHash>
#include <QString>
#include <QStringList>

class IFormContext : public virtual IInterface
{
    KV_INTERFACE_ID("{2C7E94A1-5F3B-4D68-9A0E-6B1D8C4F27E5}")
public:
    // Null when the context has no such value.
    virtual TRef<IInterface> GetValue(const QString& iKey) const = 0;
    virtual QStringList GetKeys() const = 0;

protected:
    ~IFormContext() override = default;
};

class TFormContext final : public TRefCounted, public IFormContext
{
public:
    TFormContext() = default;

    // A copy of iContext's values when it is a form context, else empty.
    static TRef<TFormContext> CopyOf(IInterface* iContext)
    {
        const TRef<TFormContext> result = MakeRef<TFormContext>();
        if (const TRef<IFormContext> other = Query<IFormContext>(iContext))
            for (const QString& key : other->GetKeys())
                result->fValues.insert(key, other->GetValue(key));
        return result;
    }

    TRef<IInterface> GetValue(const QString& iKey) const override { return fValues.value(iKey); }
    QStringList GetKeys() const override { return fValues.keys(); }
    void SetValue(const QString& iKey, TRef<IInterface> iValue) { fValues.insert(iKey, std::move(iValue)); }

    // Queried, not cast: the value's interface I, null when absent or of another kind.
    template <class I>
    static TRef<I> ValueOf(IInterface* iContext, const QString& iKey)
    {
        if (const TRef<IFormContext> context = Query<IFormContext>(iContext))
            return Query<I>(context->GetValue(iKey).Get());
        return {};
    }

private:
    ~TFormContext() override = default;

    QHash<QString, TRef<IInterface>> fValues;
};
