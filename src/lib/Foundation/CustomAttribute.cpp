#include "Foundation/CustomAttribute.h"

// Out of line, so the class's virtual table lives in one object file.
TCustomAttribute::~TCustomAttribute() = default;
