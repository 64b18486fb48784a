/*
 * Shows one check row per streaming option and copies the ticks to and from the window being
 * configured. The constructor builds the rows, DoLoad ticks them from the object's option set, and
 * DoSave collects the ticks into a new set. All three take a row's index to be the option's
 * ordinal, so rows must not be sorted, filtered or moved.
 */
#include "modules/Encoder/Forms/EncoderStatusToolWindowConfig.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Encoder/Forms/EncoderStatusToolWindow.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TEncoderStatusToolWindowConfigForm, [](TClassInfoBuilder<TEncoderStatusToolWindowConfigForm>& b) {
    // DoLoad and DoSave demand this same interface through QueryForced, so the attribute and those
    // calls must stay in step.
    b.Attribute(SupportsObjectAttribute(IEncoderStatusToolWindow::InterfaceID()));
})

TEncoderStatusToolWindowConfigForm::TEncoderStatusToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Pages());
    auto* layout = new QVBoxLayout(page);
    clbOptions = new QListWidget(page);
    for (int option = 0; option < TEnum<TStreamingToolWindowOption>::Table().Count(); ++option) {
        auto* item = new QListWidgetItem(TEnum<TStreamingToolWindowOption>::ToCaption(
                                             static_cast<TStreamingToolWindowOption>(option)),
                                         clbOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item shows its box only once it has a check state; DoLoad sets the real one.
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(clbOptions);
    Pages()->insertTab(0, page, QCoreApplication::translate("Kestrova", "Options"));
    // Inserting a tab ahead of the current one leaves the old page selected, so the new first page
    // is chosen here.
    Pages()->setCurrentIndex(0);
}

TEncoderStatusToolWindowConfigForm::~TEncoderStatusToolWindowConfigForm() = default;

void TEncoderStatusToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoLoad(iObject);
    const TStreamingToolWindowOptions options = QueryForced<IEncoderStatusToolWindow>(iObject)->GetOptions();
    for (int option = 0; option < clbOptions->count(); ++option)
        clbOptions->item(option)->setCheckState(
            options.Contains(static_cast<TStreamingToolWindowOption>(option)) ? Qt::Checked : Qt::Unchecked);
}

void TEncoderStatusToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    // Starts empty, so an unticked option is cleared on the object: with only row 1 ticked, the
    // set holds just option 1.
    TStreamingToolWindowOptions options;
    for (int option = 0; option < clbOptions->count(); ++option)
        if (clbOptions->item(option)->checkState() == Qt::Checked)
            options.Include(static_cast<TStreamingToolWindowOption>(option));
    QueryForced<IEncoderStatusToolWindow>(iObject)->SetOptions(options);
}
