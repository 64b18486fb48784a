/*
 * Requests a JSON array, keeps one object per row in a table model and lets the view decide what
 * cells say and how rows compare. Reload sends the request, Merge fits the reply into the rows,
 * and SortRows then puts them in order; the model calls the view's virtual methods for texts,
 * styles, comparison and preparation. Rows change only inside the model, between the notices Qt
 * needs to carry selection and focus along. The sort column lives in the view, which therefore has
 * to start each sort.
 */
#include "DB/GUI/Forms/TreeViews/DBTreeView.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "GUI/Windows/FormContext.h"

#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSet>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

const QString cLoading = QStringLiteral("Loading...");

} // namespace

// TDBTreeView

TDBTreeView::TDBTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDatabase, const QString& iStation)
    : QTreeView(iOwner)
    , fInstance(iInstance)
    , fDBAccess(iDatabase)
    , fStation(iStation)
    , fContext(MakeRef<TFormContext>())
{
    fContext->SetValue(QStringLiteral("DBAccess"), TRef<IInterface>(iDatabase));
    if (iInstance && iInstance->GetMessageDispatcher())
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            iInstance, QStringLiteral("TDBTreeView"), false, false,
            [this](const TMessageRec& iMessage) { DoProcessMessage(iMessage); },
            [this](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
                DoProcessMessageEx(iMessage, iRemaining, iIsLast);
            });
    // A right click selects the row under the mouse before any menu opens.
    setContextMenuPolicy(Qt::DefaultContextMenu);
}

TDBTreeView::~TDBTreeView()
{
    // The queue's callbacks hold a bare this, so it goes before the members they might use.
    fMessageQueue.reset();
}

IInterface* TDBTreeView::Context() const
{
    return fContext.Get();
}

void TDBTreeView::DoProcessMessage(const TMessageRec&) {}

void TDBTreeView::DoProcessMessageEx(const TMessageRec&, int, bool) {}

// TDBQueryRowModel

struct TDBQueryRowModel::TRow
{
    // Can be null when an appended item is no object, so code that reads it has to check.
    TRef<IPersistentObject> Object;
};

// The view is the model's parent and thereby deletes it; setModel alone takes no ownership.
TDBQueryRowModel::TDBQueryRowModel(TDBQueryTreeView& iView)
    : QAbstractTableModel(&iView)
    , fView(iView)
{
}

TDBQueryRowModel::~TDBQueryRowModel() = default;

int TDBQueryRowModel::rowCount(const QModelIndex& iParent) const
{
    return iParent.isValid() ? 0 : int(fRows.size());
}

int TDBQueryRowModel::columnCount(const QModelIndex& iParent) const
{
    return iParent.isValid() ? 0 : int(fCaptions.size());
}

QVariant TDBQueryRowModel::data(const QModelIndex& iIndex, int iRole) const
{
    if (!iIndex.isValid() || iIndex.row() >= int(fRows.size()))
        return {};
    if (iRole == Qt::DisplayRole)
        return fView.CellText(fRows[size_t(iIndex.row())]->Object.Get(), iIndex.column());
    // Roles other than the text go to CellStyle, whose empty default leaves the look to Qt.
    return fView.CellStyle(fRows[size_t(iIndex.row())]->Object.Get(), iIndex.column(), iRole);
}

Qt::ItemFlags TDBQueryRowModel::flags(const QModelIndex& iIndex) const
{
    const Qt::ItemFlags flags = QAbstractTableModel::flags(iIndex);
    return iIndex.isValid() ? flags | Qt::ItemIsDragEnabled : flags;
}

QVariant TDBQueryRowModel::headerData(int iSection, Qt::Orientation iOrientation, int iRole) const
{
    if (iOrientation == Qt::Horizontal && iRole == Qt::DisplayRole && iSection >= 0 && iSection < fCaptions.size())
        return fCaptions.at(iSection);
    return QAbstractTableModel::headerData(iSection, iOrientation, iRole);
}

void TDBQueryRowModel::SetColumns(const QStringList& iCaptions)
{
    // The number of columns may change, which calls for a reset; selection and focus are lost with
    // it.
    beginResetModel();
    fCaptions = iCaptions;
    endResetModel();
}

IPersistentObject* TDBQueryRowModel::ObjectAt(int iRow) const
{
    return iRow >= 0 && iRow < int(fRows.size()) ? fRows[size_t(iRow)]->Object.Get() : nullptr;
}

void TDBQueryRowModel::Clear()
{
    // An empty model has no valid range to announce, as the last row would be -1.
    if (fRows.empty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(fRows.size()) - 1);
    fRows.clear();
    endRemoveRows();
}

