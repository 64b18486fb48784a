/*
 * Edits a button's font, caption and action list on working copies, with the preview button itself
 * holding the font and caption until they are saved. The constructor builds the pages around those
 * copies, DoLoad fills them from the object, and DoSave writes them back after the base class has
 * saved its part. The text field only feeds the preview, so saving reads the preview and not the
 * field.
 */
#include "GUI/ScreenObjects/Forms/ButtonToolWindowConfigForm.h"

#include "Actions/ActionListIntf.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"
#include "GUI/ScreenObjects/ButtonToolWindowForm.h"
#include "GUI/Skins/SkinPalette.h"

#include <QCoreApplication>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// On cancel ioFont keeps its value, and the false result tells ChangeFont to leave the preview
// alone.
bool PickFontWithEffects(QFont& ioFont, QWidget* iParent)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ioFont, iParent);
    if (ok)
        ioFont = chosen;
    return ok;
}

} // namespace

KV_DEFINE_CLASS(TButtonToolWindowConfigForm, [](TClassInfoBuilder<TButtonToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IButtonToolWindow::InterfaceID()));
})

TButtonToolWindowConfigForm::TButtonToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
    , PickFont(PickFontWithEffects)
{
    // Without an instance or a factory fActions stays null; the editor then gets no list, and
    // DoLoad and DoSave skip the actions. This has to run before the editor is given the list
    // below.
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr)
        fActions = factory->CreateActionList();

    auto* appearance = new QWidget(Pages());
    auto* layout = new QVBoxLayout(appearance);
    fGroup = new QGroupBox(Translated("Button Properties"), appearance);
    auto* groupLayout = new QVBoxLayout(fGroup);
    fPreview = new QPushButton(QStringLiteral("Button"), fGroup);
    fPreview->setObjectName(QStringLiteral("btnPreview"));
    fPreview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    groupLayout->addWidget(fPreview, 1);
    auto* changeFont = new QPushButton(Translated("Change Font..."), fGroup);
    groupLayout->addWidget(changeFont, 0, Qt::AlignLeft);
    auto* textRow = new QFormLayout();
    fText = new QLineEdit(fGroup);
    fText->setObjectName(QStringLiteral("edText"));
    textRow->addRow(Translated("Text:"), fText);
    groupLayout->addLayout(textRow);
    layout->addWidget(fGroup);
    layout->addStretch();

    auto* actions = new QWidget(Pages());
    auto* actionsLayout = new QVBoxLayout(actions);
    fActionListForm = new TEditActionListForm(actions, iInstance);
    fActionListForm->SetActionList(fActions.Get());
    actionsLayout->addWidget(fActionListForm);
    fActionListForm->show();

    Pages()->insertTab(0, appearance, Translated("Appearance"));
    Pages()->insertTab(1, actions, Translated("Actions"));
    // Inserting tabs in front of the current page keeps that page current under a higher index, so
    // the first tab is selected explicitly.
    Pages()->setCurrentIndex(0);
    // One-way link: typing changes the preview, while a caption set on the preview has to be
    // copied to the field by hand, as DoLoad does.
    connect(fText, &QLineEdit::textChanged, fPreview, &QPushButton::setText);
    connect(changeFont, &QPushButton::clicked, this, [this] { ChangeFont(); });
}

TButtonToolWindowConfigForm::~TButtonToolWindowConfigForm() = default;

// Fixes the group's height from the preview's font, so it must run after every font change. A font
// 20 pixels high gives 129.
void TButtonToolWindowConfigForm::AdjustGroupHeight()
{
    fGroup->setFixedHeight(FontPixelHeight(fPreview->font()) + 109);
}

void TButtonToolWindowConfigForm::ChangeFont()
{
    QFont font = fPreview->font();
    if (!PickFont || !PickFont(font, this))
        return;
    fPreview->setFont(font);
    AdjustGroupHeight();
}

void TButtonToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoLoad(iObject);
    const TRef<IButtonToolWindow> object = QueryForced<IButtonToolWindow>(iObject);
    AssignConfiguredFont(SkinManager(), *fPreview, object->GetFont());
    fPreview->setText(object->GetButtonCaption());
    // Copies the contents into the dialog's own list, so edits leave the stored list untouched
    // until DoSave.
    if (fActions)
        if (const TRef<IActionList> stored = object->GetActions())
            fActions->Assign(stored.Get());
    // The editor has held this list since the constructor, before it was filled.
    fActionListForm->Refresh();
    fText->setText(fPreview->text());
    AdjustGroupHeight();
}

void TButtonToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    const TRef<IButtonToolWindow> object = QueryForced<IButtonToolWindow>(iObject);
    // Starts from the stored font configuration and puts the preview's font into it. The colour
    // comes separately from the preview's palette, since a QFont carries none.
    TFontConfig font = FontConfigWithFont(object->GetFont(), fPreview->font());
    font.Color = TColorConfig(QColorToTColor(fPreview->palette().color(QPalette::ButtonText)));
    object->SetFont(font);
    object->SetButtonCaption(fPreview->text());
    if (fActions)
        if (const TRef<IActionList> stored = object->GetActions())
            stored->Assign(fActions.Get());
}
