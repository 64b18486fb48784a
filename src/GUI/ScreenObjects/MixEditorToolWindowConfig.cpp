/*
 * Edits the item count and the option set of a mix editor window. The check list is filled from
 * the option enum's captions, and from then on a row number stands for an enum value, both when
 * DoLoad sets the ticks and when DoSave collects them. Changes stay in the controls until DoSave
 * writes them to the object.
 */
#include "GUI/ScreenObjects/MixEditorToolWindowConfig.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/MixEditorToolWindow.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

KV_DEFINE_CLASS(TMixEditorToolWindowConfigForm, [](TClassInfoBuilder<TMixEditorToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IMixEditorToolWindow::InterfaceID()));
})

TMixEditorToolWindowConfigForm::TMixEditorToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Pages());
    auto* layout = new QVBoxLayout(page);
    auto* settings = new QGroupBox(Translated("Settings"), page);
    auto* fields = new QFormLayout(settings);
    fItemCount = new QSpinBox(settings);
    fItemCount->setObjectName(QStringLiteral("edItemCount"));
    // The same bounds that SetItemCount clamps to, so a number accepted here is stored unchanged.
    fItemCount->setRange(0, cMaxMixEditorItemCount);
    fields->addRow(Translated("Number of items when following playlist selection:"), fItemCount);
    layout->addWidget(settings);
    auto* options = new QGroupBox(Translated("Options"), page);
    auto* optionsLayout = new QVBoxLayout(options);
    fOptions = new QListWidget(options);
    // Rows must stay in this order: sorting the list or inserting a row would attach the ticks to
    // other options.
    for (const QString& caption : TEnum<TMixEditorToolWindowOption>::GetCaptions()) {
        // Passing the list as parent appends the item and gives the list its ownership, so no
        // addItem call is needed.
        auto* item = new QListWidgetItem(caption, fOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a check box only for items that have a check state, so one is set here even
        // though DoLoad replaces it.
        item->setCheckState(Qt::Unchecked);
    }
    optionsLayout->addWidget(fOptions);
    layout->addWidget(options);
    Pages()->insertTab(0, page, Translated("General"));
    Pages()->setCurrentIndex(0);
}

TMixEditorToolWindowConfigForm::~TMixEditorToolWindowConfigForm() = default;

void TMixEditorToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    // The base form loads its own fields first; the lines after it touch just the two controls of
    // this page.
    TBaseToolWindowConfigForm::DoLoad(iObject);
    const TRef<IMixEditorToolWindow> object = QueryForced<IMixEditorToolWindow>(iObject);
    fItemCount->setValue(object->GetItemCount());
    const TMixEditorToolWindowOptions options = object->GetOptions();
    // Both branches set a state, so ticks left from an earlier load do not survive.
    for (int i = 0; i < fOptions->count(); ++i)
        fOptions->item(i)->setCheckState(options.Contains(static_cast<TMixEditorToolWindowOption>(i)) ? Qt::Checked
                                                                                                      : Qt::Unchecked);
}

void TMixEditorToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    const TRef<IMixEditorToolWindow> object = QueryForced<IMixEditorToolWindow>(iObject);
    // The spin box keeps its last number while its text is no number.
    object->SetItemCount(fItemCount->value());
    // The set is built anew from the ticks: if only the second row is ticked, it receives just the
    // option with value 1.
    TMixEditorToolWindowOptions options;
    for (int i = 0; i < fOptions->count(); ++i)
        if (fOptions->item(i)->checkState() == Qt::Checked)
            options.Include(static_cast<TMixEditorToolWindowOption>(i));
    object->SetOptions(options);
}
