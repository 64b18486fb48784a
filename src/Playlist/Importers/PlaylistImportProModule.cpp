/*
 * Builds the class info of the module from one list: PlaylistImportProClasses names the importer
 * and exporter classes, and the class definition turns each entry into an attribute of the module.
 * The list holds no state and is built anew on each call. A class named in it has to be declared
 * by one of the headers included here, so a new format needs both its header and its entry.
 */
#include "Playlist/Importers/PlaylistImportProModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Importers/SchedulerDBExporters.h"
#include "Playlist/Importers/SchedulerFileImporters.h"
#include "Playlist/Importers/SchedulerLineImporters.h"
#include "Playlist/Importers/SchedulerPlaylistImporters.h"
#include "Playlist/Importers/SchedulerXMLImporters.h"

QList<TClass> PlaylistImportProClasses()
{
    // Importers and exporters share the list, and a format with both has two entries side by side.
    // The variants for internal and external IDs are classes of their own, so each of them needs
    // its own entry.
    return {ClassOf<TTPIPlaylistImporter>(),
            ClassOf<TSimpleCSVInternalIDPlaylistImporter>(),
            ClassOf<TSimpleCSVExternalIDPlaylistImporter>(),
            ClassOf<TSimpleCSVFilenamePlaylistImporter>(),
            ClassOf<TPowergoldPlaylistImporter>(),
            ClassOf<TPowergoldDBExporter>(),
            ClassOf<TMusicMasterPlaylistImporter>(),
            ClassOf<TMusicMasterDBExporter>(),
            ClassOf<TMusicGenPlaylistImporter>(),
            ClassOf<TMusicGenDBExporter>(),
            ClassOf<TUkimediaPlaylistImporter>(),
            ClassOf<TDynaMixPlaylistImporter>(),
            ClassOf<TDynaMixLSTPlaylistImporter>(),
            ClassOf<TZillenbillerPlaylistImporter>(),
            ClassOf<TZillenbillerSA1PlaylistImporter>(),
            ClassOf<TDigASPlaylistImporter>(),
            ClassOf<TSRPortableDigASPlaylistImporter>(),
            ClassOf<TDaccordNASPlaylistImporter>(),
            ClassOf<TCarmenCommercialPlaylistImporter>(),
            ClassOf<TRadiohostCSCInternalIDPlaylistImporter>(),
            ClassOf<TRadiohostCSCExternalIDPlaylistImporter>(),
            ClassOf<TNaturalLogInternalIDPlaylistImporter>(),
            ClassOf<TNaturalLogExternalIDPlaylistImporter>(),
            ClassOf<TDutchDaletInternalIDPlaylistImporter>(),
            ClassOf<TDutchDaletExternalIDPlaylistImporter>(),
            ClassOf<TRAMCOMMPlaylistImporter>(),
            ClassOf<TEDTPlaylistImporter>(),
            ClassOf<TTLFInternalIDPlaylistImporter>(),
            ClassOf<TTLFExternalIDPlaylistImporter>(),
            ClassOf<TAASPlaylistImporter>(),
            ClassOf<TEPowerPlaylistImporter>(),
            ClassOf<TTalpaOMSPlaylistImporter>(),
            ClassOf<TSRTextPlaylistImporter>(),
            ClassOf<TMeridianPlaylistImporter>()};
}

KV_DEFINE_CLASS(TPlaylistImportProModule, [](TClassInfoBuilder<TPlaylistImportProModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("PlaylistImportPro")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Professional 3rd party product import/export")));
    // Adds one attribute per class in list order, so the module declares what it provides without
    // an object of any of these classes being created.
    for (const TClass providedClass : PlaylistImportProClasses())
        b.Attribute(ProvidesClassAttribute(providedClass, 0));
})
