#pragma once

// Play reports saved to a file: every format is an exporter class that says
// which report types it accepts and which export parameters it asks for.

#include "DB/DBReportsTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QString>

class IDBAccess;
class IPersistentArray;
class IProgressIndicator;
class IStrings;

class IDBReportExporter : public virtual IFileStorage
{
    KV_INTERFACE_ID("{5B0F2C8E-7A41-4E93-B6D2-1C8F4A7E3D59}")
public:
    virtual TDBReportTypes GetReportTypes() const = 0;
    // A copy of the name=default lines, in declaration order; the caller
    // fills in the values it wants.
    virtual TRef<IStrings> GetExportParameters() const = 0;
    // Writes iData (report rows) of a period of iPeriod days to iFilename.
    // iItems holds the library items the rows refer to (may be null for
    // reports that read no item). Nothing is written when it fails.
    virtual void SaveReport(IDBAccess* iAccess, const QString& iFilename, TDBReportType iReportType,
                            TDateTime iPeriod, IStrings* iExportParameters, IPersistentArray* iData,
                            IPlaylist* iItems, IProgressIndicator* iProgress) = 0;

protected:
    ~IDBReportExporter() override = default;
};

// The factory's view of an exporter class: the reports window offers only
// the exporters that accept the report type at hand.
class IDBReportExporterClass : public virtual IFileStorageClass
{
    KV_INTERFACE_ID("{C3E81A57-2D6B-4F08-9A4C-E7B05D1F6283}")
public:
    virtual TDBReportTypes GetReportTypes() const = 0;

protected:
    ~IDBReportExporterClass() override = default;
};
