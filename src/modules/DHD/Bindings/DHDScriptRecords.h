/*
 * Maps two C++ structs to script records by pairing each script field name with a member pointer,
 * in a tuple built at compile time.
 */
#pragma once

// The DHD channel records as script records, in the field order of their
// script declarations (DHDTypesBinding.cpp).

#include "modules/DHD/DHDConfigRecords.h"
#include "scripting/ScriptInterfaceTable.h"

#include <tuple>

template <>
struct TScriptRecord<TDHDChannelInfo>
{
    using T = TDHDChannelInfo;
    // Must equal the type name that TypeDeclarations() gives the compiler.
    static constexpr const char* Name = "TDHDChannelInfo";
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("Number", &T::Number), Field("Name", &T::Name),
                               Field("FaderStartLogic", &T::FaderStartLogic), Field("PFLLogic", &T::PFLLogic),
                               Field("InputAudioID", &T::InputAudioID));
    }
};

// A field added here needs its counterpart in the record text, at the same position and with a
// fitting type.
template <>
struct TScriptRecord<TDHDChannelState>
{
    using T = TDHDChannelState;
    static constexpr const char* Name = "TDHDChannelState";
    static constexpr auto Fields()
    {
        return std::make_tuple(Field("IsOn", &T::IsOn), Field("PFL", &T::PFL), Field("Level", &T::Level));
    }
};
