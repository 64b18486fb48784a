/*
 * Lets the user pick one line from a list, with SelectSingleItem filling the form, running it and
 * reading the current row back. Placement passes from one form to the next through a
 * function-local static: the destructor writes it and the first show of a later form reads it.
 */
#include "GUI/Tools/SelectItemForm.h"

#include "GUI/Tools/KestrovaGUITools.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// Where the dialog last stood, while the program runs.
std::optional<TFormPlacement>& LastPlacement()
{
    static std::optional<TFormPlacement> placement;
    return placement;
}

} // namespace

TSelectItemForm::TSelectItemForm(QWidget* iParent)
    : QDialog(iParent)
    , fItems(new QListWidget(this))
{
    setWindowTitle(tr("Select Item"));
    fItems->setObjectName(QStringLiteral("lbItems"));
    fItems->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOkButton = buttons->button(QDialogButtonBox::Ok);
    fOkButton->setDefault(true);
    // currentRowChanged reports only changes, so the button has to start disabled to match a list
    // without a current row; setCurrentRow in SelectSingleItem then enables it.
    fOkButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK only while a line is chosen.
    connect(fItems, &QListWidget::currentRowChanged, this, [this](int iRow) { fOkButton->setEnabled(iRow >= 0); });
    connect(fItems, &QListWidget::itemDoubleClicked, this, [this] {
        if (fItems->currentRow() >= 0)
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fItems);
    layout->addWidget(buttons);
}

TSelectItemForm::~TSelectItemForm()
{
    // A form that was never shown, as when iShow answers without showing it, leaves the remembered
    // placement alone.
    if (fPlaced)
        LastPlacement() = GetFormPlacement(*this);
}

void TSelectItemForm::showEvent(QShowEvent* iEvent)
{
    if (const std::optional<TFormPlacement>& placement = LastPlacement(); placement && !fPlaced)
        SetFormPlacement(*this, *placement);
    // Set even without a stored placement, so that showing the same form again keeps the place the
    // user gave it.
    fPlaced = true;
    QDialog::showEvent(iEvent);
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
    // An accepted result with no current row counts as a cancel; oIndex is then left as it was.
    const int index = form.Items()->currentRow();
    if (result != QDialog::Accepted || index < 0)
        return false;
    oIndex = index;
    return true;
}