// Maps the old rows by ID, walks the reply replacing or adding rows, then removes what no reply
// object claimed. With old rows A, B, C and a reply of C, D, row 2 gets the new C, D is added as
// row 3, and A and B go, which leaves C, D. An empty iIDField matches nothing, so all old rows are
// replaced.
void TDBQueryRowModel::Merge(const IPersistentArray& iReply, const QString& iIDField,
                             IProgressIndicatorProvider* iProgress)
{
    // Stale rows start as every row; the later of two rows sharing an ID
    // owns it.
    std::vector<bool> stale(fRows.size(), true);
    QHash<QString, int> rowOfID;
    // A row without an object or an ID is filed under the empty text. A reply object without the
    // member looks up the same text and so takes over that row.
    if (!iIDField.isEmpty())
        for (int row = 0; row < int(fRows.size()); ++row)
            rowOfID.insert(fRows[size_t(row)]->Object ? fRows[size_t(row)]->Object->FindString(iIDField, QString())
                                                      : QString(),
                           row);

    const int count = iReply.GetCount();
    int firstChanged = std::numeric_limits<int>::max();
    int lastChanged = -1;
    TRef<ISimpleProgressIndicatorAccess> progress;
    if (iProgress)
        if (const TRef<IProgressIndicator> indicator = iProgress->CreateProgressIndicator(cLoading, false, acNever))
            progress = indicator->StartSimpleProgress(count, rmNumber);

    for (int element_index = 0; element_index < count; ++element_index) {
        const TRef<IPersistentStorage> element = iReply.GetItem(element_index);
        const TRef<IPersistentObject> object = element ? element->AsObject() : TRef<IPersistentObject>();
        if (!object)
            continue;
        const QString id = iIDField.isEmpty() ? QString() : object->FindString(iIDField, QString());
        // Done before the object is stored, so that no cell is read from an object still to be
        // completed.
        fView.PrepareObject(object.Get());
        const auto found = iIDField.isEmpty() ? rowOfID.cend() : rowOfID.constFind(id);
        if (found != rowOfID.cend()) {
            const int row = found.value();
            fRows[size_t(row)]->Object = object;
            stale[size_t(row)] = false;
            // One notice for all kept rows below: a view looks up every
            // changed row it is told of, which for each row of a long
            // list alone costs more than the whole merge.
            firstChanged = std::min(firstChanged, row);
            lastChanged = std::max(lastChanged, row);
        } else {
            // Rows added in this pass are not entered into the ID map, so
            // duplicate IDs of one reply give several rows.
            const int row = int(fRows.size());
            beginInsertRows(QModelIndex(), row, row);
            auto added = std::make_unique<TRow>();
            added->Object = object;
            fRows.push_back(std::move(added));
            // Keeps stale as long as fRows and spares the new row from the removal below.
            stale.push_back(false);
            endInsertRows();
        }
        if (progress)
            progress->StepIt();
    }
    // Sent before the removal, while the collected row numbers still fit. If rows 2 and 7 were
    // replaced, the notice covers 2 to 7, including the rows between them.
    if (lastChanged >= 0)
        emit dataChanged(index(firstChanged, 0), index(lastChanged, std::max(0, int(fCaptions.size()) - 1)));

    // Goes from the end, so that a removal leaves the lower row numbers, and with them the entries
    // of stale, valid. Neighbours go as one run: if rows 0, 1 and 3 of four are stale, row 3 is
    // removed first, then 0 to 1 together, and the loop ends.
    for (int row = int(stale.size()) - 1; row >= 0; --row) {
        if (!stale[size_t(row)])
            continue;
        int first = row;
        while (first > 0 && stale[size_t(first - 1)])
            --first;
        beginRemoveRows(QModelIndex(), first, row);
        fRows.erase(fRows.begin() + first, fRows.begin() + row + 1);
        endRemoveRows();
        row = first;
    }
}

void TDBQueryRowModel::Append(const IPersistentArray& iObjects)
{
    const int count = iObjects.GetCount();
    // Without objects the last new row would lie before the first, a range beginInsertRows does
    // not accept.
    if (count == 0)
        return;
    const int first = int(fRows.size());
    beginInsertRows(QModelIndex(), first, first + count - 1);
    for (int index = 0; index < count; ++index) {
        auto added = std::make_unique<TRow>();
        added->Object = iObjects.GetItem(index)->AsObject();
        fRows.push_back(std::move(added));
    }
    endInsertRows();
}

void TDBQueryRowModel::RemoveRow(int iRow)
{
    if (iRow < 0 || iRow >= int(fRows.size()))
        return;
    beginRemoveRows(QModelIndex(), iRow, iRow);
    fRows.erase(fRows.begin() + iRow);
    endRemoveRows();
}

