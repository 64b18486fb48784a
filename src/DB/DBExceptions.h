#pragma once

// The exceptions of the database subsystem.

#include "Foundation/Exceptions.h"

// A database engine, driver or connection setting failed or refused the
// request; the message says what failed.
KV_DECLARE_EXCEPTION(EDBBackendException, Exception)
// Credentials were refused ("Access denied").
KV_DECLARE_EXCEPTION(EAccessDenied, Exception)
// An operation the database does not offer ("not implemented", "Not
// supported").
KV_DECLARE_EXCEPTION(EDBNotSupported, Exception)
