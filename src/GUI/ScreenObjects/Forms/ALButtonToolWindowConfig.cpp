/*
 * Builds the button's configuration dialog: the look per button state, the general options and two
 * action lists. All of it is edited in copies held by the form (skin, state captions, action
 * lists) and in the controls, which DoLoad fills and DoSave writes back. The state tabs choose
 * which state the caption, colour and font controls act on. Changes to the skin end in ShowState,
 * which refreshes the controls from the copies and then calls UpdatePreview.
 */
#include "GUI/ScreenObjects/Forms/ALButtonToolWindowConfig.h"

#include "Actions/ActionListIntf.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"
#include "GUI/Skins/EditColorConfigForm.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Returns false, with both arguments untouched, only when the font dialog is cancelled. Cancelling
// the colour dialog after it keeps the old colour but still accepts the new font.
bool PickFontAndColor(QFont& ioFont, QColor& ioColor, QWidget* iParent)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ioFont, iParent);
    if (!ok)
        return false;
    ioFont = chosen;
    const QColor color = QColorDialog::getColor(ioColor, iParent);
    if (color.isValid())
        ioColor = color;
    return true;
}

QLabel* NewSwatch(QWidget* iParent)
{
    auto* swatch = new QLabel(iParent);
    swatch->setFixedSize(40, 18);
    // Makes the label paint its Window colour, the role that ShowState sets; otherwise the parent
    // would show through.
    swatch->setAutoFillBackground(true);
    swatch->setFrameShape(QFrame::Box);
    return swatch;
}

// A swatch and its "Select..." button in one row.
QWidget* SwatchRow(QWidget* iParent, QLabel*& oSwatch, QPushButton*& oButton)
{
    // The row owns the swatch and the button; the caller only gets pointers to them, to paint the
    // one and connect the other.
    auto* row = new QWidget(iParent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    oSwatch = NewSwatch(row);
    oButton = new QPushButton(Translated("Select..."), row);
    layout->addWidget(oSwatch);
    layout->addWidget(oButton);
    layout->addStretch();
    return row;
}

} // namespace

KV_DEFINE_CLASS(TALButtonToolWindowConfigForm, [](TClassInfoBuilder<TALButtonToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IALButtonToolWindow::InterfaceID()));
})

