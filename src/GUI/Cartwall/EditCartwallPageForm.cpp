/*
 * Builds a dialog with two lists and splits a page's carts between them: those in the stored NEXT
 * sequence on the left, the rest on the right. A drop on either list ends in DropOnSequence or
 * DropOnAvailable, which move the entry between the widgets and leave the page alone. Apply is
 * what writes to the page, turning the left list back into IDs through the index each entry
 * carries. That index points into the cart map filled once in the constructor, so the map must not
 * be reordered while the dialog lives.
 */
#include "GUI/Cartwall/EditCartwallPageForm.h"

#include "Cartwall/CartwallPageControlIntf.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TEditCartwallPageForm, [](TClassInfoBuilder<TEditCartwallPageForm>&) {})

namespace {

constexpr int cMapIndexRole = Qt::UserRole + 1;

} // namespace

// A list that takes drops of entries only from the lists its form allows.
class TEditCartwallPageForm::TList final : public QListWidget
{
public:
    TList(TEditCartwallPageForm& iForm, QWidget* iParent)
        : QListWidget(iParent)
        , fForm(iForm)
    {
        setDragEnabled(true);
        setAcceptDrops(true);
        setDropIndicatorShown(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::MoveAction);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    // The available list takes entries from the sequence alone, so it cannot be reordered; the
    // sequence list takes them from both, its own being a reorder. Comparing with this form's two
    // lists also refuses drags from another open dialog, whose indexes belong to a different map.
    bool Accepts(QObject* iSource) const
    {
        if (this == fForm.fAvailable)
            return iSource == fForm.fSequence;
        return iSource == fForm.fSequence || iSource == fForm.fAvailable;
    }
    void dragEnterEvent(QDragEnterEvent* iEvent) override
    {
        if (Accepts(iEvent->source()))
            iEvent->acceptProposedAction();
        else
            iEvent->ignore();
    }
    // The check is repeated for each move, as the view's own handler would go by the kind of data
    // dragged and not by the list it comes from.
    void dragMoveEvent(QDragMoveEvent* iEvent) override
    {
        if (Accepts(iEvent->source()))
            iEvent->acceptProposedAction();
        else
            iEvent->ignore();
    }
    void dropEvent(QDropEvent* iEvent) override
    {
        // The source is null for a drag from another application, and the cast then gives null
        // too. With single selection the source's current row is taken as the dragged entry.
        auto* source = qobject_cast<QListWidget*>(iEvent->source());
        if (!source || !Accepts(source) || source->currentRow() < 0) {
            iEvent->ignore();
            return;
        }
        const int sourceRow = source->currentRow();
        // No entry lies under the mouse in the empty space below the last one; -1 then stands for
        // "append".
        QListWidgetItem* under = itemAt(iEvent->position().toPoint());
        const int row = under ? this->row(under) : -1;
        // The form moves the entry itself; the view must not remove it again.
        iEvent->setDropAction(Qt::CopyAction);
        // Not acceptProposedAction, which would set the action back to the proposed move and undo
        // the line above.
        iEvent->accept();
        if (this == fForm.fAvailable)
            fForm.DropOnAvailable(sourceRow);
        else
            fForm.DropOnSequence(source, sourceRow, row);
    }

private:
    TEditCartwallPageForm& fForm;
};

TEditCartwallPageForm::TEditCartwallPageForm(QWidget* iOwner, TRef<ICartwallPageControl> iPage, IInterface* iContext,
                                             IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fPage(std::move(iPage))
{
    setWindowTitle(tr("Cartwall Page Properties"));
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    layout->addWidget(pages);
    auto* sequencePage = new QWidget(pages);
    pages->addTab(sequencePage, tr("Sequence"));
    auto* columns = new QHBoxLayout(sequencePage);
    auto* sequenceGroup = new QGroupBox(tr("Item sequence for NEXT function"), sequencePage);
    auto* availableGroup = new QGroupBox(tr("Available items"), sequencePage);
    columns->addWidget(sequenceGroup);
    columns->addWidget(availableGroup);
    fSequence = new TList(*this, sequenceGroup);
    fSequence->setObjectName(QStringLiteral("lbSequence"));
    (new QVBoxLayout(sequenceGroup))->addWidget(fSequence);
    fAvailable = new TList(*this, availableGroup);
    fAvailable->setObjectName(QStringLiteral("lbAvailableItems"));
    (new QVBoxLayout(availableGroup))->addWidget(fAvailable);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    fOK = new QPushButton(tr("OK"), this);
    fOK->setDefault(true);
    fCancel = new QPushButton(tr("Cancel"), this);
    fApply = new QPushButton(tr("Apply"), this);
    buttons->addWidget(fOK);
    buttons->addWidget(fCancel);
    buttons->addWidget(fApply);
    layout->addLayout(buttons);
    connect(fOK, &QPushButton::clicked, this, [this] {
        Apply();
        accept();
    });
    connect(fCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(fApply, &QPushButton::clicked, this, [this] { Apply(); });

    // The scope lasts to the end of the constructor, so the carts and the sequence are read under
    // the same lock and fit together.
    const TRef<IUpdateObject> lockable = Query<IUpdateObject>(fPage.Get());
    const TOptionalReadScope<IUpdateObject> read(lockable.Get());
    const TRef<IActiveCartwallItemList> items = fPage->GetItems();
    for (int i = 0; i < items->GetCount(); ++i) {
        const TRef<ICartwallItem> item = items->GetItem(i);
        fCartwallItems.append({item->GetID(), item->GetCaption()});
    }
    // Each stored ID claims the first cart with that ID not yet claimed, so a repeated ID adds no
    // second entry for the same cart. With carts A, B, C and the stored sequence C, X, A, C the
    // left list becomes C, A and the right one B.
    QList<bool> inSequence(fCartwallItems.size(), false);
    const TRef<IStrings> sequence = fPage->GetSequence();
    for (int i = 0; sequence && i < sequence->GetCount(); ++i) {
        const QString id = sequence->GetItem(i);
        for (int m = 0; m < fCartwallItems.size(); ++m)
            if (fCartwallItems[m].first == id && !inSequence[m]) {
                inSequence[m] = true;
                fSequence->addItem(MakeEntry(m));
                break;
            }
    }
    for (int m = 0; m < fCartwallItems.size(); ++m)
        if (!inSequence[m])
            fAvailable->addItem(MakeEntry(m));
}

TEditCartwallPageForm::~TEditCartwallPageForm() = default;

QListWidgetItem* TEditCartwallPageForm::MakeEntry(int iMapIndex) const
{
    // The entry is made without a list and belongs to the caller until addItem or insertItem hands
    // it to one.
    auto* entry = new QListWidgetItem(fCartwallItems.at(iMapIndex).second);
    entry->setData(cMapIndexRole, iMapIndex);
    return entry;
}

void TEditCartwallPageForm::DropOnAvailable(int iSourceRow)
{
    // takeItem gives up the list's ownership and returns null for a row out of range. The entry
    // goes to the end of the available list, not back to its place in page order.
    QListWidgetItem* entry = fSequence->takeItem(iSourceRow);
    if (!entry)
        return;
    fAvailable->addItem(entry);
    fAvailable->setCurrentItem(entry);
}

void TEditCartwallPageForm::DropOnSequence(QListWidget* iSource, int iSourceRow, int iRow)
{
    // An entry of any other list would carry no index into this form's cart map.
    if (iSource != fSequence && iSource != fAvailable)
        return;
    if (iSource == fSequence && iSourceRow == iRow)
        return;
    QListWidgetItem* entry = iSource->takeItem(iSourceRow);
    if (!entry)
        return;
    // The count is read after the entry was taken, so -1 puts it last even when it came from this
    // same list.
    int row = iRow < 0 ? fSequence->count() : iRow;
    // Taking an entry from above the target moved the target up by one.
    if (iSource == fSequence && iRow > iSourceRow)
        row = iRow;
    // An entry moved down lands behind its target, one moved up lands before it. In A, B, C, D
    // dragging B (1) onto D (3) leaves A, C, D and inserts at 3, giving A, C, D, B; dragging D (3)
    // onto B (1) gives A, D, B, C. The limit keeps a row past the end from going beyond an append.
    fSequence->insertItem(std::min(row, fSequence->count()), entry);
    fSequence->setCurrentItem(entry);
}

// Works only for entries made by MakeEntry: one without the index role would read as 0 and yield
// the first cart's ID.
QStringList TEditCartwallPageForm::SequenceIDs() const
{
    QStringList ids;
    for (int i = 0; i < fSequence->count(); ++i)
        ids.append(fCartwallItems.at(fSequence->item(i)->data(cMapIndexRole).toInt()).first);
    return ids;
}

// Hands the page a new string list built from the sequence list as it stands. Stored IDs without a
// cart leave the page at this point, even if nothing was dragged.
void TEditCartwallPageForm::Apply()
{
    const TRef<TStringsAdapter> sequence = MakeRef<TStringsAdapter>();
    for (const QString& id : SequenceIDs())
        sequence->Add(id);
    fPage->SetSequence(sequence.Get());
}
