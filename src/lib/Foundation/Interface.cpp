#include "Foundation/Interface.h"

#include "Foundation/Exceptions.h"

#include <limits>

namespace {

// The count of an object whose destructors run: far below zero, so that a
// reference taken and dropped there can never reach 0 again and free the
// object twice.
constexpr int cDestroyingCount = std::numeric_limits<int>::min() / 2;

} // namespace

void TRefCounted::AddRef() const noexcept
{
    [[maybe_unused]] const int previous = fRefCount.fetch_add(1, std::memory_order_relaxed);
    // A reference taken in a destructor would outlive the object.
    Q_ASSERT_X(previous > 0, "TRefCounted::AddRef", "reference taken to an object being destroyed");
}

void TRefCounted::Release() const noexcept
{
    const int previous = fRefCount.fetch_sub(1, std::memory_order_acq_rel);
    if (previous < cDestroyingCount / 2) {
        // Dropped inside the destructors; AddRef has asserted already.
        return;
    }
    Q_ASSERT_X(previous > 0, "TRefCounted::Release", "reference count dropped below zero");
    if (previous == 1) {
        fRefCount.store(cDestroyingCount, std::memory_order_relaxed);
        delete this;
    }
}

void RaiseInterfaceNotSupported()
{
    throw EIntfCastError(QStringLiteral("Interface not supported"));
}
