#pragma once

// TDBReportsForm: the "Reports" page of the database window. It evaluates
// the play log ("/playlistlog") over a period: every play, or statistics per
// item, artist or item type, optionally for one item, an artist and an item
// type, shown in a sortable grid (TDBReportTreeView) and saved through any
// report exporter that takes the report type. The exporter last chosen per
// report type is kept in the preferences "DBMain <database ID>"
// ("ReportFormat<type key>"), its parameters per station in the station
// value "ReportExportParameters_<class ID>".

#include "DB/DBReportsTypes.h"
#include "DB/GUI/DBReportPeriods.h"
#include "DB/GUI/Forms/BaseDBAccessForm.h"
#include "DB/GUI/Forms/TreeViews/DBTreeView.h"
#include "Foundation/DateTimeTools.h"

#include <QDate>
#include <QStringList>

#include <functional>

class IDBReportExporterClass;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

class TDBReportTreeView : public TDBQueryTreeView
{
public:
    enum TColumn
    {
        colTime,
        colID,
        colTitle,
        colArtist,
        colType,
        colItemDuration,
        colCount,
        colItemCount,
        colDuration,
        colPercent,
        colStudio,
        colListenersStart,
        colListenersStop,
        colCount_
    };

    TDBReportTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess, const QString& iStation);

    // The period in days the "%" column divides by; 0 leaves it empty.
    double Period() const { return fPeriod; }
    void SetPeriod(double iDays) { fPeriod = iDays; }
    // Shows the report type's columns and sorts by its column.
    void SetHeaderForReportType(TDBReportType iType);

    QString CellText(IPersistentObject* iObject, int iColumn) const override;
    int CompareRows(IPersistentObject* iA, IPersistentObject* iB, int iColumn) const override;
    bool ComparesAsText(int iColumn) const override;

private:
    double fPeriod = 0;
};

// The first and last day of a ready-made period around iToday; false for
// "Overall", which has no limits. iFirstDayOfWeek is ISO (1 Monday .. 7 Sunday).
bool PredefinedPeriodDays(TPredefinedPeriod iPeriod, QDate iToday, int iFirstDayOfWeek, QDate& oFirst, QDate& oLast);

class TDBReportsForm : public TBaseDBAccessForm
{
    KV_CLASS(TDBReportsForm, TBaseDBAccessForm)

public:
    TDBReportsForm(QWidget* iOwner, const QString& iStation, IDBAccess* iDBAccess, IInterface* iContext,
                   IInstanceData* iInstance);
    ~TDBReportsForm() override;

    // What the window asks, replaceable by tests.
    struct TSaveChoice
    {
        int Filter = -1; // index into the offered filters; -1 for Cancel
        QString FileName;
    };
    struct THooks
    {
        std::function<void(const QString& iMessage)> ShowMessage;
        // The offered filters ("name=pattern") with the preselected one.
        std::function<TSaveChoice(const QStringList& iFilters, int iSelected)> ChooseFile;
        // The exporter's parameters (name=value) under its description; false for Cancel.
        std::function<bool(const QString& iCaption, IStrings* ioParameters)> EditParameters;
        // Today's date (the period presets count from it).
        std::function<QDate()> Today;
    };
    THooks Hooks;

    void SetParameters(TDBReportType iType, TDateTime iFirstDay, TDateTime iLastDay, const QString& iItemID,
                       const QString& iArtist, int iItemTypeIndex);
    QString CurrentStation() const { return fCurrentStation; }
    void SetCurrentStation(const QString& iStation);
    void SetPeriod(TPredefinedPeriod iPeriod);
    // The request's name=value list for the controls as they are.
    TRef<IStrings> RequestParameters() const;
    void GenerateReport();
    void SaveAs();
    TDBReportType LastReportType() const { return fLastReportType; }

    TDBReportTreeView* TreeView() const { return fTreeView; }
    QComboBox* ReportTypeCombo() const { return cbReportType; }
    QComboBox* PeriodCombo() const { return cbPeriod; }
    QComboBox* ItemTypeCombo() const { return cbItemType; }
    QLineEdit* ArtistEdit() const { return edArtist; }
    QCheckBox* FirstDayCheck() const { return chkFirstDay; }
    QCheckBox* LastDayCheck() const { return chkLastDay; }
    QDateEdit* FirstDayEdit() const { return dtpFirstDay; }
    QDateEdit* LastDayEdit() const { return dtpLastDay; }

private:
    QString PreferenceKey(TDBReportType iType) const;
    QString ReadPreference(const QString& iKey) const;
    void WritePreference(const QString& iKey, const QString& iValue) const;
    void Show(const QString& iMessage);
    void Guarded(const std::function<void()>& iAction);

    QString fItemID;
    TDBReportTreeView* fTreeView;
    TDBReportType fLastReportType = rtLog;
    QString fCurrentStation;
    QList<TRef<IDBReportExporterClass>> fExporterClasses;

    QComboBox* cbReportType;
    QComboBox* cbPeriod;
    QCheckBox* chkFirstDay;
    QDateEdit* dtpFirstDay;
    QCheckBox* chkLastDay;
    QDateEdit* dtpLastDay;
    QLineEdit* edItem;
    QComboBox* cbItemType;
    QLineEdit* edArtist;
    QPushButton* btnGenerate;
    QPushButton* btnSaveAs;
};
