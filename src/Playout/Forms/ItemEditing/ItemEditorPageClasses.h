#pragma once

// The page classes of the item properties dialog that the item editors'
// module registers. Of pages with equal priority the dialog puts the later
// registered first, so the list holds them in reverse of their tab order.

#include "Foundation/ClassInfo.h"

#include <QList>

QList<TClass> ItemEditorPageClasses();
