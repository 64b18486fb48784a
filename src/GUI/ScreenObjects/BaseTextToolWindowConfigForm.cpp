/*
 * Edits a text look on screen and carries it between the screen object and the dialog. The preview
 * label is part of the edited state: it holds the font and the alignment, while the background
 * colour and the font configuration with its colour sit in the editor's fields. The change
 * handlers alter one of these and refresh the preview; saving joins both halves into one look. The
 * form fills the editor from the object on load and writes the joined look back through the
 * object's setters, so a load has to come before a save.
 */
#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Skins/EditColorConfigForm.h"
#include "GUI/Skins/SkinManagerIntf.h"

#include <QCoreApplication>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

bool PickFontWithoutEffects(QFont& ioFont, QWidget* iParent)
{
    QFontDialog dialog(ioFont, iParent);
    // Only Qt's own dialog is built from child widgets that the loop below can find and hide.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Qt's dialog has no switch for its effects box: hide it, and take only
    // family, size and the bold and italic styles.
    for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
        group->hide();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QFont chosen = dialog.selectedFont();
    // With the effects box hidden the user cannot choose these two, so they are carried over from
    // the input font. ioFont is written only after acceptance.
    chosen.setUnderline(ioFont.underline());
    chosen.setStrikeOut(ioFont.strikeOut());
    ioFont = chosen;
    return true;
}

TFontConfig FontConfigWithFont(TFontConfig iFont, const QFont& iFrom)
{
    iFont.Name = iFrom.family();
    // pointSize() is -1 for a font set in pixels. Its height is then converted at 96 dpi: 32
    // pixels give 32 * 72 / 96 = 24 points.
    iFont.Size = iFrom.pointSize() > 0 ? iFrom.pointSize() : int(std::lround(FontPixelHeight(iFrom) * 72.0 / 96.0));
    TFontStyles style;
    style.setFlag(fsBold, iFrom.bold());
    style.setFlag(fsItalic, iFrom.italic());
    style.setFlag(fsUnderline, iFrom.underline());
    style.setFlag(fsStrikeOut, iFrom.strikeOut());
    iFont.Style = style;
    return iFont;
}

TTextLookEditor::TTextLookEditor(const QString& iTitle, QWidget* iParent, ISkinManager* iSkinManager)
    : QGroupBox(iTitle, iParent)
    , fSkinManager(iSkinManager)
{
    EditColor = [this](TColorConfig& ioColor, QWidget* iOwner) {
        return ShowEditColorConfig(ioColor, fSkinManager, iOwner);
    };
    fLayout = new QVBoxLayout(this);
    fPreview = new QLabel(this);
    fPreview->setObjectName(QStringLiteral("pnlTextPreview"));
    fPreview->setTextFormat(Qt::PlainText);
    fPreview->setMinimumHeight(60);
    fPreview->setAutoFillBackground(true);
    fLayout->addWidget(fPreview);

    auto* alignment = new QHBoxLayout();
    alignment->addWidget(new QLabel(Translated("Alignment:"), this));
    fLeft = new QRadioButton(Translated("Left"), this);
    fCenter = new QRadioButton(Translated("Center"), this);
    fRight = new QRadioButton(Translated("Right"), this);
    for (QRadioButton* button : {fLeft, fCenter, fRight}) {
        alignment->addWidget(button);
        // clicked is not emitted by setChecked, so Load can set the buttons without running the
        // handler. The common parent makes the three exclusive and keeps them apart from the
        // buttons of another editor.
        connect(button, &QRadioButton::clicked, this, [this] { AlignmentClicked(); });
    }
    alignment->addStretch();
    fLayout->addLayout(alignment);

    auto* buttons = new QHBoxLayout();
    fFontButton = new QPushButton(Translated("Change Font..."), this);
    fFontColorButton = new QPushButton(Translated("Change Font Color..."), this);
    fBackgroundButton = new QPushButton(Translated("Change Background Color..."), this);
    for (QPushButton* button : {fFontButton, fFontColorButton, fBackgroundButton})
        buttons->addWidget(button);
    buttons->addStretch();
    fLayout->addLayout(buttons);
    connect(fFontButton, &QPushButton::clicked, this, [this] { ChangeFont(); });
    connect(fFontColorButton, &QPushButton::clicked, this, [this] { ChangeFontColor(); });
    connect(fBackgroundButton, &QPushButton::clicked, this, [this] { ChangeBackgroundColor(); });
}

