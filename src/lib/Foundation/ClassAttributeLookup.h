#pragma once

// Finding a class's declarative metadata, optionally inherited.

#include "Foundation/ClassInfo.h"

// The first attribute of class A (or a descendant of A) attached to iClass;
// with iSearchAncestors the parent classes are asked in turn when iClass
// has none. Null when none has one.
template <class A>
const A* FindClassAttribute(TClass iClass, bool iSearchAncestors)
{
    for (TClass cls = iClass; cls; cls = cls->Parent()) {
        if (const A* attribute = cls->FindAttribute<A>())
            return attribute;
        if (!iSearchAncestors)
            break;
    }
    return nullptr;
}
