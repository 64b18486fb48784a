/*
 * Builds a dialog page for a level meter and moves its settings between the widgets and a
 * configuration object. The constructor reads the level sources once into fSources and fills the
 * combo box from that list, so row i of the box and element i of the list describe the same
 * source. DoLoad turns a stored source ID into a row and DoSave turns the row back into an ID;
 * both let the base form handle its part first.
 */
#include "GUI/ScreenObjects/PeakmeterToolWindowConfig.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/PeakmeterToolWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

KV_DEFINE_CLASS(TPeakmeterToolWindowConfigForm, [](TClassInfoBuilder<TPeakmeterToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IPeakmeterToolWindow::InterfaceID()));
})

TPeakmeterToolWindowConfigForm::TPeakmeterToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Pages());
    auto* layout = new QVBoxLayout(page);
    auto* orientation = new QGroupBox(Translated("Orientation"), page);
    auto* orientationLayout = new QVBoxLayout(orientation);
    fHorizontal = new QRadioButton(Translated("Horizontal"), orientation);
    fVertical = new QRadioButton(Translated("Vertical"), orientation);
    // Both buttons have the group box as parent, so Qt keeps them exclusive: checking one unchecks
    // the other, and DoLoad has to check only the right one.
    fHorizontal->setChecked(true);
    orientationLayout->addWidget(fHorizontal);
    orientationLayout->addWidget(fVertical);
    layout->addWidget(orientation);
    auto* fields = new QFormLayout();
    fSource = new QComboBox(page);
    fSource->setObjectName(QStringLiteral("cbSource"));
    // Without a distributor fSources stays empty, the box gets no rows and DoLoad ends with no
    // selection.
    if (const TRef<ILevelDistributor> levels = LevelDistributorOf(iInstance))
        fSources = levels->GetAvailableLevelSources();
    for (const TLevelSourceInfo& source : fSources)
        fSource->addItem(source.Description);
    fSkinID = new QLineEdit(page);
    fSkinID->setObjectName(QStringLiteral("edSkinID"));
    fields->addRow(Translated("Source"), fSource);
    fields->addRow(Translated("Skin ID"), fSkinID);
    layout->addLayout(fields);
    layout->addStretch();
    Pages()->insertTab(0, page, Translated("Peakmeter"));
    Pages()->setCurrentIndex(0);
}

TPeakmeterToolWindowConfigForm::~TPeakmeterToolWindowConfigForm() = default;

void TPeakmeterToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoLoad(iObject);
    const TRef<IPeakmeterToolWindow> object = QueryForced<IPeakmeterToolWindow>(iObject);
    (object->GetOrientation() == poVertical ? fVertical : fHorizontal)->setChecked(true);
    const QString id = object->GetSourceID();
    // -1 means not found and clears the selection. With the IDs a, b, b a stored b gives row 1, as
    // the loop stops at the first match.
    int index = -1;
    for (int i = 0; i < fSources.size() && index < 0; ++i)
        if (fSources.at(i).ID == id)
            index = i;
    fSource->setCurrentIndex(index);
    fSkinID->setText(object->GetSkinID());
}

void TPeakmeterToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    const TRef<IPeakmeterToolWindow> object = QueryForced<IPeakmeterToolWindow>(iObject);
    object->SetOrientation(fVertical->isChecked() ? poVertical : poHorizontal);
    const int index = fSource->currentIndex();
    // The bounds check covers -1, Qt's index for no selection, which is stored as an empty ID.
    object->SetSourceID(index >= 0 && index < fSources.size() ? fSources.at(index).ID : QString());
    object->SetSkinID(fSkinID->text());
}