// Sorts row numbers first and moves the rows only if their order changes. Equal rows keep their
// present order, so sorting by one column and then by another leaves the first as the order among
// ties.
void TDBQueryRowModel::SortRows(int iColumn, Qt::SortOrder iOrder)
{
    if (iColumn < 0 || fRows.size() < 2)
        return;
    std::vector<int> order(fRows.size());
    std::iota(order.begin(), order.end(), 0);
    if (fView.ComparesAsText(iColumn)) {
        // Each row's text once, rather than twice per comparison.
        std::vector<QString> texts(fRows.size());
        for (size_t row = 0; row < fRows.size(); ++row)
            texts[row] = fView.CellText(fRows[row]->Object.Get(), iColumn);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int result = CompareTextNatural(texts[size_t(a)], texts[size_t(b)]);
            // Descending turns the test around instead of reversing the sorted list, which would
            // also swap equal rows.
            return iOrder == Qt::AscendingOrder ? result < 0 : result > 0;
        });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int result =
                fView.CompareRows(fRows[size_t(a)]->Object.Get(), fRows[size_t(b)]->Object.Get(), iColumn);
            return iOrder == Qt::AscendingOrder ? result < 0 : result > 0;
        });
    }
    // The numbers started as 0, 1, 2 and so on; if they still ascend, no row moves and the views
    // need no notice.
    if (std::is_sorted(order.begin(), order.end()))
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // While order names the old row for each new place, the indexes below need the opposite. With
    // order 2, 0, 1 the old row 2 becomes 0, row 0 becomes 1 and row 1 becomes 2.
    std::vector<int> newRowOf(order.size());
    for (int row = 0; row < int(order.size()); ++row)
        newRowOf[size_t(order[size_t(row)])] = row;
    std::vector<std::unique_ptr<TRow>> sorted;
    sorted.reserve(fRows.size());
    for (const int old : order)
        sorted.push_back(std::move(fRows[size_t(old)]));
    fRows = std::move(sorted);
    // Qt holds selection and focus as persistent indexes. Unless they are remapped between the two
    // layout signals, they keep their row numbers and point at other objects.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newRowOf[size_t(old.row())], old.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// TDBQueryTreeView

TDBQueryTreeView::TDBQueryTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess,
                                   const QString& iStation)
    : TDBTreeView(iOwner, iInstance, iDBAccess, iStation)
    , fModel(new TDBQueryRowModel(*this))
    , fParameters(MakeRef<TStringsAdapter>())
    , fProgressIndicatorProvider(MakeRef<TDummyProgressIndicator>())
{
    setModel(fModel);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Qt then measures one row for all of them, so no cell may need a height of its own.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    // Qt's own sorting would call the model's sort(), which TDBQueryRowModel does not override;
    // HeaderClick sorts instead.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    // QHeaderView reports only left-button clicks as section clicks.
    connect(header(), &QHeaderView::sectionClicked, this, [this](int iColumn) { HeaderClick(iColumn); });
}

TDBQueryTreeView::~TDBQueryTreeView() = default;

void TDBQueryTreeView::SetColumns(const QStringList& iCaptions)
{
    fModel->SetColumns(iCaptions);
}

void TDBQueryTreeView::SetURL(const QString& iValue)
{
    SetURLAndParameters(iValue, nullptr);
}

void TDBQueryTreeView::SetURLAndParameters(const QString& iURL, IStrings* iParameters)
{
    if (selectionModel()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    // Stored before the request: if Reload throws, the new path and parameters stay for the next
    // Reload, and OnContentChange is not called.
    fURL = iURL;
    fParameters = MakeRef<TStringsAdapter>(iParameters ? iParameters->ToStringArray() : QStringList());
    Reload(true);
    viewport()->update();
    if (OnContentChange)
        OnContentChange(this);
}

void TDBQueryTreeView::Reload(bool iFull)
{
    // An empty path means an empty list, without any request.
    if (fURL.isEmpty()) {
        fModel->Clear();
        return;
    }
    if (fIDField.isEmpty())
        fModel->Clear();

    TRef<IProgressIndicator> indicator;
    if (fProgressIndicatorProvider)
        indicator = fProgressIndicatorProvider->CreateProgressIndicator(cLoading, false, acNever);
    const TRef<IPersistentStorage> reply =
        DBAccess()->ProcessRequestForStation(QStringLiteral("GET"), fURL, GetStation(), fParameters.Get(), nullptr,
                                             indicator.Get());
    // A missing reply and one that is no array both end in the exception below, before Merge
    // touches a row.
    const TRef<IPersistentArray> rows = reply ? reply->AsArray() : TRef<IPersistentArray>();
    if (!rows)
        throw EMessage(QStringLiteral("The reply is no list"));

    // Painting waits for the whole merge, also when it fails half-way.
    setUpdatesEnabled(false);
    // The destructor runs on return and on an exception alike. It sorts before it turns painting
    // on again, so merged but unsorted rows are not painted.
    struct TEndUpdate
    {
        TDBQueryTreeView& View;
        ~TEndUpdate()
        {
            View.ApplySort();
            View.setUpdatesEnabled(true);
        }
    } endUpdate{*this};
    // With no old rows left, Merge finds no match and adds each reply object as a new row.
    if (iFull)
        fModel->Clear();
    fModel->Merge(*rows, fIDField, fProgressIndicatorProvider.Get());
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::EnsureVisible);
}

