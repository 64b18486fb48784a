/*
 * Describes to the class system how a watched folder is named, created and stored, and gives new
 * objects their starting values. The field attributes map each member to a stored key with its
 * default, while the accessors in the class read and write the same members under the object's
 * lock.
 */
#include "modules/DBImporter/DBImporterFolder.h"

#include "DB/DBImportSettings.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"

KV_DEFINE_CLASS(TDBImporterFolder, [](TClassInfoBuilder<TDBImporterFolder>& b) {
    b.Implements<IDBImporterFolder>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Folder")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Monitored Folder")));
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Monitored folder ")));
    b.Attribute(FactoryClassGUIDAttribute(IDBImporterFolder::InterfaceID()));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("DBImporterFolder")));
    using C = TDBImporterFolder;
    b.Field("fFolder", &C::fFolder, PersistentStringAttribute(QStringLiteral("Folder"), QString()));
    b.Field("fDBFolder", &C::fDBFolder, PersistentStringAttribute(QStringLiteral("DBFolder"), QString()));
    // The defaults of the import tasks and options stand twice, here as stored text and in the
    // constructor as values ("All" and AllValues()). Change both together, or a new folder and one
    // loaded without the key will differ.
    b.Field("fImportTasks", &C::fImportTasks,
            PersistentEnumSetListAttribute(QStringLiteral("ImportTasks"), QStringLiteral("All")));
    b.Field("fImportSettingsOverride", &C::fImportSettingsOverride,
            PersistentOnOffAttribute(QStringLiteral("ImportSettingsOverride"), false));
    // The nested settings are stored inside the folder; the constructor creates their object, so
    // it exists before anything is loaded.
    b.Field("fImportSettings", &C::fImportSettings,
            PersistentBaseConfigObjectAttribute(QStringLiteral("ImportSettings")));
    b.Field("fOptions", &C::fOptions,
            PersistentEnumSetListAttribute(QStringLiteral("Options"), QStringLiteral("EmbeddedPlaylists")));
})

TDBImporterFolder::TDBImporterFolder(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fImportTasks(TEnumSet<TFileImportTasks>::AllValues())
    , fImportSettings(MakeInstanceObject<TDBImportSettings>(iInstance))
    , fOptions(TDBImporterFolderOptions{ifoEmbeddedPlaylists})
{
}

TDBImporterFolder::~TDBImporterFolder() = default;
