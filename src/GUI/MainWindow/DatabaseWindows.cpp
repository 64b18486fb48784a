/*
 * Keeps the one registered provider in a function-local static, which exists from first use and
 * starts out empty.
 */
#include "GUI/MainWindow/DatabaseWindows.h"

namespace {

TDatabaseWindowProvider& Provider()
{
    static TDatabaseWindowProvider provider;
    return provider;
}

} // namespace

void RegisterDatabaseWindowProvider(TDatabaseWindowProvider iProvider) { Provider() = std::move(iProvider); }

const TDatabaseWindowProvider& DatabaseWindowProvider() { return Provider(); }
