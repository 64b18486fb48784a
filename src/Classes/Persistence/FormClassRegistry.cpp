#include "Classes/Persistence/FormClassRegistry.h"

TClassRegistry& FormClassRegistry()
{
    static TClassRegistry registry;
    return registry;
}
