#pragma once

// The module of the play report formats: it registers every report
// exporter with the factory under IDBReportExporter, so the reports window
// finds them by report type.

#include "Classes/Objects/Module.h"

#include <QList>

class IDBReportsModule : public virtual IModule
{
    KV_INTERFACE_ID("{2E6D9B41-83F5-4C1A-B7E0-5A9C3F12D864}")
protected:
    ~IDBReportsModule() override = default;
};

class TDBReportsModule : public TModule, public virtual IDBReportsModule
{
    KV_CLASS(TDBReportsModule, TModule)

public:
    explicit TDBReportsModule(IInstanceData* iInstance);

protected:
    ~TDBReportsModule() override;
};

// The exporter classes, in the order the file dialog lists them.
QList<TClass> DBReportExporterClasses();
