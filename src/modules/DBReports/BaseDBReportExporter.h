#pragma once

// The common part of every play report format: the class attributes that
// say which report types an exporter accepts and which export parameters it
// asks for, the class configuration and the factory's view of such a class,
// and the exporter base that runs the steps every format shares (type
// check, progress, item index, lines written at the end in the report code
// page with CR LF after each).

#include "modules/DBReports/DBReportExporterIntf.h"

#include "Foundation/CustomAttribute.h"
#include "Playlist/Formats/BaseFileStorage.h"

#include <QHash>
#include <QString>
#include <QStringList>

class IPersistentObject;

// One report type the exporter accepts; repeatable.
class ReportTypeAttribute : public TSingleAttribute<TDBReportType>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// One export parameter (name, default value), in declaration order; repeatable.
class ExportParameterAttribute : public TBinaryAttribute<QString, QString>
{
public:
    ExportParameterAttribute(QString iName, QString iDefault = QString())
        : TBinaryAttribute(std::move(iName), std::move(iDefault))
    {
    }
};

class TBaseDBReportExporterClassConfig : public TBaseFileStorageClassConfig
{
    KV_CLASS(TBaseDBReportExporterClassConfig, TBaseFileStorageClassConfig)

public:
    explicit TBaseDBReportExporterClassConfig(TClass iClass);

    TDBReportTypes ReportTypes() const { return fReportTypes; }
    // "name=default" lines.
    const QStringList& ExportParameters() const { return fExportParameters; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    TDBReportTypes fReportTypes;
    QStringList fExportParameters;
};

class TDBReportExporterClassAdapter : public TBaseFileStorageAdapter, public virtual IDBReportExporterClass
{
    KV_CLASS(TDBReportExporterClassAdapter, TBaseFileStorageAdapter)

public:
    explicit TDBReportExporterClassAdapter(const TDefaultClassConfig& iClassConfig);

    TDBReportTypes GetReportTypes() const override;

protected:
    ~TDBReportExporterClassAdapter() override;
};

// What one export reads: its parameters, the rows and the items by ID.
class TDBReportInput
{
public:
    TDBReportInput(TDBReportType iType, TDateTime iPeriod, IStrings* iParameters, IPlaylist* iItems);

    TDBReportType Type() const { return fType; }
    TDateTime Period() const { return fPeriod; }
    QString Parameter(const QString& iName) const;
    const QStringList& ParameterNames() const { return fParameterNames; }
    // The library item of the row's "Item"; raises EAssertionFailed when the
    // caller did not supply it.
    IPlaylistItem& ItemOf(const IPersistentObject& iRow) const;
    // The value of the item attribute named by the parameter's value; empty
    // for an empty name or an attribute the item does not have.
    QString AttributeOf(IPlaylistItem& iItem, const QString& iParameterName) const;

private:
    TDBReportType fType;
    TDateTime fPeriod;
    QHash<QString, QString> fParameters;
    QStringList fParameterNames;
    QHash<QString, TRef<IPlaylistItem>> fItems;
};

class TBaseDBReportExporter : public TBaseFileStorage, public virtual IDBReportExporter
{
    KV_CLASS(TBaseDBReportExporter, TBaseFileStorage)

public:
    explicit TBaseDBReportExporter(IInstanceData* iInstance);

    TDBReportTypes GetReportTypes() const override;
    TRef<IStrings> GetExportParameters() const override;
    void SaveReport(IDBAccess* iAccess, const QString& iFilename, TDBReportType iReportType, TDateTime iPeriod,
                    IStrings* iExportParameters, IPersistentArray* iData, IPlaylist* iItems,
                    IProgressIndicator* iProgress) override;

protected:
    ~TBaseDBReportExporter() override;

    // Lines before the first row (none by default).
    virtual void AddHeader(const TDBReportInput& iInput, QStringList& ioLines) const;
    virtual void AddRow(const TDBReportInput& iInput, const IPersistentObject& iRow, QStringList& ioLines) const = 0;

private:
    const TBaseDBReportExporterClassConfig* ReportClassConfig() const;
};

// Row members; a member the row lacks reads as empty or 0.
QString RowText(const IPersistentObject& iRow, const QString& iName);
double RowNumber(const IPersistentObject& iRow, const QString& iName);
qint64 RowInteger(const IPersistentObject& iRow, const QString& iName);
// "Time" as an ISO date-time; 0 when it does not read as one.
TDateTime RowTime(const IPersistentObject& iRow);

// Text padded with blanks to iWidth characters, never cut.
QString PadRight(const QString& iText, int iWidth);
// Fields joined with iDelimiter; a field holding the delimiter, the quote
// or a character at or below the blank is quoted, inner quotes doubled.
QString JoinDelimited(const QStringList& iFields, QChar iDelimiter, QChar iQuote);
// Every field quoted, inner quotes doubled.
QString JoinQuoted(const QStringList& iFields, QChar iDelimiter, QChar iQuote);
// Seconds as a duration text (DurationTools), rounding as asked.
QString ReportDuration(const QString& iFormat, bool iRound, double iSeconds);
// A date-time in a format of DateTimeFormat.h, with the user's locale.
QString ReportDateTime(const QString& iFormat, TDateTime iValue);

// The bytes of iText in the code page named iCodePage ("Windows-1252" or any
// name iconv knows); characters it lacks become "?". An unknown code page
// raises EConvertError.
QByteArray EncodeReportText(const QString& iText, const QString& iCodePage);
