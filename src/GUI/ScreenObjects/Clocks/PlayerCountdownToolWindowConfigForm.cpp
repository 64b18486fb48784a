/*
 * Builds the countdown page in front of the base dialog's pages and moves two settings between the
 * object and the controls. Both controls list their enum's captions in order, and a row number is
 * cast straight to the enum value and back. Loading and saving therefore depend on rows that are
 * not sorted, filtered or extended. Both run the base class first, then handle the type and the
 * options.
 */
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowConfigForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowForm.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

KV_DEFINE_CLASS(TPlayerCountdownToolWindowConfigForm, [](TClassInfoBuilder<TPlayerCountdownToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IPlayerCountdownToolWindow::InterfaceID()));
})

TPlayerCountdownToolWindowConfigForm::TPlayerCountdownToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                           IInstanceData* iInstance)
    : TBaseTimeToolWindowConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Pages());
    auto* layout = new QVBoxLayout(page);
    auto* typeGroup = new QGroupBox(Translated("Countdown Type"), page);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    // The Qt parents own the widgets; fType and fOptions are plain pointers, valid as long as the
    // page lives.
    fType = new QComboBox(typeGroup);
    fType->setObjectName(QStringLiteral("cbCountdownType"));
    fType->addItems(TEnum<TPlayerCountdownType>::GetCaptions());
    typeLayout->addWidget(fType);
    layout->addWidget(typeGroup);
    auto* optionsGroup = new QGroupBox(Translated("Options"), page);
    auto* optionsLayout = new QVBoxLayout(optionsGroup);
    fOptions = new QListWidget(optionsGroup);
    fOptions->setObjectName(QStringLiteral("clbOptions"));
    for (const QString& caption : TEnum<TPlayerCountdownOption>::GetCaptions()) {
        // Passing the list to the constructor also appends the item, so no separate add is needed.
        auto* item = new QListWidgetItem(caption, fOptions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    optionsLayout->addWidget(fOptions);
    layout->addWidget(optionsGroup);
    layout->addStretch();
    Pages()->insertTab(0, page, Translated("Countdown"));
    // Inserting a tab in front of the current one leaves the old tab selected, so the new page has
    // to be selected explicitly.
    Pages()->setCurrentIndex(0);
    SetTimeFormats({QStringLiteral("nn:ss"), QStringLiteral("nn:ss.zzz"), QStringLiteral("hh:nn:ss"),
                    QStringLiteral("ss")});
}

TPlayerCountdownToolWindowConfigForm::~TPlayerCountdownToolWindowConfigForm() = default;

void TPlayerCountdownToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseTimeToolWindowConfigForm::DoLoad(iObject);
    const TRef<IPlayerCountdownToolWindow> object = QueryForced<IPlayerCountdownToolWindow>(iObject);
    fType->setCurrentIndex(int(object->GetCountdownType()));
    const TPlayerCountdownOptions options = object->GetCountdownOptions();
    for (int i = 0; i < fOptions->count(); ++i)
        fOptions->item(i)->setCheckState(options.Contains(TPlayerCountdownOption(i)) ? Qt::Checked : Qt::Unchecked);
}

void TPlayerCountdownToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseTimeToolWindowConfigForm::DoSave(iObject);
    const TRef<IPlayerCountdownToolWindow> object = QueryForced<IPlayerCountdownToolWindow>(iObject);
    const int type = fType->currentIndex();
    // A combo box without a selection reports -1; the object then keeps the type it had.
    if (type >= 0 && type < EnumTypeInfo<TPlayerCountdownType>().Count())
        object->SetCountdownType(TPlayerCountdownType(type));
    // The set starts empty and replaces the stored one, so clearing a check mark removes its
    // option.
    TPlayerCountdownOptions options;
    for (int i = 0; i < fOptions->count(); ++i)
        if (fOptions->item(i)->checkState() == Qt::Checked)
            options.Include(TPlayerCountdownOption(i));
    object->SetCountdownOptions(options);
}
