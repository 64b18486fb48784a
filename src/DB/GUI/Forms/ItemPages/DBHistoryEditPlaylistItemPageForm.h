#pragma once

// TDBHistoryEditPlaylistItemPageForm ("History"): the logged plays of a
// library item on the current station in the item properties dialog,
// sortable by each column (newest first at the start), and a plain-text
// play report of a chosen period, opened with the desktop's viewer.
//
// The report goes to "logexport.txt" in a folder of this process's own
// below the temporary folder (made private to the user), never at a fixed
// name where another user could have placed a file first; it is written
// through the atomic save, in UTF-8.
//
// GUI thread only.

#include "Foundation/DateTimeTools.h"
#include "GUI/ItemEditing/BaseEditPlaylistItemPageForm.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QPushButton;
class QTreeWidget;

struct TDBPlayHistoryEntry
{
    TDateTime Time;
    double Duration = 0; // seconds; 0 or less: not known
    QString Studio;
    qint64 ListenersStart = 0;
    qint64 ListenersStop = 0;
};

// The report's lines for the entries in their order; with iAll every entry,
// else those whose day lies from iFirstDay to iLastDay.
QStringList DBPlayHistoryReport(const QString& iID, const QString& iArtist, const QString& iTitle,
                                const QList<TDBPlayHistoryEntry>& iEntries, bool iAll, const QDate& iFirstDay,
                                const QDate& iLastDay);

class TDBHistoryEditPlaylistItemPageForm : public TBaseEditPlaylistItemPageForm
{
    KV_CLASS(TDBHistoryEditPlaylistItemPageForm, TBaseEditPlaylistItemPageForm)

public:
    enum TColumn { colDateTime, colDuration, colStudio, colListenersStart, colListenersStop };

    TDBHistoryEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TDBHistoryEditPlaylistItemPageForm() override;

    bool SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const override;

    // A click on a column's title: another column sorts ascending by it,
    // the current one reverses.
    void SortByColumn(int iColumn);
    // "Export...": the period, then the report written and opened.
    void Export();

    QTreeWidget* HistoryList() const { return fHistoryList; }
    const QList<TDBPlayHistoryEntry>& History() const { return fHistory; }
    // Where the last report was written.
    QString LastReportFile() const { return fLastReportFile; }

    struct THooks
    {
        // The period: false for Cancel.
        std::function<bool(bool& oAll, QDate& oFirstDay, QDate& oLastDay)> AskPeriod;
        // Opens the written report (default: the desktop's viewer).
        std::function<void(const QString& iFile)> OpenReport;
    };
    THooks Hooks;

protected:
    void DoLoadItem() override;
    void DoReleaseItem() override;

private:
    void FillList();

    QTreeWidget* fHistoryList = nullptr;
    QPushButton* fExportButton = nullptr;
    QString fDatabaseID;
    QList<TDBPlayHistoryEntry> fHistory;
    int fSortColumn = colDateTime;
    Qt::SortOrder fSortOrder = Qt::DescendingOrder;
    QString fLastReportFile;
};