TALButtonToolWindowConfigForm::TALButtonToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
    , PickFont(PickFontAndColor)
    , fSkin(std::make_unique<TALButtonSkin>(TRef<ISkinManager>(SkinManager())))
{
    // The edited colour is handed back only after the editor was accepted.
    EditColor = [this](TColorConfig& ioColor, QWidget* iParent) {
        TEditColorConfigForm editor(iParent, ioColor, SkinManager());
        if (editor.exec() != QDialog::Accepted)
            return false;
        ioColor = editor.Config();
        return true;
    };
    // Without an instance or a factory both lists stay null. The editors are then given null, and
    // DoLoad and DoSave skip the lists.
    if (IFactory* factory = iInstance ? iInstance->GetFactory() : nullptr) {
        fActivateActions = factory->CreateActionList();
        fDeactivateActions = factory->CreateActionList();
    }

    auto* appearance = new QWidget(Pages());
    auto* layout = new QVBoxLayout(appearance);
    fPreview = new TALButton(appearance);
    fPreview->setObjectName(QStringLiteral("btnPreview"));
    layout->addWidget(fPreview);

    fStateTabs = new QTabBar(appearance);
    // A tab's index is later cast to TButtonState, so the captions must come in the order of the
    // enum's values.
    for (const QString& caption : TEnum<TButtonState>::GetCaptions())
        fStateTabs->addTab(caption);
    layout->addWidget(fStateTabs);
    auto* stateFields = new QFormLayout();
    fCaption = new QLineEdit(appearance);
    fCaption->setObjectName(QStringLiteral("edCaption"));
    stateFields->addRow(Translated("Caption:"), fCaption);
    QPushButton* backgroundButton = nullptr;
    stateFields->addRow(Translated("Background color:"), SwatchRow(appearance, fBackgroundSwatch, backgroundButton));
    auto* fontRow = new QWidget(appearance);
    auto* fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    fFontName = new QLabel(fontRow);
    auto* fontButton = new QPushButton(Translated("Select..."), fontRow);
    fontLayout->addWidget(fFontName);
    fontLayout->addWidget(fontButton);
    fontLayout->addStretch();
    stateFields->addRow(Translated("Font:"), fontRow);
    QPushButton* fontColorButton = nullptr;
    stateFields->addRow(Translated("Font color:"), SwatchRow(appearance, fFontColorSwatch, fontColorButton));
    layout->addLayout(stateFields);

    auto* general = new QGroupBox(Translated("General"), appearance);
    auto* generalFields = new QFormLayout(general);
    fDefaultCaption = new QLineEdit(general);
    fDefaultCaption->setObjectName(QStringLiteral("edDefaultCaption"));
    generalFields->addRow(Translated("Default caption:"), fDefaultCaption);
    auto* styles = new QWidget(general);
    auto* stylesLayout = new QVBoxLayout(styles);
    stylesLayout->setContentsMargins(0, 0, 0, 0);
    // Both radio buttons have the same parent, so Qt allows only one of them to be checked.
    fSimple = new QRadioButton(Translated("Simple click button"), styles);
    fToggle = new QRadioButton(Translated("Toggle button"), styles);
    fSimple->setChecked(true);
    stylesLayout->addWidget(fSimple);
    stylesLayout->addWidget(fToggle);
    generalFields->addRow(Translated("Button style:"), styles);
    fDefaultActive = new QCheckBox(Translated("Active at startup"), general);
    fExecuteActions = new QCheckBox(Translated("Execute actions when toggled remotely"), general);
    fScriptControlled = new QCheckBox(Translated("Status controlled by script"), general);
    generalFields->addRow(fDefaultActive);
    generalFields->addRow(fExecuteActions);
    generalFields->addRow(fScriptControlled);
    QPushButton* borderButton = nullptr;
    QPushButton* hoverButton = nullptr;
    generalFields->addRow(Translated("Border color:"), SwatchRow(general, fBorderSwatch, borderButton));
    generalFields->addRow(Translated("Hover border color:"), SwatchRow(general, fHoverBorderSwatch, hoverButton));
    layout->addWidget(general);
    layout->addStretch();

    auto* actions = new QWidget(Pages());
    auto* actionsLayout = new QVBoxLayout(actions);
    // The editor gets a plain pointer to the form's own list and works on that. The form's
    // reference keeps the list alive, so the list object must not be exchanged while the editor is
    // in use.
    const auto addEditor = [&](const char* iTitle, IActionList* iList) {
        auto* group = new QGroupBox(Translated(iTitle), actions);
        auto* groupLayout = new QVBoxLayout(group);
        auto* editor = new TEditActionListForm(group, iInstance);
        editor->SetActionList(iList);
        groupLayout->addWidget(editor);
        editor->show();
        actionsLayout->addWidget(group);
        return editor;
    };
    fActivateEditor = addEditor("Actions when activated/clicked", fActivateActions.Get());
    fDeactivateEditor = addEditor("Actions when deactivated", fDeactivateActions.Get());

    // Both pages go in front of those the base adds, and the first of them is then selected.
    Pages()->insertTab(0, appearance, Translated("Appearance"));
    Pages()->insertTab(1, actions, Translated("Actions"));
    Pages()->setCurrentIndex(0);

    connect(fStateTabs, &QTabBar::currentChanged, this, [this] { ShowState(); });
    // textEdited reports typing only. ShowState also sets this field, when the tab changes for
    // instance, and that must not count as an edit of the caption.
    connect(fCaption, &QLineEdit::textEdited, this, [this](const QString& iText) {
        fStateCaptions[size_t(SelectedState())] = iText;
        UpdatePreview();
    });
    // textChanged, unlike the signal used above, also reports the text that DoLoad sets.
    connect(fDefaultCaption, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    // Watching one button is enough: in an exclusive pair it changes whenever the choice does.
    connect(fToggle, &QRadioButton::toggled, this, [this] { UpdateStyleBoxes(); });
    connect(backgroundButton, &QPushButton::clicked, this, [this] { ChangeStateColor(); });
    connect(fontColorButton, &QPushButton::clicked, this, [this] { ChangeStateFontColor(); });
    connect(fontButton, &QPushButton::clicked, this, [this] { ChangeFont(); });
    connect(borderButton, &QPushButton::clicked, this, [this] { ChangeBorderColor(false); });
    connect(hoverButton, &QPushButton::clicked, this, [this] { ChangeBorderColor(true); });
    // The style was chosen before the signals were connected, so the boxes are set once by hand.
    UpdateStyleBoxes();
}

TALButtonToolWindowConfigForm::~TALButtonToolWindowConfigForm() = default;

TButtonState TALButtonToolWindowConfigForm::SelectedState() const
{
    // A tab bar without a current tab reports -1, which becomes 0; a 5 would become 3. The result
    // thus stays within the first four states.
    return static_cast<TButtonState>(std::clamp(fStateTabs->currentIndex(), 0, 3));
}

bool TALButtonToolWindowConfigForm::EditColorOf(TColorConfig& ioColor)
{
    // ioColor refers to a colour inside fSkin, so the dialog works on a copy and the skin changes
    // only on acceptance.
    TColorConfig color = ioColor;
    if (!EditColor || !EditColor(color, this))
        return false;
    ioColor = color;
    ShowState();
    return true;
}

void TALButtonToolWindowConfigForm::ChangeStateColor() { EditColorOf(fSkin->GetStateConfig(SelectedState()).Color); }

void TALButtonToolWindowConfigForm::ChangeStateFontColor()
{
    EditColorOf(fSkin->GetStateConfig(SelectedState()).Font.Color);
}

void TALButtonToolWindowConfigForm::ChangeBorderColor(bool iHover)
{
    TColorConfig color = iHover ? fSkin->GetHoverBorderColor() : fSkin->GetBorderColor();
    if (!EditColor || !EditColor(color, this))
        return;
    // The border colours are changed by a round trip through the skin's configuration: take all
    // values, overwrite one key, load them again. Starting from the full set is what keeps the
    // other skin settings.
    const TRef<IConfigValues> values = fSkin->GetConfig();
    values->WriteString(iHover ? QStringLiteral("HoverBorderColor") : QStringLiteral("BorderColor"), color.ToString());
    fSkin->SetConfig(*values);
    ShowState();
}

void TALButtonToolWindowConfigForm::ChangeFont()
{
    // A reference into fSkin: assigning to it below changes the working skin at once.
    TALButtonSkinStateConfig& state = fSkin->GetStateConfig(SelectedState());
    // The state's font is laid over the preview's, so the dialog opens with a complete font.
    QFont font = fPreview->font();
    state.AssignFont(SkinManager(), font);
    QColor color = TColorToQColor(ResolveSkinColor(SkinManager(), state.Font.Color));
    // Font and colour are local up to here, so a cancelled dialog leaves the state unchanged.
    if (!PickFont || !PickFont(font, color, this))
        return;
    state.Font = FontConfigWithFont(state.Font, font);
    // Must follow the line above, which replaces the whole font setting including its colour.
    state.Font.Color = TColorConfig(QColorToTColor(color));
    ShowState();
}

// Brings the controls in line with the selected state. It has to run after a change of tab, skin
// or captions, since the controls don't follow these by themselves.
void TALButtonToolWindowConfigForm::ShowState()
{
    const TALButtonSkinStateConfig& state = fSkin->GetStateConfig(SelectedState());
    fCaption->setText(fStateCaptions.at(size_t(SelectedState())));
    // Resolves the configured colour through the skin manager, so a swatch shows the colour that
    // results and not the setting behind it.
    const auto paint = [this](QLabel* iSwatch, const TColorConfig& iColor) {
        QPalette palette = iSwatch->palette();
        palette.setColor(QPalette::Window, TColorToQColor(ResolveSkinColor(SkinManager(), iColor)));
        iSwatch->setPalette(palette);
    };
    paint(fBackgroundSwatch, state.Color);
    paint(fFontColorSwatch, state.Font.Color);
    // The two border colours belong to the skin as a whole and are the same on every tab. They are
    // repainted here because a changed border colour also ends in this method.
    paint(fBorderSwatch, fSkin->GetBorderColor());
    paint(fHoverBorderSwatch, fSkin->GetHoverBorderColor());
    // Gives a text such as "Arial, 14".
    fFontName->setText(QStringLiteral("%1, %2").arg(state.Font.Name).arg(state.Font.Size));
    UpdatePreview();
}

void TALButtonToolWindowConfigForm::UpdatePreview()
{
    const TButtonState state = SelectedState();
    const QString& caption = fStateCaptions.at(size_t(state));
    // An empty state caption falls back to the default: with "Play" as the default and nothing
    // entered for the state, the preview shows "Play".
    fPreview->setText(caption.isEmpty() ? fDefaultCaption->text() : caption);
    // The preview shows the selected state whatever its enabled state.
    const TALButtonSkinStateConfig& look = fSkin->GetStateConfig(state);
    TALButtonLook buttonLook;
    buttonLook.Background = ResolveSkinColor(SkinManager(), look.Color);
    buttonLook.Border = ResolveSkinColor(SkinManager(), fSkin->GetBorderColor());
    buttonLook.HoverBorder = buttonLook.Border;
    buttonLook.BorderRadius = fSkin->GetBorderRadius();
    buttonLook.UseGradient = look.UseGradient;
    buttonLook.Gradient = ResolveSkinColor(SkinManager(), look.GradientColor);
    // AssignFont does two things: it puts the state's font settings into this local copy and
    // returns the text colour.
    QFont font = fPreview->font();
    buttonLook.Text = look.AssignFont(SkinManager(), font);
    fPreview->setFont(font);
    fPreview->SetLook(buttonLook);
    // The height comes from the skin and not from the selected state, so changing tabs alone
    // doesn't resize the preview. A font height of 20 gives 34 pixels.
    fPreview->setFixedHeight(fSkin->GetMaxFontHeight() + 14);
}

// Disabling a box keeps its check mark. Going from Toggle to Simple and back brings the old
// choices back, and DoSave stores them in either style.
void TALButtonToolWindowConfigForm::UpdateStyleBoxes()
{
    const bool toggle = fToggle->isChecked();
    fDefaultActive->setEnabled(toggle);
    fExecuteActions->setEnabled(toggle);
    fScriptControlled->setEnabled(toggle);
}

void TALButtonToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoLoad(iObject);
    const TRef<IALButtonToolWindow> object = QueryForced<IALButtonToolWindow>(iObject);
    (object->GetStyle() == bsToggle ? fToggle : fSimple)->setChecked(true);
    fDefaultActive->setChecked(object->GetDefaultActive());
    fExecuteActions->setChecked(object->GetExecuteActions());
    fScriptControlled->setChecked(object->GetScriptControlled());
    // Already refreshes the preview, with captions and skin from before this load; ShowState at
    // the end replaces that picture.
    fDefaultCaption->setText(object->GetDefaultCaption());
    fStateCaptions = object->GetStateCaptions();
    fSkin->Assign(object->GetSkin());
    // The stored actions are copied into the existing list, because the editor holds a pointer to
    // that list.
    if (fActivateActions)
        if (const TRef<IActionList> stored = object->GetActivateActions())
            fActivateActions->Assign(stored.Get());
    if (fDeactivateActions)
        if (const TRef<IActionList> stored = object->GetDeactivateActions())
            fDeactivateActions->Assign(stored.Get());
    // The lists were filled without the editors' knowledge, so they have to read them again.
    fActivateEditor->Refresh();
    fDeactivateEditor->Refresh();
    // Called directly because the toggled signal doesn't come when the loaded style was already
    // selected.
    UpdateStyleBoxes();
    ShowState();
}

void TALButtonToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    const TRef<IALButtonToolWindow> object = QueryForced<IALButtonToolWindow>(iObject);
    object->SetStyle(fSimple->isChecked() ? bsButton : bsToggle);
    object->SetDefaultActive(fDefaultActive->isChecked());
    object->SetExecuteActions(fExecuteActions->isChecked());
    object->SetScriptControlled(fScriptControlled->isChecked());
    object->SetDefaultCaption(fDefaultCaption->text());
    // All captions are stored as typed, empty ones included; the default caption is not filled in
    // for them.
    object->SetStateCaptions(fStateCaptions);
    object->SetSkin(*fSkin);
    // Copies into the list the object already has, the reverse of DoLoad. If either list is
    // missing, these actions are left out and the other settings are still saved.
    if (fActivateActions)
        if (const TRef<IActionList> stored = object->GetActivateActions())
            stored->Assign(fActivateActions.Get());
    if (fDeactivateActions)
        if (const TRef<IActionList> stored = object->GetDeactivateActions())
            stored->Assign(fDeactivateActions.Get());
}
