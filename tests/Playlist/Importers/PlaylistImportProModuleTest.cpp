#include "Playlist/Importers/PlaylistImportProModule.h"

#include "DB/DBLibraryExporterIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/PlaylistStorageTestSupport.h"

#include <gtest/gtest.h>

TEST(PlaylistImportProModuleTest, ProvidesEveryImporterAndExporterInOrderUnderAllTheirInterfaces)
{
    QStringList provided;
    for (const TClass providedClass : PlaylistImportProClasses())
        provided.append(providedClass->ClassName());
    EXPECT_EQ(provided,
              QStringList({"TTPIPlaylistImporter", "TSimpleCSVInternalIDPlaylistImporter",
                           "TSimpleCSVExternalIDPlaylistImporter", "TSimpleCSVFilenamePlaylistImporter",
                           "TPowergoldPlaylistImporter", "TPowergoldDBExporter", "TMusicMasterPlaylistImporter",
                           "TMusicMasterDBExporter", "TMusicGenPlaylistImporter", "TMusicGenDBExporter",
                           "TUkimediaPlaylistImporter", "TDynaMixPlaylistImporter", "TDynaMixLSTPlaylistImporter",
                           "TZillenbillerPlaylistImporter",
                           "TZillenbillerSA1PlaylistImporter", "TDigASPlaylistImporter",
                           "TSRPortableDigASPlaylistImporter", "TDaccordNASPlaylistImporter", "TCarmenCommercialPlaylistImporter", "TRadiohostCSCInternalIDPlaylistImporter",
                           "TRadiohostCSCExternalIDPlaylistImporter", "TNaturalLogInternalIDPlaylistImporter",
                           "TNaturalLogExternalIDPlaylistImporter", "TDutchDaletInternalIDPlaylistImporter",
                           "TDutchDaletExternalIDPlaylistImporter", "TRAMCOMMPlaylistImporter", "TEDTPlaylistImporter",
                           "TTLFInternalIDPlaylistImporter", "TTLFExternalIDPlaylistImporter", "TAASPlaylistImporter",
                           "TEPowerPlaylistImporter", "TTalpaOMSPlaylistImporter", "TSRTextPlaylistImporter",
                           "TMeridianPlaylistImporter"}));

    TPlaylistStorageEnvironment environment;
    IFactory& factory = environment.Factory();
    const TRef<TPlaylistImportProModule> module =
        MakeInstanceObject<TPlaylistImportProModule>(&environment.Instance());
    EXPECT_EQ(ClassOf<TPlaylistImportProModule>()->FindAttribute<ClassIDAttribute>()->Value(),
              QStringLiteral("PlaylistImportPro"));
    module->InitializeClasses();
    TRef<IInterface> object;
    EXPECT_TRUE(factory.TryCreateObjectByClassID(IPlaylistImporter::InterfaceID(), QStringLiteral("TalpaOMS"), object));
    EXPECT_TRUE(factory.TryCreateObjectByClassID(IFileStorage::InterfaceID(), QStringLiteral("Meridian"), object));
    EXPECT_TRUE(factory.TryCreateObjectByClassID(IDBLibraryExporter::InterfaceID(), QStringLiteral("MusicGen"), object));
    EXPECT_TRUE(Supports<IDBLibraryExporter>(object));
    EXPECT_FALSE(factory.TryCreateObjectByClassID(IPlaylistImporter::InterfaceID(),
                                                  QStringLiteral("BaseKeyLinePlaylistImporter"), object));
    // The abstract bases are never provided.
    for (const TClass providedClass : PlaylistImportProClasses())
        EXPECT_FALSE(providedClass->ClassName().startsWith(QStringLiteral("TBase")));
}
