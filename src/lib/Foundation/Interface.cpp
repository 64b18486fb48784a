#include "Foundation/Interface.h"

#include "Foundation/Exceptions.h"

void TRefCounted::AddRef() const noexcept
{
    fRefCount.fetch_add(1, std::memory_order_relaxed);
}

void TRefCounted::Release() const noexcept
{
    const int previous = fRefCount.fetch_sub(1, std::memory_order_acq_rel);
    Q_ASSERT_X(previous > 0, "TRefCounted::Release", "reference count dropped below zero");
    if (previous == 1)
        delete this;
}

void RaiseInterfaceNotSupported()
{
    throw EIntfCastError(QStringLiteral("Interface not supported"));
}
