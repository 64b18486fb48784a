/*
 * Runs a combo box placed over one cell of a view. PrepareEdit builds it hidden, with the choices
 * and the cell's text; BeginEdit shows it, and EndEdit or CancelEdit hides it again, only EndEdit
 * writing to the model. The box is a child of the view's viewport and can die before the link, so
 * the later steps test the QPointer first and answer false without it.
 */
#include "DB/GUI/Forms/ComboBoxEditLink.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

TComboBoxEditLink::TComboBoxEditLink(const IStrings* iStrings)
    : fStrings(iStrings ? iStrings->Clone() : TRef<IStrings>(MakeRef<TStringsAdapter>()))
{
}

TComboBoxEditLink::~TComboBoxEditLink() { DropComboBox(); }

// Out of the filter first: a widget being destroyed is no combo box any
// more, and the filter must not look at it as one.
void TComboBoxEditLink::DropComboBox()
{
    if (QComboBox* box = fComboBox.data()) {
        box->removeEventFilter(this);
        fComboBox.clear();
        delete box;
    }
}

QModelIndex TComboBoxEditLink::CellIndex() const
{
    // iNode may point at another column of the row; the sibling is the cell being edited.
    return fNode.isValid() ? fNode.sibling(fNode.row(), fColumn) : QModelIndex();
}

bool TComboBoxEditLink::PrepareEdit(QAbstractItemView* iTree, const QModelIndex& iNode, int iColumn)
{
    fTree = iTree;
    fNode = iNode;
    fColumn = iColumn;
    DropComboBox();
    fComboBox = new QComboBox(iTree->viewport());
    fComboBox->hide();
    fComboBox->setEditable(true);
    fComboBox->setMaxVisibleItems(24);
    // The open list is wider than a narrow cell.
    fComboBox->view()->setMinimumWidth(cDropDownWidth);
    fComboBox->installEventFilter(this);
    if (fStrings)
        fComboBox->addItems(fStrings->ToStringArray());
    // Filling an empty combo box selects its first entry, so that choice is undone before the
    // cell's own text goes in, which need not be among the choices.
    fComboBox->setCurrentIndex(-1);
    fComboBox->setEditText(CellIndex().data(Qt::DisplayRole).toString());
    return true;
}

void TComboBoxEditLink::SetBounds(const QRect& iRect)
{
    if (fComboBox)
        fComboBox->setGeometry(iRect);
}

bool TComboBoxEditLink::BeginEdit()
{
    if (!fComboBox)
        return false;
    fEditing = true;
    fComboBox->show();
    fComboBox->setFocus();
    return true;
}

bool TComboBoxEditLink::EndEdit()
{
    if (!fComboBox)
        return false;
    fEditing = false;
    fComboBox->hide();
    const QModelIndex cell = CellIndex();
    // The persistent index turns invalid when its row is removed during the edit; the text is then
    // dropped, and the answer is still true.
    if (cell.isValid() && fTree && fTree->model())
        fTree->model()->setData(cell, fComboBox->currentText(), Qt::EditRole);
    return true;
}

bool TComboBoxEditLink::CancelEdit()
{
    if (!fComboBox)
        return false;
    fEditing = false;
    fComboBox->hide();
    return true;
}

bool TComboBoxEditLink::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // The event's type first: the combo box may be in its destructor.
    if (iEvent->type() == QEvent::KeyPress && fEditing && iWatched == fComboBox) {
        const int key = static_cast<QKeyEvent*>(iEvent)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EndEdit();
            // The key is consumed here, so it does not go on to the combo box or, say, trigger a
            // dialog's default button.
            return true;
        }
        if (key == Qt::Key_Escape) {
            CancelEdit();
            return true;
        }
    }
    return QObject::eventFilter(iWatched, iEvent);
}

bool TComboListBoxEditLink::PrepareEdit(QAbstractItemView* iTree, const QModelIndex& iNode, int iColumn)
{
    TComboBoxEditLink::PrepareEdit(iTree, iNode, iColumn);
    const QString text = CellIndex().data(Qt::DisplayRole).toString();
    fComboBox->setEditable(false);
    // The match is exact and case-sensitive; without one findText gives -1, which leaves nothing
    // selected.
    fComboBox->setCurrentIndex(fComboBox->findText(text));
    return true;
}
