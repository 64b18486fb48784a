/*
 * Builds the comment viewer's "Appearance" page, with the preview box as the working copy of the
 * settings. DoLoad puts the object's font, colours and alignment on the preview, the buttons
 * change only the preview, and DoSave reads the values back from it. Until DoSave runs, the
 * configuration object stays as it was. The two dialogs are called through PickFont and PickColor,
 * so they can be exchanged without touching the rest.
 */
#include "GUI/ScreenObjects/CommentViewerToolWindowConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"
#include "GUI/ScreenObjects/CommentViewerToolWindowConfig.h"
#include "GUI/Skins/EditColorConfigForm.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

KV_DEFINE_CLASS(TCommentViewerToolWindowConfigForm, [](TClassInfoBuilder<TCommentViewerToolWindowConfigForm>& b) {
    // The dialog is bound to the interface, not to the configuration class that implements it.
    b.Attribute(SupportsObjectAttribute(ICommentViewerToolWindow::InterfaceID()));
})

TCommentViewerToolWindowConfigForm::TCommentViewerToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
{
    // Writes its arguments only after the font dialog was accepted. Cancelling just the colour
    // dialog still returns true, with the new font and the old colour.
    PickFont = [](QFont& ioFont, QColor& ioColor, QWidget* iParent) {
        QFontDialog dialog(ioFont, iParent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        ioFont = dialog.selectedFont();
        // Qt's font dialog has no colour: the text colour is asked next.
        const QColor color = QColorDialog::getColor(ioColor, iParent, Translated("Font Color"));
        // Qt returns an invalid colour when the colour dialog is cancelled.
        if (color.isValid())
            ioColor = color;
        return true;
    };
    PickColor = PickColorWithPresets;

    auto* page = new QWidget(Pages());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("Text Properties"), page);
    auto* groupLayout = new QVBoxLayout(group);
    fPreview = new QPlainTextEdit(group);
    fPreview->setReadOnly(true);
    fPreview->setPlainText(Translated("This is a demo comment."));
    groupLayout->addWidget(fPreview, 1);
    auto* alignmentRow = new QHBoxLayout;
    alignmentRow->addWidget(new QLabel(Translated("Alignment:"), group));
    // The three buttons share one parent, which makes Qt keep them mutually exclusive.
    fLeft = new QRadioButton(Translated("Left"), group);
    fCenter = new QRadioButton(Translated("Center"), group);
    fRight = new QRadioButton(Translated("Right"), group);
    for (QRadioButton* button : {fLeft, fCenter, fRight}) {
        alignmentRow->addWidget(button);
        // Going from Left to Right signals for both buttons. ApplyAlignment reads the buttons'
        // state itself, so the repeated call ends in the same result.
        connect(button, &QRadioButton::toggled, this, [this] { ApplyAlignment(); });
    }
    alignmentRow->addStretch(1);
    groupLayout->addLayout(alignmentRow);
    auto* buttons = new QHBoxLayout;
    auto* fontButton = new QPushButton(Translated("Change Font..."), group);
    auto* colorButton = new QPushButton(Translated("Change Background Color..."), group);
    buttons->addWidget(fontButton);
    buttons->addWidget(colorButton);
    buttons->addStretch(1);
    groupLayout->addLayout(buttons);
    layout->addWidget(group, 1);
    // Goes in front of the base's pages. Inserting before the current page leaves that older page
    // selected, hence the explicit selection that follows.
    Pages()->insertTab(0, page, Translated("Appearance"));
    Pages()->setCurrentIndex(0);
    connect(fontButton, &QPushButton::clicked, this, [this] { ChangeFont(); });
    connect(colorButton, &QPushButton::clicked, this, [this] { ChangeBackgroundColor(); });
}

TCommentViewerToolWindowConfigForm::~TCommentViewerToolWindowConfigForm() = default;

QColor TCommentViewerToolWindowConfigForm::PreviewColor(QPalette::ColorRole iRole) const
{
    return fPreview->palette().color(iRole);
}

void TCommentViewerToolWindowConfigForm::SetPreviewColor(QPalette::ColorRole iRole, const QColor& iColor)
{
    // Works on a copy of the palette, so the roles other than iRole keep their colours.
    QPalette palette = fPreview->palette();
    palette.setColor(iRole, iColor);
    fPreview->setPalette(palette);
}

void TCommentViewerToolWindowConfigForm::ApplyAlignment()
{
    // Centre is the case in which both arguments are false.
    const TAlignment alignment = AlignmentOfChoice(fLeft->isChecked(), fRight->isChecked());
    QTextOption option = fPreview->document()->defaultTextOption();
    option.setAlignment(AlignmentToQt(alignment));
    fPreview->document()->setDefaultTextOption(option);
}

void TCommentViewerToolWindowConfigForm::ChangeFont()
{
    // Local copies: a cancelled dialog leaves the preview as it is.
    QFont font = fPreview->font();
    QColor color = PreviewColor(QPalette::Text);
    // An empty function does nothing here; calling it would throw.
    if (!PickFont || !PickFont(font, color, this))
        return;
    fPreview->setFont(font);
    SetPreviewColor(QPalette::Text, color);
}

void TCommentViewerToolWindowConfigForm::ChangeBackgroundColor()
{
    QColor color = PreviewColor(QPalette::Base);
    if (PickColor && PickColor(color, this))
        SetPreviewColor(QPalette::Base, color);
}

void TCommentViewerToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoLoad(iObject);
    const TRef<ICommentViewerToolWindow> object = QueryForced<ICommentViewerToolWindow>(iObject);
    AssignConfiguredFont(SkinManager(), *fPreview, object->GetFont());
    SetPreviewColor(QPalette::Base,
                    TColorToQColor(ResolveSkinColor(SkinManager(), TColorConfig(object->GetBackgroundColor()))));
    // A value that is neither left nor right selects Center.
    const TAlignment alignment = object->GetAlignment();
    (alignment == taLeftJustify ? fLeft : alignment == taRightJustify ? fRight : fCenter)->setChecked(true);
    // Needed because checking a button that is already checked sends no signal, as on a second
    // load with the same alignment.
    ApplyAlignment();
}

void TCommentViewerToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    const TRef<ICommentViewerToolWindow> object = QueryForced<ICommentViewerToolWindow>(iObject);
    // Starts from the font settings the object holds now and works the preview's font into them.
    TFontConfig font = FontConfigWithFont(object->GetFont(), fPreview->font());
    // QFont carries no colour, so the colour is taken from the preview's palette.
    font.Color = TColorConfig(QColorToTColor(PreviewColor(QPalette::Text)));
    object->SetFont(font);
    // Stored as the preview shows it: a system or skin colour that DoLoad resolved is written back
    // as the resolved colour.
    object->SetBackgroundColor(QColorToTColor(PreviewColor(QPalette::Base)));
    object->SetAlignment(AlignmentOfChoice(fLeft->isChecked(), fRight->isChecked()));
}
