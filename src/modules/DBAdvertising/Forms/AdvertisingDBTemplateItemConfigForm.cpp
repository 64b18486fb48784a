/*
 * Adds a block selection to the general page of the base template item form. The form only owns
 * the widgets; fPage supplies the entries and moves the choice to and from the item, with the
 * combo box index as the link between them. Loading runs from item to page to combo box, saving
 * the other way round.
 */
#include "modules/DBAdvertising/Forms/AdvertisingDBTemplateItemConfigForm.h"

#include "DB/Templates/DBTemplateIntf.h"
#include "Foundation/KestrovaAttributes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLayout>

#include <algorithm>

// Declares which interface an object must support for this form to edit it.
KV_DEFINE_CLASS(TAdvertisingDBTemplateItemConfigForm, [](TClassInfoBuilder<TAdvertisingDBTemplateItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAdvertisingDBTemplateItem::InterfaceID()));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

TAdvertisingDBTemplateItemConfigForm::TAdvertisingDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                           IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance),
      fPage(MakeRef<TAdvertisingDBTemplateItemConfigPage>(iInstance))
{
    fPage->PageCreate(EditData());
    gbBlock = new QGroupBox(Tr("Block"), GeneralPage());
    gbBlock->setObjectName(QStringLiteral("gbBlock"));
    auto* layout = new QFormLayout(gbBlock);
    cbBlock = new QComboBox(gbBlock);
    cbBlock->setObjectName(QStringLiteral("cbBlock"));
    // The entries keep the page's order, because DoLoad and DoSave exchange plain indexes with it.
    cbBlock->addItems(fPage->BlockEntries());
    layout->addRow(Tr("Block:"), cbBlock);
    GeneralPage()->layout()->addWidget(gbBlock);
}

TAdvertisingDBTemplateItemConfigForm::~TAdvertisingDBTemplateItemConfigForm() = default;

void TAdvertisingDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    fPage->PageLoad(QueryForced<IDBTemplateItem>(iObject).Get());
    // Read after PageLoad, which takes the selection from the item.
    cbBlock->setCurrentIndex(fPage->SelectedIndex());
}

void TAdvertisingDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    // A combo box without a selection reports -1, which is passed on as 0. The index must be set
    // before PageSave writes it.
    fPage->SetSelectedIndex(std::max(cbBlock->currentIndex(), 0));
    fPage->PageSave(QueryForced<IDBTemplateItem>(iObject).Get());
}

void RegisterAdvertisingDBTemplateItemConfigForm()
{
    // The static initializer runs once, so further calls do not register the class again.
    static const bool registered = [] {
        TBaseInstanceForm::RegisterClass(ClassOf<TAdvertisingDBTemplateItemConfigForm>(), 0);
        return true;
    }();
    static_cast<void>(registered);
}
