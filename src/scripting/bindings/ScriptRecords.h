/*
 * Maps C++ record types to script records at compile time and turns the mappings into plain name
 * lists at run time. A KV_SCRIPT_RECORD entry specialises TScriptRecord for one C++ type with a
 * script name and a tuple that pairs field names with member pointers. DescribeScriptRecords walks
 * such tuples and keeps only the names, and ScriptRecordDescriptions calls it with a fixed list of
 * types. Nothing here holds state.
 */
#pragma once

// The program records that cross between scripts and program methods as
// script records: each description names the script record type (declared
// by the types binding or the interfaces binding) and gives the C++ members
// in the script record's field order, with the script field names. The
// generator (scripts/gen-script-bindings.py) binds a method whose records
// all have a description here; the bindings test compares every
// description with the declared script record.

#include "Cartwall/CartwallControlIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "DB/DBTypes.h"
#include "DB/DatabaseIntf.h"
#include "DB/PlaylistVersionInfo.h"
#include "Foundation/SystemLogEntry.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceListIntf.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "scripting/ScriptInterfaceTable.h"

// The entries after ScriptName land inside the struct, where T already stands for CppType, so a
// field can be written as &T::Member whatever the record is called. They come through __VA_ARGS__
// because their number varies, and make_tuple keeps their order and their separate types. CppType
// is a single macro argument, so a type with a comma outside parentheses needs an alias first.
// Describing the same C++ type twice is a redefinition and does not compile.
#define KV_SCRIPT_RECORD(CppType, ScriptName, ...)                                   \
    template <>                                                                     \
    struct TScriptRecord<CppType>                                                   \
    {                                                                               \
        using T = CppType;                                                          \
        static constexpr const char* Name = ScriptName;                             \
        static constexpr auto Fields() { return std::make_tuple(__VA_ARGS__); }     \
    };

// The text in Field is the script's name and the pointer is the C++ member, and the two may
// differ: TAudioRoutingNodeAndResolveResult shows its member Result as ResolveResult. Renaming a
// C++ member breaks the build here, while a mistyped script name still compiles.
KV_SCRIPT_RECORD(TPlaylistVersionInfo, "TPlaylistVersionInfo", Field("Version", &T::Version),
                 Field("EditUser", &T::EditUser), Field("EditComputer", &T::EditComputer),
                 Field("EditTime", &T::EditTime))
KV_SCRIPT_RECORD(TItemPlaybackInfo, "TItemPlaybackInfo", Field("IsPlaying", &T::IsPlaying),
                 Field("Position", &T::Position), Field("StartPosition", &T::StartPosition),
                 Field("StartTime", &T::StartTime))
KV_SCRIPT_RECORD(TSystemLogSettings, "TSystemLogSettings", Field("EntryLimit", &T::EntryLimit),
                 Field("FileLogEnabled", &T::FileLogEnabled), Field("FileLogFolder", &T::FileLogFolder),
                 Field("FileLogCategories", &T::FileLogCategories),
                 Field("DebugLogCategories", &T::DebugLogCategories))
KV_SCRIPT_RECORD(TSystemLogEntry, "TSystemLogEntry", Field("SeqNo", &T::SeqNo), Field("Timestamp", &T::Timestamp),
                 Field("LogLevel", &T::LogLevel), Field("LogMessage", &T::LogMessage), Field("Data", &T::Data))
KV_SCRIPT_RECORD(TChannelLevelState, "TChannelLevelState", Field("Peak", &T::Peak))
KV_SCRIPT_RECORD(TLevelState, "TLevelState", Field("ChannelLevels", &T::ChannelLevels))
KV_SCRIPT_RECORD(TLevelSourceInfo, "TLevelSourceInfo", Field("ID", &T::ID), Field("Description", &T::Description))
KV_SCRIPT_RECORD(TRegionConfig, "TRegionConfig", Field("Code", &T::Code), Field("Name", &T::Name))
KV_SCRIPT_RECORD(TPlayoutConfig, "TPlayoutConfig", Field("PlaybackControlCount", &T::PlaybackControlCount),
                 Field("PlayerCount", &T::PlayerCount), Field("CartPlayerCount", &T::CartPlayerCount))
KV_SCRIPT_RECORD(TObjectChanges, "TObjectChanges", Field("ObjectID", &T::ObjectID),
                 Field("ChangedDetails", &T::ChangedDetails))
KV_SCRIPT_RECORD(TCartwallPlayerStateInfo, "TCartwallPlayerStateInfo", Field("State", &T::State),
                 Field("Artist", &T::Artist), Field("Title", &T::Title), Field("Selected", &T::Selected))
KV_SCRIPT_RECORD(TDSPParameter, "TDSPParameter", Field("Name", &T::Name), Field("Description", &T::Description),
                 Field("ParamType", &T::ParamType), Field("MinValue", &T::MinValue),
                 Field("MaxValue", &T::MaxValue), Field("DefaultValue", &T::DefaultValue))
// Records the interfaces binding declares.
KV_SCRIPT_RECORD(TDatabaseNodeData, "TDatabaseNodeData", Field("Database", &T::Database),
                 Field("NodeType", &T::NodeType), Field("Caption", &T::Caption), Field("Duration", &T::Duration),
                 Field("ExpectChildren", &T::ExpectChildren), Field("Data", &T::Data), Field("Data2", &T::Data2),
                 Field("SubType", &T::SubType), Field("Item", &T::Item))
