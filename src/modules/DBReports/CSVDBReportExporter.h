#pragma once

// The general CSV play report: no header, one line per row, the columns
// chosen by the report type, joined with "," and quoted only where needed.
// It reads nothing of the items.

#include "modules/DBReports/BaseDBReportExporter.h"

class TCSVDBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TCSVDBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TCSVDBReportExporter() override = default;

    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;
};
