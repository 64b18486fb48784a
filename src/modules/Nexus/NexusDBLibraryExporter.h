#pragma once

// The library exporters to a Nexus server: the program's own library items
// become songs of the server's library, matched by the server's ID field,
// which holds the item's database ID. "NexusNew" adds the items the server
// does not have yet; "NexusAll" also updates those it has.
//
// The connections offered are the enabled ones of the Nexus module, taken
// when the exporter is made; the export settings name one by "BackendURL"
// and "BackendStation" (its Default station ID). A disabled connection is
// never used, even when the settings name it. Every error stops the export;
// songs sent before it stay on the server.

#include "Classes/Objects/UpdateObject.h"
#include "DB/DBLibraryExporterIntf.h"
#include "modules/Nexus/NexusIntf.h"

#include <QList>

class TBaseNexusDBLibraryExporter : public TUpdateObject, public virtual IDBLibrarySettingsExporter
{
    KV_CLASS(TBaseNexusDBLibraryExporter, TUpdateObject)

public:
    static inline const QString cURLKey = QStringLiteral("BackendURL");
    static inline const QString cStationKey = QStringLiteral("BackendStation");

    explicit TBaseNexusDBLibraryExporter(IInstanceData* iInstance);

    bool SetupInteractive(IStrings* iSettings) override;
    void ExportItems(IDBAccess* iDatabase, IPersistentArray* iItems, IProgressIndicator* iProgress,
                     IStrings* iSettings) override;
    void ExportItemsByID(IDBAccess* iDatabase, IStrings* iItemIDs, IProgressIndicator* iProgress,
                         IStrings* iSettings) override;

    bool UpdatesItems() const { return fUpdateItems; }

protected:
    ~TBaseNexusDBLibraryExporter() override;

    bool fUpdateItems = false;

private:
    TRef<INexusBackendSettings> FindConnection(const QString& iURL, const QString& iStationID) const;

    QList<TRef<INexusBackendSettings>> fBackends;
};

class TNexusNewDBLibraryExporter : public TBaseNexusDBLibraryExporter
{
    KV_CLASS(TNexusNewDBLibraryExporter, TBaseNexusDBLibraryExporter)

public:
    using TBaseNexusDBLibraryExporter::TBaseNexusDBLibraryExporter;

protected:
    ~TNexusNewDBLibraryExporter() override;
};

class TNexusAllDBLibraryExporter : public TBaseNexusDBLibraryExporter
{
    KV_CLASS(TNexusAllDBLibraryExporter, TBaseNexusDBLibraryExporter)

public:
    explicit TNexusAllDBLibraryExporter(IInstanceData* iInstance);

protected:
    ~TNexusAllDBLibraryExporter() override;
};
