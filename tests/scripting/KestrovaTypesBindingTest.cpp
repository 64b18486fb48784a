/*
 * Compares the enumerations declared for scripts with the C++ enumerations of the same names. The
 * binding supplies its declarations as source text, which is cut into lists of member names; the
 * program's side comes from the names in EnumTypeInfo. The two lists are then compared row by row
 * from a table that pairs a script type name with a C++ type. Nothing is compiled or executed as a
 * script here, so a difference shows up without a script that happens to use the member. The
 * includes are there to bring the C++ types into reach.
 */
#include "scripting/bindings/KestrovaTypesBinding.h"

#include "Actions/ActionListIntf.h"
#include "Actions/RemoteTypes.h"
#include "Cartwall/CartwallTypes.h"
#include "Classes/FileAccess/FileImportTypes.h"
#include "Classes/FileAccess/FileManagerTypes.h"
#include "Classes/Instance/ConfiguredEmail.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceData.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Persistence/AttributeKind.h"
#include "DB/DBServerTypes.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/CartwallItemCommandTypes.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/PlaybackControlOptionTypes.h"
#include "Foundation/PlayerCommandTypes.h"
#include "Foundation/PlayerControlOptionTypes.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/SystemLogEntry.h"
#include "Playlist/Containers/ContainerItemTypes.h"
#include "Playlist/Importers/PlaylistImportTypes.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/ItemSearchTypes.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playlist/Sources/SampleFormatTypes.h"
#include "Playout/PlayerControlIntf.h"
#include "Playout/PlaylistContentIntf.h"
#include "Playout/PlayoutTypes.h"
#include "Playout/SourceControlIntf.h"
#include "logging/LogInterfaceTypes.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderTypes.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"

#include <QHash>

#include <gtest/gtest.h>

