/*
 * Adds a text field and a click command box to the appearance page of the base text dialog. Each
 * edit of the text runs UpdatePreview, which lets the base refresh the preview and then puts the
 * typed text on it. DoLoad and DoSave run the base part first and then copy the two values from or
 * to the configuration object.
 */
#include "GUI/ScreenObjects/StaticTextToolWindowConfig.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/ScreenObjects/StaticTextToolWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

KV_DEFINE_CLASS(TStaticTextToolWindowConfigForm, [](TClassInfoBuilder<TStaticTextToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IStaticTextToolWindow::InterfaceID()));
})

TStaticTextToolWindowConfigForm::TStaticTextToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseTextToolWindowConfigForm(iOwner, iContext, iInstance)
{
    auto* panel = new QWidget(AppearancePage());
    auto* fields = new QFormLayout(panel);
    fText = new QLineEdit(panel);
    fText->setObjectName(QStringLiteral("edText"));
    fields->addRow(Translated("Text:"), fText);
    AppearanceLayout()->addWidget(panel);

    auto* group = new QGroupBox(Translated("When Clicked, Execute Command"), AppearancePage());
    auto* groupLayout = new QVBoxLayout(group);
    fClickCommand = new QComboBox(group);
    fClickCommand->setObjectName(QStringLiteral("cbClickCommand"));
    fClickCommand->setEditable(true);
    // Typed commands stay in the edit field; pressing Enter does not add them to the list.
    fClickCommand->setInsertPolicy(QComboBox::NoInsert);
    // Instance and command list may both be missing; the box then has no entries but still takes
    // typed text.
    if (iInstance)
        if (const TRef<IStrings> commands = iInstance->GetCommandList())
            for (int i = 0; i < commands->GetCount(); ++i)
                fClickCommand->addItem(commands->GetItem(i));
    groupLayout->addWidget(fClickCommand);
    AppearanceLayout()->addWidget(group);
    AppearanceLayout()->addStretch();
    connect(fText, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
}

TStaticTextToolWindowConfigForm::~TStaticTextToolWindowConfigForm() = default;

void TStaticTextToolWindowConfigForm::UpdatePreview()
{
    TBaseTextToolWindowConfigForm::UpdatePreview();
    // fText is null until the constructor has created the field; a call before that does only the
    // base's part.
    if (fText)
        TextEditor()->Preview()->setText(fText->text());
}

void TStaticTextToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseTextToolWindowConfigForm::DoLoad(iObject);
    const TRef<IStaticTextToolWindow> object = QueryForced<IStaticTextToolWindow>(iObject);
    fText->setText(object->GetText());
    // Sets the edit text, not a row, so a stored command that is not in the list is shown as well.
    // It also replaces the first list entry, which Qt selects when the box is filled.
    fClickCommand->setEditText(object->GetClickCommand());
    // setText signals only a real change: loading an empty text into the still empty field would
    // not refresh the preview without this call.
    UpdatePreview();
}

void TStaticTextToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseTextToolWindowConfigForm::DoSave(iObject);
    const TRef<IStaticTextToolWindow> object = QueryForced<IStaticTextToolWindow>(iObject);
    object->SetText(fText->text());
    object->SetClickCommand(fClickCommand->currentText());
}
