#pragma once

// The process-wide pseudo-random generator behind queue handles and object
// IDs. Seeded from the clock on first use; safe from any thread.

#include <QtGlobal>

// A value from 0 to iRange - 1; iRange must be positive.
qint32 ProcessRandom(qint32 iRange);
