/*
 * Builds a tool window out of nested box layouts and sorts incoming forms into them by placement.
 * The outer box stacks top, middle row and bottom, and the middle row holds left, fill and right.
 * Adding a form also updates a running height, from which callers can size the window.
 */
#include "GUI/MainWindow/MainToolsForm.h"

#include "GUI/Windows/BaseToolWindowForm.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>

KV_DEFINE_CLASS(TMainToolsForm, [](TClassInfoBuilder<TMainToolsForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("MainTools")));
})

namespace {

// The box has no parent yet; the layout it is added to takes ownership.
QBoxLayout* MakeBox(QBoxLayout::Direction iDirection)
{
    auto* box = new QBoxLayout(iDirection);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

} // namespace

TMainToolsForm::TMainToolsForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setObjectName(QStringLiteral("MainToolsForm"));
    setWindowTitle(QCoreApplication::translate("TMainToolsForm", "Tools"));
    setWindowFlags(Qt::Tool);
    QBoxLayout* outer = MakeBox(QBoxLayout::TopToBottom);
    setLayout(outer);
    fTop = MakeBox(QBoxLayout::TopToBottom);
    QBoxLayout* middle = MakeBox(QBoxLayout::LeftToRight);
    fLeft = MakeBox(QBoxLayout::LeftToRight);
    fFill = MakeBox(QBoxLayout::TopToBottom);
    fRight = MakeBox(QBoxLayout::LeftToRight);
    fBottom = MakeBox(QBoxLayout::TopToBottom);
    middle->addLayout(fLeft);
    // The stretch of 1 here and on the middle row gives spare space to the fill area, while the
    // edge boxes stay as small as their forms.
    middle->addLayout(fFill, 1);
    middle->addLayout(fRight);
    outer->addLayout(fTop);
    outer->addLayout(middle, 1);
    outer->addLayout(fBottom);
    // No item is in yet, so this is 300 wide and 4 high.
    resize(cDefaultWidth, ItemsHeight());
}

bool TMainToolsForm::IsToolsWindowPlacement(TToolWindowPlacement iPlacement)
{
    switch (iPlacement) {
    case twcToolsWindowTop:
    case twcToolsWindowBottom:
    case twcToolsWindowLeft:
    case twcToolsWindowRight:
    case twcToolsWindowFill: return true;
    default: return false;
    }
}

int TMainToolsForm::AddToolWindowForm(TBaseToolWindowForm* iForm)
{
    const TToolWindowPlacement placement = iForm->GetPlacement();
    // Tested before anything is touched, so a refused form keeps its parent and size.
    if (!IsToolsWindowPlacement(placement))
        return -1;
    // Asked before the form becomes a child: its own size until then.
    const int preferred = iForm->GetPreferredHeight();
    const int width = iForm->width();
    iForm->setParent(this);
    QBoxLayout* box = fFill;
    switch (placement) {
    case twcToolsWindowTop:
        box = fTop;
        iForm->setFixedHeight(preferred);
        break;
    case twcToolsWindowBottom:
        box = fBottom;
        iForm->setFixedHeight(preferred);
        break;
    case twcToolsWindowLeft:
        box = fLeft;
        iForm->setFixedWidth(width);
        break;
    case twcToolsWindowRight:
        box = fRight;
        iForm->setFixedWidth(width);
        break;
    default: break;
    }
    // Each form gets a box of its own, because margins belong to a layout and the shared box has
    // none.
    QBoxLayout* cell = MakeBox(box->direction());
    cell->setContentsMargins(cItemMargin, cItemMargin, cItemMargin, cItemMargin);
    cell->addWidget(iForm);
    box->addLayout(cell, placement == twcToolsWindowFill ? 1 : 0);
    const int height = ItemHeight(preferred);
    ++fItemCount;
    // Each placement adds to the sum. One form with a preferred height of 100 takes 106, and
    // ItemsHeight then gives 110.
    fItemsHeight += height;
    return height;
}

void TMainToolsForm::closeEvent(QCloseEvent* iEvent)
{
    // Ignoring the event stops Qt from closing the window; hiding it keeps the forms inside and
    // their layout for the next show.
    iEvent->ignore();
    hide();
}
