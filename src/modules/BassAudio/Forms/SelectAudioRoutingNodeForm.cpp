/*
 * Builds a dialog around a routing tree and lets it close with Select only while the tree reports
 * a focused node ID. The tree's current item is the single source of the choice: GetSelectedNodeID
 * asks the tree each time, and UpdateButtons follows its changes.
 */
#include "modules/BassAudio/Forms/SelectAudioRoutingNodeForm.h"

#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/Forms/AudioRoutingTreeView.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

KV_DEFINE_CLASS(TSelectAudioRoutingNodeForm, [](TClassInfoBuilder<TSelectAudioRoutingNodeForm>&) {})

TSelectAudioRoutingNodeForm::TSelectAudioRoutingNodeForm(QWidget* iOwner, const QString& iSelectedNodeID,
                                                         IAudioRouting* iRouting, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Select Audio Routing Node"));
    auto* layout = new QVBoxLayout(this);
    fTree = new TAudioRoutingTreeView(this, TRef<IAudioRouting>(iRouting));
    fTree->SetReadOnly(true);
    layout->addWidget(fTree);
    auto* buttons = new QDialogButtonBox(this);
    fSelectButton = buttons->addButton(Translated("Select"), QDialogButtonBox::AcceptRole);
    fSelectButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    // The ID is checked again here, so accepting never depends on the button's enabled state
    // alone.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!GetSelectedNodeID().isEmpty())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fTree, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
    fTree->SetOnDoubleClick([this](QTreeWidgetItem* iItem) {
        // The result is read from the focused node, so a double click on an item that is not the
        // current one must not close the dialog.
        if (TAudioRoutingTreeView::IsRoutingNodeItem(iItem) && iItem == fTree->currentItem())
            accept();
    });
    resize(520, 420);
    if (!iSelectedNodeID.isEmpty())
        fTree->FocusRoutingNode(iSelectedNodeID);
    // Needed even after the connection above: when no node gets the focus, no change signal comes
    // to set the button's first state.
    UpdateButtons();
}

TSelectAudioRoutingNodeForm::~TSelectAudioRoutingNodeForm()
{
    // The tree goes with the window's children, after this form's members.
    fTree->blockSignals(true);
}

QString TSelectAudioRoutingNodeForm::GetSelectedNodeID() const
{
    return fTree->GetFocusedRoutingNodeID();
}

void TSelectAudioRoutingNodeForm::UpdateButtons()
{
    fSelectButton->setEnabled(!GetSelectedNodeID().isEmpty());
}
