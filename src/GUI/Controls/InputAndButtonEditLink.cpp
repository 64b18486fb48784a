/*
 * Supplies the cell editor and carries text between it and the model. The view calls createEditor,
 * which leaves the making to the factory; setEditorData then fills the edit from the cell's edit
 * role, and setModelData writes the edit's text back.
 */
#include "GUI/Controls/InputAndButtonEditLink.h"

#include <QHBoxLayout>

TInputAndButtonEditLink::TInputAndButtonEditLink(QWidget* iParent, const QString& iText)
    : QWidget(iParent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fEdit = new QLineEdit(iText, this);
    fEdit->setFrame(false);
    fButton = new QToolButton(this);
    fButton->setText(QStringLiteral("..."));
    fButton->setFixedWidth(cButtonWidth);
    layout->addWidget(fEdit, 1);
    layout->addWidget(fButton);
    // The view gives focus to the editor widget itself; the proxy passes it on, so typing reaches
    // the edit at once.
    setFocusProxy(fEdit);
    // The lambda calls the virtual method at click time, so a descendant's override runs.
    connect(fButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
}

TInputAndButtonEditDelegate::TInputAndButtonEditDelegate(TFactory iFactory, QObject* iParent)
    : QStyledItemDelegate(iParent)
    , fFactory(std::move(iFactory))
{
}

QWidget* TInputAndButtonEditDelegate::createEditor(QWidget* iParent, const QStyleOptionViewItem&,
                                                   const QModelIndex& iIndex) const
{
    return fFactory(iParent, iIndex);
}

void TInputAndButtonEditDelegate::setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const
{
    if (auto* link = dynamic_cast<TInputAndButtonEditLink*>(iEditor))
        link->Edit()->setText(iIndex.data(Qt::EditRole).toString());
}

void TInputAndButtonEditDelegate::setModelData(QWidget* iEditor, QAbstractItemModel* iModel,
                                               const QModelIndex& iIndex) const
{
    if (auto* link = dynamic_cast<TInputAndButtonEditLink*>(iEditor))
        iModel->setData(iIndex, link->Text());
}

void TInputAndButtonEditDelegate::updateEditorGeometry(QWidget* iEditor, const QStyleOptionViewItem& iOption,
                                                       const QModelIndex&) const
{
    QRect rect = iOption.rect;
    // A row 17 pixels high gets a 21-pixel editor reaching over the row below; a 30-pixel row
    // keeps 30.
    rect.setHeight(std::max(rect.height(), TInputAndButtonEditLink::cHeight));
    iEditor->setGeometry(rect);
}
