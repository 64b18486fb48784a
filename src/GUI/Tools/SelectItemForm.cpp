#include "GUI/Tools/SelectItemForm.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectItemForm::TSelectItemForm(QWidget* iParent)
    : QDialog(iParent)
    , fItems(new QListWidget(this))
{
    setWindowTitle(tr("Select Item"));
    fItems->setObjectName(QStringLiteral("lbItems"));
    fItems->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fItems, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fItems);
    layout->addWidget(buttons);
}

bool SelectSingleItem(const QString& iCaption, const QStringList& iStrings, int& oIndex, int iInitialIndex,
                      QWidget* iParent, const std::function<int(TSelectItemForm&)>& iShow)
{
    TSelectItemForm form(iParent);
    if (!iCaption.isEmpty())
        form.setWindowTitle(iCaption);
    form.Items()->addItems(iStrings);
    if (iInitialIndex >= 0 && iInitialIndex < iStrings.size())
        form.Items()->setCurrentRow(iInitialIndex);
    const int result = iShow ? iShow(form) : form.exec();
    const int index = form.Items()->currentRow();
    if (result != QDialog::Accepted || index < 0)
        return false;
    oIndex = index;
    return true;
}