KV_SCRIPT_RECORD(TAudioDeviceLookupResult, "TAudioDeviceLookupResult", Field("Found", &T::Found),
                 Field("Fuzzy", &T::Fuzzy), Field("Device", &T::Device), Field("DeviceCaption", &T::DeviceCaption))
// The routing's own copy of the device lookup has the same fields.
KV_SCRIPT_RECORD(TAudioRoutingDeviceLookup, "TAudioDeviceLookupResult", Field("Found", &T::Found),
                 Field("Fuzzy", &T::Fuzzy), Field("Device", &T::Device), Field("DeviceCaption", &T::DeviceCaption))
KV_SCRIPT_RECORD(TAudioRoutingNode, "TAudioRoutingNode", Field("NodeID", &T::NodeID),
                 Field("DefaultNodeID", &T::DefaultNodeID), Field("DefaultDeviceID", &T::DefaultDeviceID),
                 Field("ReadablePath", &T::ReadablePath), Field("HasRegions", &T::HasRegions),
                 Field("Priority", &T::Priority), Field("Sequence", &T::Sequence),
                 Field("BlockClasses", &T::BlockClasses))
KV_SCRIPT_RECORD(TAudioRoutingResolveResult, "TAudioRoutingResolveResult",
                 Field("DeviceLookupResult", &T::DeviceLookupResult), Field("IsInherited", &T::IsInherited),
                 Field("IsInvalid", &T::IsInvalid))
KV_SCRIPT_RECORD(TAudioRoutingNodeAndResolveResult, "TAudioRoutingNodeAndResolveResult", Field("Node", &T::Node),
                 Field("ResolveResult", &T::Result))

// Records of the library database's types binding.
KV_SCRIPT_RECORD(TDBAuthData, "TDBAuthData", Field("Method", &T::Method), Field("User", &T::User),
                 Field("Password", &T::Password), Field("Token", &T::Token))
KV_SCRIPT_RECORD(TDBSyncItem, "TDBSyncItem", Field("ID", &T::ID), Field("Filename", &T::Filename),
                 Field("ErrorMessage", &T::ErrorMessage))
KV_SCRIPT_RECORD(TDBStationInfo, "TDBStationInfo", Field("ID", &T::ID), Field("Name", &T::Name))
KV_SCRIPT_RECORD(TDBStorageInfo, "TDBStorageInfo", Field("ID", &T::ID), Field("Name", &T::Name),
                 Field("Description", &T::Description), Field("Location", &T::Location),
                 Field("BackupLocation", &T::BackupLocation), Field("CacheLocation", &T::CacheLocation))
KV_SCRIPT_RECORD(TDBSubPlaylistInfo, "TDBSubPlaylistInfo", Field("Name", &T::Name),
                 Field("TargetDuration", &T::TargetDuration))
KV_SCRIPT_RECORD(TDBFolderInfo, "TDBFolderInfo", Field("ID", &T::ID), Field("Parent", &T::Parent),
                 Field("Name", &T::Name), Field("IsSmartFolder", &T::IsSmartFolder),
                 Field("SubfolderCount", &T::SubfolderCount))

#undef KV_SCRIPT_RECORD

// Every description, for the bindings test: script type name and field names.
struct TScriptRecordDescription
{
    // Not a unique key: two C++ types that stand for one script record give two descriptions with
    // the same name.
    QString Name;
    QStringList Fields;
};

// Each type in R needs a TScriptRecord specialisation. The outer fold calls one lambda per type,
// and the comma operator runs them from left to right, so the result has the order of R. An empty
// R gives an empty vector.
template <class... R>
std::vector<TScriptRecordDescription> DescribeScriptRecords()
{
    std::vector<TScriptRecordDescription> result;
    (
        [&] {
            TScriptRecordDescription d;
            d.Name = QString::fromLatin1(TScriptRecord<R>::Name);
            // The tuple's entries differ in type, so a loop cannot walk them; std::apply spreads
            // them into a parameter pack and the inner fold appends one name per entry.
            // TRegionConfig ends up with the Name "TRegionConfig" and the Fields "Code" and
            // "Name".
            std::apply([&](const auto&... iField) { (d.Fields.append(QString::fromLatin1(iField.Name)), ...); },
                       TScriptRecord<R>::Fields());
            result.push_back(d);
        }(),
        ...);
    return result;
}

// The types are spelled out by hand because C++ cannot list the specialisations of a template: an
// entry added above is described here only once its type joins this list. TAudioDeviceLookupResult
// appears twice in the result, through the two lookup types, so a map keyed on Name would lose one
// of them.
inline std::vector<TScriptRecordDescription> ScriptRecordDescriptions()
{
    return DescribeScriptRecords<TPlaylistVersionInfo, TItemPlaybackInfo, TSystemLogSettings, TSystemLogEntry,
                                 TChannelLevelState, TLevelState, TLevelSourceInfo, TRegionConfig, TPlayoutConfig,
                                 TObjectChanges, TCartwallPlayerStateInfo, TDSPParameter, TDatabaseNodeData,
                                 TAudioDeviceLookupResult, TAudioRoutingDeviceLookup, TAudioRoutingNode,
                                 TAudioRoutingResolveResult, TAudioRoutingNodeAndResolveResult>();
}
