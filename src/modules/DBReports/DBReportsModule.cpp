/*
 * Registers the play report exporters as one module. The class definition goes through the list
 * from DBReportExporterClasses and adds an attribute for each entry, so the list alone decides
 * which formats the module provides.
 */
#include "modules/DBReports/DBReportsModule.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/DBReports/CSVDBReportExporter.h"
#include "modules/DBReports/DelimitedDBReportExporters.h"
#include "modules/DBReports/FixedWidthDBReportExporters.h"

KV_DEFINE_CLASS(TDBReportsModule, [](TClassInfoBuilder<TDBReportsModule>& b) {
    b.Implements<IDBReportsModule>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DBReports")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Database Reports")));
    for (const TClass exporter : DBReportExporterClasses())
        b.Attribute(ProvidesClassAttribute(exporter, 0));
})

QList<TClass> DBReportExporterClasses()
{
    // A new exporter has to be added here as well as defined; its own attributes do not bring it
    // into the module.
    return {ClassOf<TCSVDBReportExporter>(),      ClassOf<TGEMAGVLv4DBReportExporter>(),
            ClassOf<TSUISADBReportExporter>(),    ClassOf<TGramoDBReportExporter>(),
            ClassOf<TGramexDBReportExporter>(),   ClassOf<TUPFRDBReportExporter>(),
            ClassOf<TZAMPDBReportExporter>(),     ClassOf<TZAiKSDBReportExporter>(),
            ClassOf<TCREDIDAMDBReportExporter>()};
}

TDBReportsModule::TDBReportsModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
}

TDBReportsModule::~TDBReportsModule() = default;
