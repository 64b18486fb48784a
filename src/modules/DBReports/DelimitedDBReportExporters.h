/*
 * Declares exporters that write a report as lines of text by overriding the hooks of
 * TBaseDBReportExporter: AddRow appends the text for one row to ioLines, and AddHeader, where a
 * class overrides it, does the same for the heading. The classes have no fields of their own, so
 * what a run needs reaches them through iInput. Constructors are inherited, and the protected
 * destructors keep outside code from deleting an exporter directly or putting one on the stack.
 */
#pragma once

// Reports for collecting societies as delimited text: SUISA and UPFR from
// the play log, ZAMP, ZAiKS/ZPAV and CREDIDAM/UCMR-ADA from item statistics
// (one row per item with its plays and total airtime).

#include "modules/DBReports/BaseDBReportExporter.h"

// The set of columns is not fixed here: AttributeColumns works it out from the parameters of the
// run, and being static it can draw on no exporter object.
class TSUISADBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TSUISADBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TSUISADBReportExporter() override = default;

    void AddHeader(const TDBReportInput& iInput, QStringList& ioLines) const override;
    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;

private:
    // The columns named by the "Attribute_" parameters that have a value.
    static QStringList AttributeColumns(const TDBReportInput& iInput);
};

class TUPFRDBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TUPFRDBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TUPFRDBReportExporter() override = default;

    void AddHeader(const TDBReportInput& iInput, QStringList& ioLines) const override;
    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;
};

// AddHeader is not overridden, so the heading is whatever the base class makes of it.
class TZAMPDBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TZAMPDBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TZAMPDBReportExporter() override = default;

    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;
};

// As with ZAMP, the heading is left to the base class and just the rows are formatted here.
class TZAiKSDBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TZAiKSDBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TZAiKSDBReportExporter() override = default;

    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;
};

class TCREDIDAMDBReportExporter : public TBaseDBReportExporter
{
    KV_CLASS(TCREDIDAMDBReportExporter, TBaseDBReportExporter)

public:
    using TBaseDBReportExporter::TBaseDBReportExporter;

protected:
    ~TCREDIDAMDBReportExporter() override = default;

    void AddHeader(const TDBReportInput& iInput, QStringList& ioLines) const override;
    void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const override;
};
