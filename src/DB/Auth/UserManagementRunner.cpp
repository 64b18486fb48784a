/*
 * Keeps one process-wide runner in a function-local static, created on first use and empty until
 * set.
 */
#include "DB/Auth/UserManagementRunner.h"

namespace {

TUserManagementRunner& Runner()
{
    static TUserManagementRunner runner;
    return runner;
}

} // namespace

void SetUserManagementRunner(TUserManagementRunner iRunner) { Runner() = std::move(iRunner); }

TUserManagementRunner UserManagementRunner() { return Runner(); }
