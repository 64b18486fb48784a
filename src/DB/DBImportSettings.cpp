/*
 * Maps the import settings to their stored keys, picks the configuration they are loaded from and
 * converts a file for its import. LoadForFolder asks one configuration after another and hands the
 * "Import" section of the chosen one to SetConfig. TImportTranscoder::Convert reads the transcode
 * condition and settings from such an object and works in a temporary folder that its destructor
 * removes, so the transcoder must outlive the use of the converted file.
 */
#include "DB/DBImportSettings.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBAccessIntf.h"
#include "DB/DBTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include <QUuid>
#include <QFileInfo>
#include <QDir>
#include <QCoreApplication>

// The defaults for a missing key repeat the member initialisers, "Rename" for opRename and "Never"
// for tcNever, so a change to one side needs the other.
KV_DEFINE_CLASS(TDBImportSettings, [](TClassInfoBuilder<TDBImportSettings>& b) {
    b.Implements<IDBImportSettings>();
    b.Field("fStorage", &TDBImportSettings::fStorage, PersistentStringAttribute(QStringLiteral("Storage"), QString()));
    b.Field("fStorageSubfolder", &TDBImportSettings::fStorageSubfolder,
            PersistentStringAttribute(QStringLiteral("StorageSubfolder"), QString()));
    // "None" is no key of the item types: no type unless one is stored.
    b.Field("fItemType", &TDBImportSettings::fItemType,
            PersistentEnumAttribute(QStringLiteral("ItemType"), QStringLiteral("None")));
    b.Field("fOverwritePolicy", &TDBImportSettings::fOverwritePolicy,
            PersistentEnumAttribute(QStringLiteral("OverwritePolicy"), QStringLiteral("Rename")));
    b.Field("fTranscodeCondition", &TDBImportSettings::fTranscodeCondition,
            PersistentEnumAttribute(QStringLiteral("TranscodeCondition"), QStringLiteral("Never")));
    b.Field("fTranscodeSettings", &TDBImportSettings::fTranscodeSettings,
            PersistentBaseConfigObjectAttribute(QStringLiteral("TranscodeSettings")));
    b.Field("fImportTasks", &TDBImportSettings::fImportTasks,
            PersistentEnumSetAttribute(QStringLiteral("ImportTasks"), QString(), QStringLiteral("All")));
})

namespace {

const QString cOverrideKey = QStringLiteral("ImportSettingsOverride");
const QString cImportSection = QStringLiteral("Import");

TRef<IConfigValues> ReadConfig(IDBAccess& iAccess, const QString& iURL, const QString& iStation)
{
    const TRef<TConfigStringList> values = MakeRef<TConfigStringList>();
    values->LoadMap(iAccess.ProcessRequestForStation(QStringLiteral("GET"), iURL, iStation, nullptr, nullptr, nullptr)
                        .Get());
    return TRef<IConfigValues>(values.Get());
}

TRef<IConfigValues> FolderConfig(IDBAccess& iAccess, const QString& iStation, const QString& iFolder)
{
    return ReadConfig(iAccess, QStringLiteral("/folders/%1/config").arg(iFolder), iStation);
}

} // namespace

TDBImportSettings::TDBImportSettings(IInstanceData* iInstance)
    : TBaseConfigObject(iInstance)
    , fImportTasks(TEnumSet<TFileImportTasks>::AllValues())
{
    // Without an instance, a factory or a registered encoder the settings stay null, and Convert
    // then answers false.
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr)
        fTranscodeSettings = Query<IFileEncoderSettings>(factory->TryCreateObject(IFileEncoderSettings::InterfaceID(), 0).Get());
}

TDBImportSettings::~TDBImportSettings() = default;

TRef<IFileEncoderSettings> TDBImportSettings::GetTranscodeSettings() const
{
    return LockedRead(fTranscodeSettings);
}

// With folder 12 inside 7 inside 3 and the override on at 3 and at the station, the folders are
// asked in the order 12, 7, 3; 3 wins and the station is not asked.
void TDBImportSettings::LoadForFolder(IDBAccess* iAccess, const QString& iStation, const QString& iFolder)
{
    TRef<IConfigValues> source;
    if (!iFolder.isEmpty()) {
        const TRef<IConfigValues> own = FolderConfig(*iAccess, iStation, iFolder);
        if (own->ReadOnOff(cOverrideKey, false)) {
            source = own;
        } else {
            // The tree is built only when the folder has no override of its own; an ID the tree
            // lacks leaves source null and so falls through to the station.
            const std::unique_ptr<TDBFolderTreeNode> tree = BuildFolderTree(iAccess->GetFolders(), false);
            const TDBFolderTreeNode* node = nullptr;
            if (tree->FindByID(iFolder, node)) {
                // The walk starts at the parent because the folder itself was asked above, and it
                // ends before the root node.
                for (const TDBFolderTreeNode* up = node->Parent; up && up->ID != cDBFolderTreeRootID;
                     up = up->Parent) {
                    const TRef<IConfigValues> values = FolderConfig(*iAccess, iStation, up->ID);
                    if (values->ReadOnOff(cOverrideKey, false)) {
                        source = values;
                        break;
                    }
                }
            }
        }
    }
    if (!source) {
        const TRef<IConfigValues> station =
            ReadConfig(*iAccess, QStringLiteral("/stations/%1/config").arg(iStation), iStation);
        if (station->ReadOnOff(cOverrideKey, false))
            source = station;
    }
    // The last resort is taken without looking at an override switch.
    if (!source)
        source = iAccess->GetAllConfigValues();
    SetConfig(source->ReadValues(cImportSection).Get());
}

TImportTranscoder::~TImportTranscoder()
{
    // An empty path would make QDir mean the working directory, so this check keeps the removal
    // away from it when no conversion made a folder.
    if (!fFolder.isEmpty())
        QDir(fFolder).removeRecursively();
}

bool TImportTranscoder::Convert(IDBImportSettings& iSettings, IFilePlaylistItem& iFile, const TOnStart& iOnStart)
{
    if (iSettings.GetTranscodeCondition() == tcNever || !fFactory)
        return false;
    const TRef<IFileEncoder> encoder =
        Query<IFileEncoder>(fFactory->TryCreateObject(IFileEncoder::InterfaceID(), 0).Get());
    const TRef<IFileEncoderSettings> transcode = iSettings.GetTranscodeSettings();
    if (!encoder || !transcode)
        return false;
    const TRef<IFileData> data = iFile.CreateFileData(apImport);
    // The encoder decides from the settings, the file's data and the condition; iOnStart runs only
    // after that, so a file left as it is reports no start.
    if (!encoder->MustTranscode(transcode.Get(), data.Get(), iSettings.GetTranscodeCondition()))
        return false;
    const TRef<IProgressIndicator> progress = iOnStart ? iOnStart() : TRef<IProgressIndicator>();
    const QString folder = QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::WithBraces));
    if (!QDir().mkpath(folder))
        throw EMessage(QCoreApplication::translate("Kestrova", "Unable to create temporary directory %1").arg(folder));
    // Set before the encoding, so that the destructor also clears the folder when EncodeFileData
    // throws. Only one path is kept, so one object serves one conversion.
    fFolder = folder;
    // Only the last extension is dropped, "live.take2.wav" giving "live.take2"; the name that
    // target holds after the encoding becomes the item's.
    QString target = folder + u'/' + QFileInfo(iFile.GetFilename()).completeBaseName();
    encoder->EncodeFileData(transcode.Get(), data.Get(), target, progress.Get());
    iFile.SetFilename(target);
    return true;
}
