#pragma once

// The Nexus client's request and reply as script records, in the field
// order of their script declarations (NexusTypesBinding.cpp).

#include "modules/Nexus/NexusIntf.h"
#include "scripting/ScriptInterfaceTable.h"

#include <tuple>

template <>
struct TScriptRecord<TNexusRequest>
{
    using T = TNexusRequest;
    static constexpr const char* Name = "TNexusRequest";
    static constexpr auto Fields() { return std::make_tuple(Field("Document", &T::Document), Field("Contents", &T::Contents)); }
};

template <>
struct TScriptRecord<TNexusReply>
{
    using T = TNexusReply;
    static constexpr const char* Name = "TNexusReply";
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("Document", &T::Document), Field("Status", &T::Status),
                               Field("Contents", &T::Contents), Field("Errors", &T::Errors));
    }
};
