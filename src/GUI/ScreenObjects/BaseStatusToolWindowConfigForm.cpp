/*
 * Edits a status window's two looks side by side: the inherited text editor serves the on look,
 * and a second editor of the same type serves the off look. Loading and saving pass the shared
 * part to the base dialog and handle the off look and both captions here.
 */
#include "GUI/ScreenObjects/BaseStatusToolWindowConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/BaseStatusToolWindowForm.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

QLineEdit* AddTextField(TTextLookEditor& ioEditor, const char* iName)
{
    // The row goes in at index 0, above what the editor already holds. The field is a child of the
    // editor, which deletes it. Its signal is wired to that editor's own preview, so typing an off
    // text leaves the on preview alone.
    auto* row = new QFormLayout();
    auto* edit = new QLineEdit(&ioEditor);
    edit->setObjectName(QLatin1String(iName));
    row->addRow(Translated("Text:"), edit);
    ioEditor.ContentLayout()->insertLayout(0, row);
    QObject::connect(edit, &QLineEdit::textChanged, ioEditor.Preview(), &QLabel::setText);
    return edit;
}

} // namespace

KV_DEFINE_CLASS(TBaseStatusToolWindowConfigForm, [](TClassInfoBuilder<TBaseStatusToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseStatusToolWindow::InterfaceID()));
})

TBaseStatusToolWindowConfigForm::TBaseStatusToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseTextToolWindowConfigForm(iOwner, iContext, iInstance)
{
    TextEditor()->setTitle(Translated("On Text Properties"));
    fOnText = AddTextField(*TextEditor(), "edOnAirText");
    fOff = new TTextLookEditor(Translated("Off Text Properties"), AppearancePage(), SkinManager());
    fOffText = AddTextField(*fOff, "edOffText");
    AppearanceLayout()->addWidget(fOff);
}

TBaseStatusToolWindowConfigForm::~TBaseStatusToolWindowConfigForm() = default;

void TBaseStatusToolWindowConfigForm::UpdatePreview()
{
    TBaseTextToolWindowConfigForm::UpdatePreview();
    // The base refreshes only the editor it knows, so the off preview has to be added here.
    fOff->UpdatePreview();
}

void TBaseStatusToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    const TRef<IBaseStatusToolWindow> object = QueryForced<IBaseStatusToolWindow>(iObject);
    fOffConfigPrefix = object->GetStatusClassConfig().OffConfigPrefix();
    // A temporary look bundles three separate getters, because the editor loads a look as a whole.
    // The caption is no part of it and is passed beside it.
    TTextLook off;
    off.BackgroundColor = object->GetOffBackgroundColor();
    off.Font = object->GetOffFont();
    off.Alignment = object->GetOffAlignment();
    fOff->Load(off, object->GetOffCaption());
    fOnText->setText(object->GetOnCaption());
    TBaseTextToolWindowConfigForm::DoLoad(iObject);
    fOnText->setText(object->GetOnCaption());
    // Filling the field also updates the off preview through textChanged.
    fOffText->setText(object->GetOffCaption());
    UpdatePreview();
}

void TBaseStatusToolWindowConfigForm::DoSave(IInterface* iObject)
{
    // The base stores the on look; what follows adds the on caption and the off side.
    TBaseTextToolWindowConfigForm::DoSave(iObject);
    const TRef<IBaseStatusToolWindow> object = QueryForced<IBaseStatusToolWindow>(iObject);
    object->SetOnCaption(fOnText->text());
    const TTextLook off = fOff->Save();
    object->SetOffBackgroundColor(off.BackgroundColor);
    object->SetOffFont(off.Font);
    // The text field is the source of the caption, since the saved look carries only colour, font
    // and alignment.
    object->SetOffCaption(fOffText->text());
    object->SetOffAlignment(off.Alignment);
}
