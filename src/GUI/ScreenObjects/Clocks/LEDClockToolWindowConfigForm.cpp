/*
 * Builds the dialog page on which the LED clock's two colours are chosen. The preview clock
 * doubles as the store for the edited colours: DoLoad copies them from the config object into it,
 * the Select buttons change them there, and DoSave copies them back. The swatches only mirror the
 * preview, so ShowSwatches has to follow each colour change.
 */
#include "GUI/ScreenObjects/Clocks/LEDClockToolWindowConfigForm.h"

#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Clocks/LEDClock.h"
#include "GUI/ScreenObjects/Clocks/LEDClockToolWindowForm.h"
#include "GUI/Skins/EditColorConfigForm.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

QLabel* NewSwatch(QWidget* iParent)
{
    auto* swatch = new QLabel(iParent);
    // Without this the label would not paint the palette's Window colour, which is how
    // ShowSwatches colours it.
    swatch->setAutoFillBackground(true);
    swatch->setFrameShape(QFrame::Box);
    swatch->setFixedSize(40, 20);
    return swatch;
}

} // namespace

KV_DEFINE_CLASS(TLEDClockToolWindowConfigForm, [](TClassInfoBuilder<TLEDClockToolWindowConfigForm>& b) {
    // Ties the dialog to objects by interface, the same one that DoLoad and DoSave query for.
    b.Attribute(SupportsObjectAttribute(ILEDClockToolWindow::InterfaceID()));
})

TLEDClockToolWindowConfigForm::TLEDClockToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                             IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
{
    // Held in a replaceable function, so that the colour choice can be answered without opening a
    // dialog. A false result means no change.
    EditColor = [this](TColorConfig& ioColor, QWidget* iParent) {
        return ShowEditColorConfig(ioColor, SkinManager(), iParent);
    };
    auto* page = new QWidget(Pages());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("LED Clock"), page);
    auto* groupLayout = new QVBoxLayout(group);
    // The preview is a real clock with its own timer, so it runs while the dialog is open. Its
    // parent, the group box, deletes it.
    fPreview = new TLEDClock(group, iInstance);
    fPreview->setMinimumSize(150, 150);
    groupLayout->addWidget(fPreview);
    layout->addWidget(group, 1);
    auto* colors = new QGridLayout();
    fDotSwatch = NewSwatch(page);
    fBackgroundSwatch = NewSwatch(page);
    auto* selectDot = new QPushButton(Translated("Select..."), page);
    auto* selectBackground = new QPushButton(Translated("Select..."), page);
    colors->addWidget(new QLabel(Translated("Dot color:"), page), 0, 0);
    colors->addWidget(fDotSwatch, 0, 1);
    colors->addWidget(selectDot, 0, 2);
    colors->addWidget(new QLabel(Translated("Background color:"), page), 1, 0);
    colors->addWidget(fBackgroundSwatch, 1, 1);
    colors->addWidget(selectBackground, 1, 2);
    // An empty fourth column takes the spare width and keeps swatches and buttons together at the
    // left.
    colors->setColumnStretch(3, 1);
    layout->addLayout(colors);
    // Inserted in front of the tabs already there and then selected, so the dialog opens on the
    // colours.
    Pages()->insertTab(0, page, Translated("Appearance"));
    Pages()->setCurrentIndex(0);
    connect(selectDot, &QPushButton::clicked, this, [this] { SelectDotColor(); });
    connect(selectBackground, &QPushButton::clicked, this, [this] { SelectBackgroundColor(); });
}

TLEDClockToolWindowConfigForm::~TLEDClockToolWindowConfigForm() = default;

void TLEDClockToolWindowConfigForm::ShowSwatches()
{
    // Each pair holds a copy of the colour, which is resolved against the skin here just as the
    // clock does when it paints.
    for (const auto& [swatch, color] : {std::pair{fDotSwatch, fPreview->DotColor()},
                                        std::pair{fBackgroundSwatch, fPreview->BackgroundColor()}}) {
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, TColorToQColor(ResolveSkinColor(SkinManager(), color)));
        swatch->setPalette(palette);
    }
}

void TLEDClockToolWindowConfigForm::SelectDotColor()
{
    // Editing works on a copy, so a cancelled dialog leaves the preview as it was. An accepted
    // colour reaches the config object only through DoSave.
    TColorConfig color = fPreview->DotColor();
    if (!EditColor || !EditColor(color, this))
        return;
    fPreview->SetDotColor(color);
    ShowSwatches();
}

void TLEDClockToolWindowConfigForm::SelectBackgroundColor()
{
    TColorConfig color = fPreview->BackgroundColor();
    if (!EditColor || !EditColor(color, this))
        return;
    fPreview->SetBackgroundColor(color);
    ShowSwatches();
}

void TLEDClockToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    // The base loads its own settings first, then the colours follow.
    TBaseToolWindowConfigForm::DoLoad(iObject);
    const TRef<ILEDClockToolWindow> object = QueryForced<ILEDClockToolWindow>(iObject);
    fPreview->SetDotColor(object->GetDotColor());
    fPreview->SetBackgroundColor(object->GetBackgroundColor());
    // Setting the preview's colours repaints the clock but not the swatches.
    ShowSwatches();
}

void TLEDClockToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    const TRef<ILEDClockToolWindow> object = QueryForced<ILEDClockToolWindow>(iObject);
    object->SetDotColor(fPreview->DotColor());
    object->SetBackgroundColor(fPreview->BackgroundColor());
}
