/*
 * Lets the user edit one logic button in a dialog and hands the result back as a value. SetConfig
 * fills the fields, the dialog runs, and Config builds a new record from what the fields then
 * hold; storing it is left to the caller. The colour has no text field: it lives in fColor, which
 * the colour button changes and ShowColor displays. Call Config after an accepted dialog, since
 * Cancel does not restore the earlier values.
 */
#include "modules/DHD/Forms/DHDConsoleButtonConfigForm.h"

#include "Foundation/EnumHelpers.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TDHDConsoleButtonConfigForm::TDHDConsoleButtonConfigForm(TDHDLogicDescriptionSource iDescriptions, QWidget* iParent)
    : QDialog(iParent)
{
    setWindowTitle(Translated("Logic Button"));
    // The colour button's slot looks PickColor up at each click, so a replacement set after
    // construction takes effect.
    PickColor = [this](const QColor& iCurrent) { return QColorDialog::getColor(iCurrent, this); };
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    form->addRow(Translated("Caption:"), fCaption = new QLineEdit(this));
    form->addRow(Translated("Logic:"), fLogic = new TLogicEditLink(this, iDescriptions));
    fMode = new QComboBox(this);
    fMode->addItems(TEnum<TLogicButtonMode>::GetCaptions());
    form->addRow(Translated("Mode:"), fMode);
    form->addRow(Translated("Lamp source:"), fLampSource = new TLogicEditLink(this, iDescriptions));
    form->addRow(Translated("Color:"), fColorButton = new QPushButton(this));
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    fOk = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fColorButton, &QPushButton::clicked, this, [this] {
        const QColor chosen = PickColor(DHDButtonColor(fColor));
        if (chosen.isValid()) {
            // Red goes into the low byte: red 255, green 128, blue 0 gives 0x0080FF, which
            // DHDButtonColor turns back into the same colour.
            fColor = TColor(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
            ShowColor();
        }
    });
    fLogic->Edit()->installEventFilter(this);
    ShowColor();
}

bool TDHDConsoleButtonConfigForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // A lamp source that holds text is kept, while one of blanks counts as empty. The event still
    // goes on to the base class, so the field handles its loss of focus normally.
    if (iWatched == fLogic->Edit() && iEvent->type() == QEvent::FocusOut && fLampSource->Text().trimmed().isEmpty())
        fLampSource->Edit()->setText(fLogic->Text());
    return QDialog::eventFilter(iWatched, iEvent);
}

void TDHDConsoleButtonConfigForm::ShowColor()
{
    fColorButton->setStyleSheet(QStringLiteral("background-color: %1").arg(DHDButtonColor(fColor).name()));
}

void TDHDConsoleButtonConfigForm::SetConfig(const TLogicButtonConfig& iConfig)
{
    fCaption->setText(iConfig.Caption);
    ShowDHDNumber(fLogic->Edit(), iConfig.Logic);
    fMode->setCurrentIndex(int(iConfig.Mode));
    ShowDHDNumber(fLampSource->Edit(), iConfig.LampSource);
    fColor = iConfig.Color;
    ShowColor();
}

TLogicButtonConfig TDHDConsoleButtonConfigForm::Config() const
{
    TLogicButtonConfig config;
    config.Caption = fCaption->text();
    config.Logic = std::clamp(DHDNumber(fLogic->Edit()), 0, MAX_DHD_LOGIC);
    // The index is cast straight to the mode, so the captions must stand in enum order. Without a
    // selection the index is -1, which becomes 0.
    config.Mode = TLogicButtonMode(std::max(0, fMode->currentIndex()));
    config.LampSource = std::clamp(DHDNumber(fLampSource->Edit()), 0, MAX_DHD_LOGIC);
    config.Color = fColor;
    return config;
}
