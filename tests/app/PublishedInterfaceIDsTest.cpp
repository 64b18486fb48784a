// Interface identities that other programs, stored files and scripts
// name: each interface answers to exactly the identity published for it.

#include "Actions/DBGeneratePlaylistsAction.h"
#include "Cartwall/CartwallPageControlIntf.h"
#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Persistence/SerializableIntf.h"
#include "DB/BaseDBConnection.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/DBAccessIntf.h"
#include "DB/Backend/DBBackendIntf.h"
#include "DB/DBImportSettings.h"
#include "DB/DBLibraryExporterIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBSmartFolderConfig.h"
#include "DB/DatabaseIntf.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Auth/SimpleAuthManager.h"
#include "DB/Templates/DBMusicTemplateIntf.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "GUI/Windows/ToolWindowIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/AutoMixRuleIntf.h"
#include "Remotes/Network/NetworkSyncModuleIntf.h"
#include "modules/BassAudio/DSP/BassVSTPlugin.h"
#include "modules/BassAudio/DSP/BassWADSPPlugin.h"
#include "modules/BassAudio/DSP/CustomDownmixDSPPluginIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/DSP/StereoToolDSPPlugin.h"
#include "modules/Encoder/AircheckEncoderConnection.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderActions.h"
#include "modules/Encoder/EncoderConnection.h"
#include "modules/Encoder/EncoderModuleIntf.h"
#include "modules/Encoder/InternalServerEncoderConnection.h"
#include "modules/Encoder/LocalAudioEncoderConnection.h"
#include "modules/Encoder/ShoutcastEncoderConnection.h"
#include "modules/Encoder/YbridInterfaces.h"
#include "modules/Mixdown/MixdownInterfaces.h"
#include "modules/Scripting/NotificationScriptIntf.h"
#include "modules/Scripting/ScriptPluginIntf.h"
#include "modules/Scripting/ScriptingModuleIntf.h"
#include "modules/SilenceDetector/SilenceDetectorModule.h"
#include "modules/StreamMonitor/StreamMonitorIntf.h"
#include "scripting/BaseScriptPlugin.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