// Every enumeration the types binding offers has the program's members in
// the program's order, so a value passed between script and program keeps
// its meaning.
TEST(KestrovaTypesBindingTest, EnumerationsEqualTheProgramsOwn)
{
    // Script type name to its members in declared order. The order inside the list is what
    // matters, while the order of the types does not, so a hash is enough. A name that was
    // declared twice would keep the later list.
    QHash<QString, QStringList> declared;
    for (const auto& d : TPSImport_KestrovaTypes::Declarations()) {
        // The declaration's value is the text a script compiler would read to the right of the
        // equals sign, for an enumeration something like (first, second, third).
        const QString text = QString::fromLatin1(d.Value);
        // Among the type declarations, an opening parenthesis marks an enumeration; other types
        // and other kinds of declaration are passed over. Cutting off the first and the last
        // character leaves the bare list: (a, b) has 6 characters, mid(1, 4) gives "a, b", and the
        // split gives a and b. This relies on the closing parenthesis being the very last
        // character, so a trailing semicolon or blank in the text would leave the parenthesis on
        // the last member and make the comparison fail.
        if (d.Kind == TPSImport_KestrovaTypes::kType && text.startsWith(QLatin1Char('(')))
            declared.insert(QString::fromLatin1(d.Name), text.mid(1, text.size() - 2).split(QStringLiteral(", ")));
    }
    // The text in a row is the name as scripts know it, and the template argument is the program's
    // type. The check goes from this table to the binding, so an enumeration added to the binding
    // is compared once it has a row here. A C++ type that is renamed or removed stops this table
    // from compiling. The rows can stand in any order, because each is looked up by name.
    const std::pair<const char*, QStringList> program[] = {
        {"TRegionalizationOption", EnumTypeInfo<TRegionalizationOption>().Names},
        {"TMessageQueueType", EnumTypeInfo<TMessageQueueType>().Names},
        {"TPlayerState", EnumTypeInfo<TPlayerState>().Names},
        {"TPlaybackState", EnumTypeInfo<TPlaybackState>().Names},
        {"TPlaylistItemState", EnumTypeInfo<TPlaylistItemState>().Names},
        {"TStartTimeType", EnumTypeInfo<TStartTimeType>().Names},
        {"TCalculatedDurationType", EnumTypeInfo<TCalculatedDurationType>().Names},
        {"TPlaylistItemType", EnumTypeInfo<TPlaylistItemType>().Names},
        {"TCuePositionType", EnumTypeInfo<TCuePositionType>().Names},
        {"TPlaylistItemCapability", EnumTypeInfo<TPlaylistItemCapability>().Names},
        {"TPlaylistItemOption", EnumTypeInfo<TPlaylistItemOption>().Names},
        {"TPlaylistItemFlag", EnumTypeInfo<TPlaylistItemFlag>().Names},
        {"TPlaylistItemStatusFlag", EnumTypeInfo<TPlaylistItemStatusFlag>().Names},
        {"TDatabaseCapability", EnumTypeInfo<TDatabaseCapability>().Names},
        {"TDatabaseState", EnumTypeInfo<TDatabaseState>().Names},
        {"TEngineOption", EnumTypeInfo<TEngineOption>().Names},
        {"TPlayerCommand", EnumTypeInfo<TPlayerCommand>().Names},
        {"TCartwallItemCommand", EnumTypeInfo<TCartwallItemCommand>().Names},
        {"TPlayerControlOption", EnumTypeInfo<TPlayerControlOption>().Names},
        {"TPlaybackControlOption", EnumTypeInfo<TPlaybackControlOption>().Names},
        {"TCartwallOption", EnumTypeInfo<TCartwallOption>().Names},
        {"TCartwallSourceType", EnumTypeInfo<TCartwallSourceType>().Names},
        {"TLogCategory", EnumTypeInfo<TLogCategory>().Names},
        {"TDebugLogCategory", EnumTypeInfo<TDebugLogCategory>().Names},
        {"TFileImportOption", EnumTypeInfo<TFileImportOption>().Names},
        {"TFileImportTask", EnumTypeInfo<TFileImportTask>().Names},
        {"TGlobalOption", EnumTypeInfo<TGlobalOption>().Names},
        {"TRepositoryItem", EnumTypeInfo<TRepositoryItem>().Names},
        {"TPlaylistItemCategory", EnumTypeInfo<TPlaylistItemCategory>().Names},
        {"TStandardActionList", EnumTypeInfo<TStandardActionList>().Names},
        {"TPlayerType", EnumTypeInfo<TPlayerType>().Names},
        {"TFileManagementOption", EnumTypeInfo<TFileManagementOption>().Names},
        {"TAudioSourceOption", EnumTypeInfo<TAudioSourceOption>().Names},
        {"TAudioSourceCapability", EnumTypeInfo<TAudioSourceCapability>().Names},
        {"TPlaybackDeviceCapability", EnumTypeInfo<TPlaybackDeviceCapability>().Names},
        {"TSourceControlState", EnumTypeInfo<TSourceControlState>().Names},
        {"TSourceControlOption", EnumTypeInfo<TSourceControlOption>().Names},
        {"TTiming", EnumTypeInfo<TTiming>().Names},
        {"TAutoFillMethod", EnumTypeInfo<TAutoFillMethod>().Names},
        {"TDefaultDirectory", EnumTypeInfo<TDefaultDirectory>().Names},
        {"TAbortRetryIgnore", EnumTypeInfo<TAbortRetryIgnore>().Names},
        {"TProgressRateMode", EnumTypeInfo<TProgressRateMode>().Names},
        {"TSampleFormat", EnumTypeInfo<TSampleFormat>().Names},
        {"TAudioDeviceType", EnumTypeInfo<TAudioDeviceType>().Names},
        {"TItemSearchTextCondition", EnumTypeInfo<TItemSearchTextCondition>().Names},
        {"TItemSearchAttributeCondition", EnumTypeInfo<TItemSearchAttributeCondition>().Names},
        {"TItemSearchEnumSetCondition", EnumTypeInfo<TItemSearchEnumSetCondition>().Names},
        {"TAttributeKind", EnumTypeInfo<TAttributeKind>().Names},
        {"TAutoMixPlacement", EnumTypeInfo<TAutoMixPlacement>().Names},
        {"TPlaylistSplitMode", EnumTypeInfo<TPlaylistSplitMode>().Names},
        {"TPlaylistImportStyle", EnumTypeInfo<TPlaylistImportStyle>().Names},
        {"TCartwallNumbering", EnumTypeInfo<TCartwallNumbering>().Names},
        {"TCartwallOnAirMode", EnumTypeInfo<TCartwallOnAirMode>().Names},
        {"TCartwallItemOption", EnumTypeInfo<TCartwallItemOption>().Names},
        {"TCartwallTriggerCondition", EnumTypeInfo<TCartwallTriggerCondition>().Names},
        {"TCartwallTriggerAction", EnumTypeInfo<TCartwallTriggerAction>().Names},
        {"TPlaylistContentStatusFlag", EnumTypeInfo<TPlaylistContentStatusFlag>().Names},
        {"TDataCondition", EnumTypeInfo<TDataCondition>().Names},
        {"TLogInterfaceOption", EnumTypeInfo<TLogInterfaceOption>().Names},
        {"TTranscodeCondition", EnumTypeInfo<TTranscodeCondition>().Names},
        {"TActionOption", EnumTypeInfo<TActionOption>().Names},
        {"TLoggingScopeOption", EnumTypeInfo<TLoggingScopeOption>().Names},
        {"TTextEncoding", EnumTypeInfo<TTextEncoding>().Names},
        {"TRESTServerMode", EnumTypeInfo<TRESTServerMode>().Names},
        {"TEncoderStereoMode", EnumTypeInfo<TEncoderStereoMode>().Names},
        {"TEncoderFileFormat", EnumTypeInfo<TEncoderFileFormat>().Names},
        {"TLevelType", EnumTypeInfo<TLevelType>().Names},
        {"TNormalizationMethod", EnumTypeInfo<TNormalizationMethod>().Names},
        {"TSMTPEncryption", EnumTypeInfo<TSMTPEncryption>().Names},
        {"TNewsContainerItemRole", EnumTypeInfo<TNewsContainerItemRole>().Names},
        {"TMetadataPart", EnumTypeInfo<TMetadataPart>().Names},
        {"TInstanceRunMode", EnumTypeInfo<TInstanceRunMode>().Names},
        {"TInstanceConfigPart", EnumTypeInfo<TInstanceConfigPart>().Names},
        {"TAudioPurpose", EnumTypeInfo<TAudioPurpose>().Names},
        {"TAudioQuality", EnumTypeInfo<TAudioQuality>().Names},
        {"TFileSortKey", EnumTypeInfo<TFileSortKey>().Names},
        {"TFileSortOrder", EnumTypeInfo<TFileSortOrder>().Names},
        {"TRemoteGlobalState", EnumTypeInfo<TRemoteGlobalState>().Names},
        {"TPlaybackRoutingNodeClass", EnumTypeInfo<TPlaybackRoutingNodeClass>().Names},
        {"TAutoClose", EnumTypeInfo<TAutoClose>().Names},
        {"TUserLevel", EnumTypeInfo<TUserLevel>().Names},
        {"TUserTasklevel", EnumTypeInfo<TUserTasklevel>().Names},
        {"TUserTask", EnumTypeInfo<TUserTask>().Names},
    };
    // Bound by reference, so the member lists are not copied for each row.
    for (const auto& [name, members] : program) {
        // All rows share the two checks below, so the type's name is added to a failure message;
        // without it the message would not say which enumeration differs.
        SCOPED_TRACE(name);
        // Stops the test at the first type the binding does not declare, or does not declare as an
        // enumeration; the rows after it are then not compared. Without this check, value() would
        // return an empty list and the failure would look like an enumeration that lost all its
        // members.
        ASSERT_TRUE(declared.contains(QLatin1String(name)));
        // Joined into one string, so a failure prints both lists in full and the place where they
        // part can be seen. Names, spelling, case and order all count. If the program had a, b, c
        // and the binding a, c, b, the strings would differ, and rightly so: position 1 would be b
        // to the program and c to a script. A member added at the end on one side fails as well.
        // Ordinal numbers are not compared, so explicit values given to members in C++ would go
        // unnoticed here.
        EXPECT_EQ(declared.value(QLatin1String(name)).join(QLatin1Char(',')).toStdString(), members.join(QLatin1Char(',')).toStdString());
    }
}
