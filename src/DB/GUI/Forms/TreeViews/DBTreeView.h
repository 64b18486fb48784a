#pragma once

// TDBTreeView: the base of every list and tree of the database windows that
// shows data of one library connection: the connection, the station it
// works for, the instance, a context holding the connection under
// "DBAccess" for the dialogs opened from the view, and a message queue
// delivered on the GUI thread.
//
// TDBQueryTreeView: a flat, sortable list of the objects of the JSON array
// that a GET of a path (with query parameters) returns. Reloading merges
// the reply into the rows by an ID member, so that kept rows keep their
// place in the selection and the focus; a full reload drops the old rows
// only once the reply arrived, so a failed request leaves them in place.
// Rows sort by the header's sort column in natural text order (a left click
// picks or toggles it; other buttons do nothing).
//
// GUI thread only; requests are synchronous.

#include "DB/DBAccessIntf.h"
#include "Foundation/Interface.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QTreeView>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class IInstanceData;
class IPersistentArray;
class IPersistentObject;
class IProgressIndicatorProvider;
class IStrings;
class TFormContext;
class TDBQueryTreeView;
class TVCLMessageQueue;
struct TMessageRec;

class TDBTreeView : public QTreeView
{
public:
    TDBTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation);
    ~TDBTreeView() override;

    IInstanceData* Instance() const { return fInstance; }
    IDBAccess* DBAccess() const { return fDBAccess.Get(); }
    // Holds the connection under "DBAccess".
    IInterface* Context() const;
    QString GetStation() const { return fStation; }
    void SetStation(const QString& iValue) { fStation = iValue; }

protected:
    // Null without a message dispatcher.
    TVCLMessageQueue* MessageQueue() const { return fMessageQueue.get(); }
    virtual void DoProcessMessage(const TMessageRec& iMessage);
    virtual void DoProcessMessageEx(const TMessageRec& iMessage, int iRemaining, bool iIsLast);

private:
    IInstanceData* const fInstance;
    const TRef<IDBAccess> fDBAccess;
    QString fStation;
    TRef<TFormContext> fContext;
    std::unique_ptr<TVCLMessageQueue> fMessageQueue;
};

// The rows of a query view: one reply object per row, in row order.
class TDBQueryRowModel : public QAbstractTableModel
{
public:
    explicit TDBQueryRowModel(TDBQueryTreeView& iView);
    ~TDBQueryRowModel() override;

    int rowCount(const QModelIndex& iParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& iParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& iIndex, int iRole) const override;
    // Rows may be dragged: the view decides what a drag carries.
    Qt::ItemFlags flags(const QModelIndex& iIndex) const override;
    QVariant headerData(int iSection, Qt::Orientation iOrientation, int iRole) const override;

    void SetColumns(const QStringList& iCaptions);
    IPersistentObject* ObjectAt(int iRow) const;
    void Clear();
    // Merges the reply's objects into the rows (see TDBQueryTreeView::Reload).
    void Merge(const IPersistentArray& iReply, const QString& iIDField, IProgressIndicatorProvider* iProgress);
    // Stable sort by the view's comparison; selection and focus follow their rows.
    void SortRows(int iColumn, Qt::SortOrder iOrder);
    // The objects as new rows at the end, as they are.
    void Append(const IPersistentArray& iObjects);
    void RemoveRow(int iRow);

private:
    struct TRow;

    TDBQueryTreeView& fView;
    QStringList fCaptions;
    std::vector<std::unique_ptr<TRow>> fRows;
};

class TDBQueryTreeView : public TDBTreeView
{
public:
    TDBQueryTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess, const QString& iStation);
    ~TDBQueryTreeView() override;

    QString GetURL() const { return fURL; }
    void SetURL(const QString& iValue);
    // Clears selection and focus, stores path and a copy of the parameters
    // (none when null), reloads fully and tells OnContentChange.
    void SetURLAndParameters(const QString& iURL, IStrings* iParameters);
    // GET the path again; iFull drops every old row once the reply is there,
    // otherwise rows are merged by their ID. Errors of the request pass on.
    void Reload(bool iFull);

    // The row object's ID member as text; empty when missing.
    QString GetDatabaseID(int iRow) const;
    IPersistentObject* GetObject(int iRow) const;
    // A new array of every row's object in display order.
    TRef<IPersistentArray> GetAllObjects() const;
    int RowCount() const;
    // The focused row or -1.
    int FocusedRow() const;
    QList<int> SelectedRows() const;

    QString GetIDField() const { return fIDField; }
    void SetIDField(const QString& iValue) { fIDField = iValue; }
    IStrings* Parameters() const { return fParameters.Get(); }
    void SetProgressIndicatorProvider(IProgressIndicatorProvider* iProvider);
    IProgressIndicatorProvider* ProgressIndicatorProvider() const { return fProgressIndicatorProvider.Get(); }
    std::function<void(TDBQueryTreeView*)> OnContentChange;

    // Column captions; the header shows them in order.
    void SetColumns(const QStringList& iCaptions);
    // The sort column (-1 for none) and its direction.
    int SortColumn() const { return fSortColumn; }
    Qt::SortOrder SortDirection() const { return fSortDirection; }
    // What a left click on the header does to the sort column.
    void HeaderClick(int iColumn);
    // Sorts again by the sort column and direction.
    void Resort() { ApplySort(); }
    // Rows made of the objects (each completed by PrepareObject first) at the end.
    void AppendRows(const IPersistentArray& iObjects);
    void RemoveRow(int iRow);

    // The text a row shows in a column; default the member named like the
    // column's caption.
    virtual QString CellText(IPersistentObject* iObject, int iColumn) const;
    // Order of two rows in a column; default natural order of the cell texts.
    virtual int CompareRows(IPersistentObject* iA, IPersistentObject* iB, int iColumn) const;
    // Whether CompareRows of the column is the natural order of its cell
    // texts, so a sort may take each row's text once; false here.
    virtual bool ComparesAsText(int iColumn) const { Q_UNUSED(iColumn); return false; }
    // Completes a row object before it is stored; does nothing here.
    virtual void PrepareObject(IPersistentObject* iObject);
    // A row's cell look for roles other than its text (background,
    // alignment); none here.
    virtual QVariant CellStyle(IPersistentObject* iObject, int iColumn, int iRole) const;

private:
    void ApplySort();

    TDBQueryRowModel* fModel;
    QString fURL;
    QString fIDField = QStringLiteral("ID");
    TRef<IStrings> fParameters;
    TRef<IProgressIndicatorProvider> fProgressIndicatorProvider;
    int fSortColumn = -1;
    Qt::SortOrder fSortDirection = Qt::AscendingOrder;
};
