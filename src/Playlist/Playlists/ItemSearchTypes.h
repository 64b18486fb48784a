#pragma once

// How one condition of an item search compares: a text field, an
// enumeration or set field, or an item attribute with the condition's value.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TItemSearchTextCondition, quint8, istcEquals, istcStartsWith, istcContains, istcDoesNotEqual,
        istcDoesNotStartWith, istcDoesNotContain)

KV_ENUM(TItemSearchEnumSetCondition, quint8, isescOneOf, isescNoneOf)
using TItemSearchEnumSetConditions = TSet<TItemSearchEnumSetCondition>;

KV_ENUM(TItemSearchAttributeCondition, quint8, isacEquals, isacStartsWith, isacContains, isacInBetween,
        isacDoesNotEqual, isacDoesNotStartWith, isacDoesNotContain, isacNotInBetween, isacOneOf, isacNoneOf)