void TTextLookEditor::Load(const TTextLook& iLook, const QString& iCaption)
{
    fBackgroundColor = iLook.BackgroundColor;
    fFontConfig = iLook.Font;
    // The font must reach the label before UpdatePreview runs, which reads name, size and style
    // back from it and would otherwise replace the loaded ones with the label's previous font.
    AssignConfiguredFont(fSkinManager, *fPreview, fFontConfig);
    fPreview->setAlignment(AlignmentToQt(iLook.Alignment));
    fPreview->setText(iCaption);
    // Qt ignores setChecked(false) on the checked button of an exclusive set. Going from left to
    // center, the left button is released only when the center one gets checked.
    fLeft->setChecked(iLook.Alignment == taLeftJustify);
    fCenter->setChecked(iLook.Alignment == taCenter);
    fRight->setChecked(iLook.Alignment == taRightJustify);
    UpdatePreview();
}

TTextLook TTextLookEditor::Save() const
{
    TTextLook look;
    look.BackgroundColor = fBackgroundColor;
    look.Font = FontConfigWithFont(fFontConfig, fPreview->font());
    // AlignmentToQt adds AlignVCenter to left and right, so the vertical bits are masked off
    // before comparing. What is neither left nor right counts as center.
    const Qt::Alignment horizontal = fPreview->alignment() & Qt::AlignHorizontal_Mask;
    look.Alignment = horizontal == Qt::AlignLeft ? taLeftJustify : horizontal == Qt::AlignRight ? taRightJustify : taCenter;
    return look;
}

void TTextLookEditor::AlignmentClicked()
{
    fPreview->setAlignment(AlignmentToQt(AlignmentOfChoice(fLeft->isChecked(), fRight->isChecked())));
}

void TTextLookEditor::UpdatePreview()
{
    // The label's font goes into the configuration first, then the configuration back onto the
    // label. The font colour survives because FontConfigWithFont leaves it alone.
    fFontConfig = FontConfigWithFont(fFontConfig, fPreview->font());
    AssignConfiguredFont(fSkinManager, *fPreview, fFontConfig);
    PaintBackground(fSkinManager, *fPreview, fBackgroundColor);
}

void TTextLookEditor::ChangeFont()
{
    QFont font = fPreview->font();
    if (!PickFont || !PickFont(font, window()))
        return;
    // Setting the label is enough to store the choice: UpdatePreview copies it into fFontConfig.
    fPreview->setFont(font);
    UpdatePreview();
}

void TTextLookEditor::ChangeFontColor()
{
    // The dialog edits the colour in place; the preview is refreshed only when it reports true. An
    // empty EditColor makes the button do nothing.
    if (EditColor && EditColor(fFontConfig.Color, window()))
        UpdatePreview();
}

void TTextLookEditor::ChangeBackgroundColor()
{
    if (EditColor && EditColor(fBackgroundColor, window()))
        UpdatePreview();
}

KV_DEFINE_CLASS(TBaseTextToolWindowConfigForm, [](TClassInfoBuilder<TBaseTextToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseTextToolWindow::InterfaceID()));
})

TBaseTextToolWindowConfigForm::TBaseTextToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
{
    fAppearance = new QWidget(Pages());
    fAppearanceLayout = new QVBoxLayout(fAppearance);
    fText = new TTextLookEditor(Translated("Text Properties"), fAppearance, SkinManager());
    fAppearanceLayout->addWidget(fText);
    Pages()->insertTab(0, fAppearance, Translated("Appearance"));
    // Inserting a tab before the current one leaves the old one current, so the first page is
    // selected explicitly.
    Pages()->setCurrentIndex(0);
}

TBaseTextToolWindowConfigForm::~TBaseTextToolWindowConfigForm() = default;

void TBaseTextToolWindowConfigForm::UpdatePreview() { fText->UpdatePreview(); }

void TBaseTextToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoLoad(iObject);
    const TRef<IBaseTextToolWindow> object = QueryForced<IBaseTextToolWindow>(iObject);
    fConfigPrefix = object->GetClassConfig().ConfigPrefix();
    TTextLook look;
    look.BackgroundColor = object->GetBackgroundColor();
    look.Font = object->GetFont();
    look.Alignment = object->GetAlignment();
    // The object's caption fills only an empty preview; text already there, from an earlier load
    // or put in by other code, stays.
    fText->Load(look, fText->Preview()->text().isEmpty() ? object->GetCaption() : fText->Preview()->text());
    // Load has already refreshed the editor; this virtual call also reaches a descendant's
    // override.
    UpdatePreview();
}

void TBaseTextToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    const TRef<IBaseTextToolWindow> object = QueryForced<IBaseTextToolWindow>(iObject);
    const TTextLook look = fText->Save();
    object->SetFont(look.Font);
    object->SetBackgroundColor(look.BackgroundColor);
    object->SetAlignment(look.Alignment);
}
