#include "Classes/FormClassRegistry.h"

TClassRegistry& FormClassRegistry()
{
    static TClassRegistry registry;
    return registry;
}