// Works in two steps: it builds a table that pairs what each interface's code returns now with the
// text published for it, then walks the table and compares the two as strings. The published
// strings are the fixed side. When a row fails after a change to an interface, other programs and
// stored files still name the old identity, so editing the string here to match would only hide
// the break. An interface is covered once it has a row; one without a row is not noticed by this
// test.
TEST(PublishedInterfaceIDsTest, EveryInterfaceHasItsPublishedIdentity)
{
    // The table is a local, not a static, so the InterfaceID() calls run when the test body runs
    // and not during static initialisation, where the order between source files is not fixed. Its
    // length is taken from the rows, so adding an interface means adding one line and its header.
    // Rows stand in byte order of their names, capitals before small letters:
    // IDBTransitionTemplate comes before IDatabase, and IScriptPlugin before IScriptingModule. The
    // result does not depend on that order, but it makes a missing or doubled row easy to spot.
    const struct
    {
        // Serves only as the label in a failure message. Nothing ties it to the type in the same
        // row, so a row copied for a new interface needs its name changed by hand, along with the
        // call and the string; a stale name would report a failure under the wrong interface.
        const char* Name;
        // A reference, so no row holds a QUuid of its own. It stays valid through the loop whether
        // InterfaceID() returns a reference to a lasting object or a value: in a braced aggregate
        // initialiser a temporary bound to a reference member lives as long as the whole array.
        // Giving the struct a constructor would lose that extension, and a returned value would
        // then be gone before the loop reads it.
        const QUuid& Actual;
        // Has to be written as the comparison below produces it: braces round it, hyphens in
        // 8-4-4-4-12 grouping and capital hex digits, 38 characters in all. It is kept as text and
        // never parsed. A small letter here would fail the row even though it names the same
        // identity, and a mistyped digit shows up as a plain mismatch, where parsing a malformed
        // string into a QUuid would give the null one.
        const char* Published;
    } interfaces[] = {
        {"IARAICYPEncoderConnection", IARAICYPEncoderConnection::InterfaceID(), "{D9A96795-1FF5-4E0E-AF76-E07B5E09E154}"},
        {"IAircheckEncoderConnection", IAircheckEncoderConnection::InterfaceID(), "{5DB3EEFC-A63E-42D3-9CD6-2C11C3528DB9}"},
        {"IAllFromSubPlaylistDBTemplateItem", IAllFromSubPlaylistDBTemplateItem::InterfaceID(), "{D7344281-EBA5-4A4D-B2B9-5CFB1DE05BAA}"},
        {"IAutoMixRule", IAutoMixRule::InterfaceID(), "{B8C1E0F0-AA1B-49E5-8309-B0A8BA82BEE7}"},
        {"IAutoMixRuleList", IAutoMixRuleList::InterfaceID(), "{6DFBFF75-6EDA-4732-A7AC-F2F5AEA0601D}"},
        {"IBaseDummyDBTemplateItem", IBaseDummyDBTemplateItem::InterfaceID(), "{DCF4C919-E78F-4ECC-8AFE-CFDE33B3F259}"},
        {"IBaseFolderDBTemplateItem", IBaseFolderDBTemplateItem::InterfaceID(), "{B60EE030-E19B-40F7-BE55-DE600163E86D}"},
        {"IBaseRandomDBTemplateItem", IBaseRandomDBTemplateItem::InterfaceID(), "{187C21EF-0364-4DBC-BED7-12AB6F52940E}"},
        {"IBaseShoutcastEncoderConnection", IBaseShoutcastEncoderConnection::InterfaceID(), "{BBF70F7E-308E-4480-ADA8-3F9EF34382DA}"},
        {"IBassEncEncoderConnection", IBassEncEncoderConnection::InterfaceID(), "{CC741C76-F7DB-45F0-92FB-2901DA6968EC}"},
        {"IBassStreamingEncoder", IBassStreamingEncoder::InterfaceID(), "{E761031C-4833-41C7-918A-858FF6194692}"},
        {"IBassVSTPlugin", IBassVSTPlugin::InterfaceID(), "{2D810B70-3239-4210-967F-62BCA6F5364B}"},
        {"IBassWADSPPlugin", IBassWADSPPlugin::InterfaceID(), "{988755BD-A1A9-4323-96EE-EA52C976254C}"},
        {"ICartwallPageControl", ICartwallPageControl::InterfaceID(), "{96953B3E-E4A8-418C-A0AB-B5692DB36F77}"},
        {"ICartwallPageControlList", ICartwallPageControlList::InterfaceID(), "{6463F61E-379F-4C2D-8D62-7FE479250290}"},
        {"ICustomDownmixDSPPlugin", ICustomDownmixDSPPlugin::InterfaceID(), "{6C75C323-E3E7-4889-9896-D7810401FC0A}"},
        {"IDBAccess", IDBAccess::InterfaceID(), "{E9B55F6D-0CCB-418B-BD15-068D2D1AE7B2}"},
        {"IDBAction", IDBAction::InterfaceID(), "{E94D3D18-BAC4-427D-906B-E931F755716F}"},
        {"IDBAddablePlaylistItem", IDBAddablePlaylistItem::InterfaceID(), "{4FAC831D-72F9-490A-9E6E-EF66CF734198}"},
        {"IDBAuthClient", IDBAuthClient::InterfaceID(), "{D8DB2CE7-68BA-4120-9E3C-DE65783DC47C}"},
        {"IDBBackend", IDBBackend::InterfaceID(), "{53814BCB-288A-4794-8AAD-B3CD9258FA52}"},
        {"IDBConnection", IDBConnection::InterfaceID(), "{2F5F4478-F760-4F14-BA8F-B7820D588A8F}"},
        {"IDBGeneratePlaylistsAction", IDBGeneratePlaylistsAction::InterfaceID(), "{22EA6D74-934C-43C5-B3D0-50F7475FCDA9}"},
        {"IDBImportSettings", IDBImportSettings::InterfaceID(), "{D39BB733-0280-4A93-B8FF-E784302B7C4E}"},
        {"IDBLibraryExporter", IDBLibraryExporter::InterfaceID(), "{C961AA37-0D69-4FE4-813F-C9265FDE6AED}"},
        {"IDBMusicBlockConfig", IDBMusicBlockConfig::InterfaceID(), "{5A697F65-7573-4CF4-AE7E-0ABE11F603A0}"},
        {"IDBMusicBlockConfigItem", IDBMusicBlockConfigItem::InterfaceID(), "{1E7B59BE-AA7B-4DE5-842B-F305C462C62D}"},
        {"IDBMusicTemplate", IDBMusicTemplate::InterfaceID(), "{AFF178C3-250C-48E3-A9A7-ABCDB8E907B1}"},
        {"IDBPermissions", IDBPermissions::InterfaceID(), "{9010CE8F-2313-48B0-B9EF-3EBE8B5BD97A}"},
        {"IDBSmartFolderConfig", IDBSmartFolderConfig::InterfaceID(), "{F897B8DD-5DE6-438C-A28E-64ED4468BF79}"},
        {"IDBTemplate", IDBTemplate::InterfaceID(), "{B97B4DA1-FC7E-4408-B02E-88FACDBC4B23}"},
        {"IDBTemplateItem", IDBTemplateItem::InterfaceID(), "{2B5A493D-54D3-4D13-A8DB-E6734665DC85}"},
        {"IDBTemplateItemMetadata", IDBTemplateItemMetadata::InterfaceID(), "{FAB6C1DA-4244-4921-817A-B13F772DE9E8}"},
        {"IDBTransitionRule", IDBTransitionRule::InterfaceID(), "{7A176F4A-20DB-41E6-8E3D-E96D0A6801CA}"},
        {"IDBTransitionRuleList", IDBTransitionRuleList::InterfaceID(), "{4D227BD6-5BFE-4489-99FE-0046623029DF}"},
        {"IDBTransitionTemplate", IDBTransitionTemplate::InterfaceID(), "{21E1D56C-3D96-4A92-B3CB-C5C8D5400750}"},
        {"IDatabase", IDatabase::InterfaceID(), "{66386898-74FF-40C7-AC37-95C3034B9214}"},
        {"IDatabaseList", IDatabaseList::InterfaceID(), "{3CB43F40-31DC-4DE8-8FD3-150C428AD0E0}"},
        {"IDummyDBTemplateItem", IDummyDBTemplateItem::InterfaceID(), "{2FE35BF3-3CFD-42CD-A990-C656D8189F90}"},
        {"IEncoderConnection", IEncoderConnection::InterfaceID(), "{FA54A2F5-EB50-43D1-ABCE-91782E7DD920}"},
        {"IEncoderConnectionList", IEncoderConnectionList::InterfaceID(), "{61DA99D4-48CF-4F25-BF6A-8E632F637FD7}"},
        {"IEncoderModule", IEncoderModule::InterfaceID(), "{B8F6249C-A028-4401-8486-967B42DC0645}"},
        {"IEncoderSwitchInputAction", IEncoderSwitchInputAction::InterfaceID(), "{9B46A944-9871-4269-9339-9A74114B7FE8}"},
        {"IEndOfHourDBTemplateItem", IEndOfHourDBTemplateItem::InterfaceID(), "{8E50AF66-2AEE-466B-A3D9-4227538FEB49}"},
        {"IExternalDBTemplateItem", IExternalDBTemplateItem::InterfaceID(), "{8D33C087-9AE7-4752-9FDB-360C656AAA22}"},
        {"IFactoryClass", IFactoryClass::InterfaceID(), "{34435683-11C6-4D53-9AEF-8CB3E4B00AA5}"},
        {"IIcecastEncoderConnection", IIcecastEncoderConnection::InterfaceID(), "{6DE960F5-9A89-448C-88CE-47C2A2BDA1F7}"},
        {"IIncludeDBTemplateItem", IIncludeDBTemplateItem::InterfaceID(), "{7BDDD516-90C6-4448-9320-95A15F28A22E}"},
        {"IInternalServerEncoderConnection", IInternalServerEncoderConnection::InterfaceID(), "{87AF6923-7651-46DF-89F7-4E9F5438DBDF}"},
        {"ILocalAudioEncoderConnection", ILocalAudioEncoderConnection::InterfaceID(), "{E5B7E65D-867B-4BC6-82E7-1C92040C7D22}"},
        {"ILocalSQLDBConnection", ILocalSQLDBConnection::InterfaceID(), "{2393E23B-A05A-452E-BC04-0E87492EC41E}"},
        {"IMixdownModule", IMixdownModule::InterfaceID(), "{EF4899FD-C27C-461A-8E09-AE506EE65970}"},
        {"IMonitoredStream", IMonitoredStream::InterfaceID(), "{2E8ACCF8-A40F-450A-8FDF-6AB24028D3D5}"},
        {"IMostRecentDBTemplateItem", IMostRecentDBTemplateItem::InterfaceID(), "{30A3A557-CE9E-4A0C-B7E6-885AFD9E13BE}"},
        {"IMusicBlockDBTemplateItem", IMusicBlockDBTemplateItem::InterfaceID(), "{3A1CB561-6F02-4E37-AE18-23E042EA3857}"},
        {"IMusicDBTemplateItem", IMusicDBTemplateItem::InterfaceID(), "{5DAB8D86-672A-48FE-A53E-03AF62531A49}"},
        {"IMusicFillDBTemplateItem", IMusicFillDBTemplateItem::InterfaceID(), "{4C07A023-A537-485F-AD95-C16D0E65BC5E}"},
        {"IMusicOneSongDBTemplateItem", IMusicOneSongDBTemplateItem::InterfaceID(), "{18B3AD16-EE2C-47D5-A280-A0D193D8564B}"},
        {"INetworkSQLDBConnection", INetworkSQLDBConnection::InterfaceID(), "{4E49ADFB-2D9C-47A5-9ED5-E4BF4C8883B4}"},
        {"INetworkSyncModule", INetworkSyncModule::InterfaceID(), "{03BC4A32-09A8-4CED-8151-D7E15886EE59}"},
        {"INextFromSubPlaylistDBTemplateItem", INextFromSubPlaylistDBTemplateItem::InterfaceID(), "{A3348881-A712-4AD2-954A-1673CD6D6125}"},
        {"INotificationScript", INotificationScript::InterfaceID(), "{BFF608B9-7FA0-480B-8150-6EE274851F6D}"},
        {"INotificationScriptList", INotificationScriptList::InterfaceID(), "{948606A0-8914-4F00-B932-5DD93EDD8B80}"},
        {"INotificationScriptPlugin", INotificationScriptPlugin::InterfaceID(), "{ACB9E607-206A-4DF7-8D22-FD8E625A7FE0}"},
        {"IPlaylistExporter", IPlaylistExporter::InterfaceID(), "{D843028E-068C-4B91-8064-EB89D5413EFA}"},
        {"IRandomDBTemplateItem", IRandomDBTemplateItem::InterfaceID(), "{D62C99A5-C504-4F49-A4D9-8286CCDDBF5F}"},
        {"IRandomFillDBTemplateItem", IRandomFillDBTemplateItem::InterfaceID(), "{4E9C2D5A-8985-4D43-A8FF-5E2E158A3F66}"},
        {"IRegionContainerDBTemplateItem", IRegionContainerDBTemplateItem::InterfaceID(), "{A53CD70A-5381-45AB-96FF-F9BEA074E328}"},
        {"ISQLDBAccess", ISQLDBAccess::InterfaceID(), "{71409E2B-ACD5-433B-A1B9-293D0C4CBFF6}"},
        {"ISQLDBBackend", ISQLDBBackend::InterfaceID(), "{16E70816-CFFC-4471-8D0E-E91381D6E1C0}"},
        {"ISQLDBConnection", ISQLDBConnection::InterfaceID(), "{EE6BB5E8-9A81-4F7E-8453-4A4F6F9B52D3}"},
        {"IScript", IScript::InterfaceID(), "{62E14A86-ACFD-47B6-A4A7-203C2867E603}"},
        {"IScriptPlugin", IScriptPlugin::InterfaceID(), "{3E7D1010-5A3B-420D-87B4-AE41B911ECCF}"},
        {"IScriptingModule", IScriptingModule::InterfaceID(), "{18C5E1CB-273C-44EE-B9E9-02779A6EF0B9}"},
        {"ISerializable", ISerializable::InterfaceID(), "{DF9B1F9D-09D1-4790-BC9E-D299A578B71A}"},
        {"IShoutcastEncoderConnection", IShoutcastEncoderConnection::InterfaceID(), "{1CF51524-B20E-41D1-9FC9-E2870E470311}"},
        {"ISilenceDetectorDSPPlugin", ISilenceDetectorDSPPlugin::InterfaceID(), "{832B28C1-4DF9-42FF-8C0A-DDD43DCB6F53}"},
        {"ISilenceDetectorModule", ISilenceDetectorModule::InterfaceID(), "{91CF3C14-3402-4BFB-A96E-D89F0D602756}"},
        {"ISimpleAuthPermissions", ISimpleAuthPermissions::InterfaceID(), "{63FCDD7A-8D0B-4654-978D-951707BBBEAC}"},
        {"ISpecificDBTemplateItem", ISpecificDBTemplateItem::InterfaceID(), "{687210A9-C4EF-4289-AD4C-C34ACF9124A2}"},
        {"IStartOfHourDBTemplateItem", IStartOfHourDBTemplateItem::InterfaceID(), "{A254A81E-A2CC-4021-B94C-913014843C2E}"},
        {"IStereoToolDSPPlugin", IStereoToolDSPPlugin::InterfaceID(), "{EF9B8F91-49B7-4CA7-807D-60FF8B57EECC}"},
        {"IStreamMonitorModule", IStreamMonitorModule::InterfaceID(), "{5C8BB9A8-2A7B-471D-9F95-021191F4C247}"},
        {"ISubPlaylistContainerDBTemplateItem", ISubPlaylistContainerDBTemplateItem::InterfaceID(), "{440AEC9E-D5F3-4A12-BD83-ECE89318A497}"},
        {"ISubPlaylistDBTemplateItem", ISubPlaylistDBTemplateItem::InterfaceID(), "{489FD56C-491B-4296-A73B-8A143D9A8814}"},
        {"IToolWindow", IToolWindow::InterfaceID(), "{409C58DF-E5ED-4C62-9B5B-9CFE5721BDF7}"},
    };
    // The struct has no name, so auto is the simple way to refer to a row. Each row is compared
    // only with its own string, not with the other rows. Two interfaces that came to share one
    // identity are still caught, because their published strings differ and the shared value can
    // match at most one of them.
    for (const auto& row : interfaces) {
        // All rows share the one EXPECT_EQ below, so its file and line alone would not tell which
        // interface failed. The trace adds the row's name to failures raised while it is in scope;
        // it ends with each pass of the loop, so names of earlier rows do not pile up in later
        // messages.
        SCOPED_TRACE(row.Name);
        // QUuid writes its hex digits in small letters, hence toUpper: an identity written as
        // {d9a96795-1ff5-4e0e-af76-e07b5e09e154} becomes {D9A96795-1FF5-4E0E-AF76-E07B5E09E154}
        // and equals the first row's string. The conversion to std::string matters too: against a
        // const char* it compares the characters, where two char pointers would be compared by
        // address, and a failure prints both identities as readable text. EXPECT rather than
        // ASSERT lets the loop go on, so one run lists every row that differs and not just the
        // first.
        EXPECT_EQ(row.Actual.toString(QUuid::WithBraces).toUpper().toStdString(), row.Published);
    }
}

} // namespace