QString TDBQueryTreeView::GetDatabaseID(int iRow) const
{
    IPersistentObject* object = GetObject(iRow);
    return object ? object->FindString(fIDField, QString()) : QString();
}

IPersistentObject* TDBQueryTreeView::GetObject(int iRow) const
{
    return fModel->ObjectAt(iRow);
}

TRef<IPersistentArray> TDBQueryTreeView::GetAllObjects() const
{
    // Rows without an object are left out, so the array can be shorter than RowCount().
    const TRef<IPersistentArray> result = MakeRef<TPersistentArray>();
    for (int row = 0; row < fModel->rowCount(); ++row)
        if (IPersistentObject* object = fModel->ObjectAt(row))
            result->Add(TRef<IPersistentStorage>(object));
    return result;
}

int TDBQueryTreeView::RowCount() const
{
    return fModel->rowCount();
}

int TDBQueryTreeView::FocusedRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QList<int> TDBQueryTreeView::SelectedRows() const
{
    QList<int> rows;
    if (selectionModel())
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows << index.row();
    // The selection lists rows in no promised order. Ascending, they can be removed from the last
    // one back without shifting those still to come.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Null brings the dummy provider back, so there is a provider at all times.
void TDBQueryTreeView::SetProgressIndicatorProvider(IProgressIndicatorProvider* iProvider)
{
    fProgressIndicatorProvider = iProvider ? TRef<IProgressIndicatorProvider>(iProvider)
                                           : TRef<IProgressIndicatorProvider>(MakeRef<TDummyProgressIndicator>());
}

// A new column starts ascending, the same one flips. From no sort column, clicks on 1, 1 and 2
// give 1 ascending, 1 descending and 2 ascending.
void TDBQueryTreeView::HeaderClick(int iColumn)
{
    if (iColumn < 0)
        return;
    if (fSortColumn != iColumn) {
        fSortColumn = iColumn;
        fSortDirection = Qt::AscendingOrder;
    } else {
        fSortDirection = fSortDirection == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    header()->setSortIndicator(fSortColumn, fSortDirection);
    ApplySort();
}

// The new rows stay at the end until the next sort, for example by Resort.
void TDBQueryTreeView::AppendRows(const IPersistentArray& iObjects)
{
    for (int index = 0; index < iObjects.GetCount(); ++index)
        if (const TRef<IPersistentObject> object = iObjects.GetItem(index)->AsObject())
            PrepareObject(object.Get());
    fModel->Append(iObjects);
}

// Changes the list only and sends no request, so the row returns with the next Reload if the reply
// still has its object.
void TDBQueryTreeView::RemoveRow(int iRow)
{
    fModel->RemoveRow(iRow);
}

void TDBQueryTreeView::ApplySort()
{
    fModel->SortRows(fSortColumn, fSortDirection);
}

// The caption doubles as the member name, so a view with translated or reworded captions has to
// override this.
QString TDBQueryTreeView::CellText(IPersistentObject* iObject, int iColumn) const
{
    const QVariant caption = fModel->headerData(iColumn, Qt::Horizontal, Qt::DisplayRole);
    return iObject ? iObject->FindString(caption.toString(), QString()) : QString();
}

int TDBQueryTreeView::CompareRows(IPersistentObject* iA, IPersistentObject* iB, int iColumn) const
{
    // Goes through the virtual CellText, so a view that overrides only that one also sorts by the
    // texts it shows.
    return CompareTextNatural(CellText(iA, iColumn), CellText(iB, iColumn));
}

void TDBQueryTreeView::PrepareObject(IPersistentObject*) {}

QVariant TDBQueryTreeView::CellStyle(IPersistentObject*, int, int) const
{
    return {};
}
