#include "GUI/Config/Pages/AutoCueConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString cMain = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("AutoCue");

} // namespace

KV_DEFINE_CLASS(TAutoCueConfigPageForm, [](TClassInfoBuilder<TAutoCueConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Auto Cue")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TAutoCueConfigPageForm::TAutoCueConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);
    const auto addRow = [this, grid](int iRow, const char* iCaption, const QString& iUnit, int iMin, int iMax,
                                     QCheckBox*& oBox, TUpDownEdit*& oEdit) {
        oBox = new QCheckBox(PageText(iCaption), this);
        oEdit = new TUpDownEdit(this, iMin, iMax);
        grid->addWidget(oBox, iRow, 0);
        grid->addWidget(oEdit, iRow, 1);
        grid->addWidget(new QLabel(iUnit, this), iRow, 2);
    };
    addRow(0, "Automatically determine Cue In for new items", PageText("dB"), -255, 0, fCueIn, fCueInThreshold);
    addRow(1, "Automatically determine Fade Out for new items", PageText("dB"), -255, 0, fFadeOut, fFadeOutThreshold);
    addRow(2, "Automatically determine Cue Out for new items", PageText("dB"), -255, 0, fCueOut, fCueOutThreshold);
    addRow(3, "Limit time between Fade Out and Cue Out", PageText("sec"), 0, 32767, fLimitFade, fMaxFadeLength);

    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return;
    fCueIn->setChecked(config->ReadOnOff(cMain, cSection, QStringLiteral("CueInEnabled"), true));
    fCueInThreshold->SetPosition(config->ReadInteger(cMain, cSection, QStringLiteral("CueInThreshold"), -200));
    fFadeOut->setChecked(config->ReadOnOff(cMain, cSection, QStringLiteral("FadeOutEnabled"), true));
    fFadeOutThreshold->SetPosition(config->ReadInteger(cMain, cSection, QStringLiteral("FadeOutThreshold"), -20));
    fCueOut->setChecked(config->ReadOnOff(cMain, cSection, QStringLiteral("CueOutEnabled"), true));
    fCueOutThreshold->SetPosition(config->ReadInteger(cMain, cSection, QStringLiteral("CueOutThreshold"), -200));
    const int maxFadeLength = config->ReadInteger(cMain, cSection, QStringLiteral("MaxFadeLength"), 0);
    fLimitFade->setChecked(maxFadeLength > 0);
    fMaxFadeLength->SetPosition(maxFadeLength);
}

TAutoCueConfigPageForm::~TAutoCueConfigPageForm() = default;

void TAutoCueConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    config->WriteOnOff(cMain, cSection, QStringLiteral("CueInEnabled"), fCueIn->isChecked());
    config->WriteInteger(cMain, cSection, QStringLiteral("CueInThreshold"), fCueInThreshold->Position());
    config->WriteOnOff(cMain, cSection, QStringLiteral("FadeOutEnabled"), fFadeOut->isChecked());
    config->WriteInteger(cMain, cSection, QStringLiteral("FadeOutThreshold"), fFadeOutThreshold->Position());
    config->WriteOnOff(cMain, cSection, QStringLiteral("CueOutEnabled"), fCueOut->isChecked());
    config->WriteInteger(cMain, cSection, QStringLiteral("CueOutThreshold"), fCueOutThreshold->Position());
    config->WriteInteger(cMain, cSection, QStringLiteral("MaxFadeLength"),
                         fLimitFade->isChecked() ? fMaxFadeLength->Position() : 0);
}
