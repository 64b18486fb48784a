#pragma once

// Limits of the process that the system leaves low by default.

#include <QtGlobal>

// Raises the soft limit of open descriptors to the hard limit (at most
// iMost), so that servers can hold thousands of connections: the usual
// soft limit of 1024 is far below what the system allows. Returns the
// soft limit now.
qint64 RaiseOpenFileLimit(qint64 iMost = 65536);
