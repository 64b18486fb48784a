#pragma once

// Play logs in the fixed-width text layouts of collecting societies: GEMA
// (layout GVL version 4), Gramo and Gramex. One line per row, no header;
// titles, artists, lengths and attributes come from the library item, the
// start and the played duration from the row.

#include "modules/DBReports/BaseDBReportExporter.h"

class TGEMAGVLv4DBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TGEMAGVLv4DBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TGEMAGVLv4DBReportExporter() override = default;

    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;
};

class TGramoDBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TGramoDBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TGramoDBReportExporter() override = default;

    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;
};

class TGramexDBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TGramexDBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TGramexDBReportExporter() override = default;

    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;
};
