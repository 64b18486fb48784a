/*
 * Edits a normalisation method and three target levels, read straight from the configuration in
 * the constructor or taken from defaults without one. The numbers in fLevels are the values that
 * count, and the line edits only show them: typing updates fLevels when the text is a finite
 * number, and the arrows go through Step, which updates fLevels and then the text. SaveConfig
 * writes fLevels and never parses the edits, so rounding for display does not reach the
 * configuration.
 */
#include "GUI/Config/Pages/NormalizationConfigPage.h"

#include "Foundation/EnumHelpers.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cfenv>
#include <cmath>

namespace {

const QString cMain = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("Normalization");
// Indexed by the level type's ordinal without a check, so it needs an entry for each of the rows
// in fRows, in the order of TLevelType.
constexpr double cDefaultLevels[] = {0.0, -1.0, -23.0};

QString LevelKey(int iType)
{
    return TEnum<TLevelType>::ToKey(TLevelType(iType)) + QStringLiteral("TargetLevel");
}

} // namespace

KV_DEFINE_CLASS(TNormalizationConfigPageForm, [](TClassInfoBuilder<TNormalizationConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Normalization")));
    b.Attribute(RuntimeConfigPageAttribute());
})

double StepNormalizationLevel(double iValue, int iStep)
{
    // The ordinary rounding mode of the machine goes to the even neighbour
    // on a half; nearbyint follows it.
    const int mode = std::fegetround();
    // Sets the mode explicitly because nearbyint would otherwise follow whatever mode is active.
    // From -23.5 a step of 1 gives -22.5 and rounds to -22; from -23.4 a step of -1 gives -24.4
    // and rounds to -24.
    std::fesetround(FE_TONEAREST);
    const double result = std::nearbyint(iValue + iStep);
    // The rounding mode is floating-point state of the thread, so leaving it changed would affect
    // later calculations elsewhere.
    std::fesetround(mode);
    return result;
}

TNormalizationConfigPageForm::TNormalizationConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* methodGroup = new QGroupBox(PageText("Normalization Method"), this);
    auto* methodLayout = new QVBoxLayout(methodGroup);
    fMethod = new QComboBox(methodGroup);
    fMethod->addItems(TEnum<TNormalizationMethod>::GetCaptions());
    methodLayout->addWidget(fMethod);
    layout->addWidget(methodGroup);
    auto* levelsGroup = new QGroupBox(PageText("Target Levels"), this);
    auto* levelsLayout = new QFormLayout(levelsGroup);
    layout->addWidget(levelsGroup);
    layout->addStretch(1);

    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    const QString method = config ? config->ReadString(cMain, cSection, QStringLiteral("Method"), QString()) : QString();
    // Without a configuration the method text is empty and nmTruePeak serves as the fallback. The
    // box index is used as the enum's ordinal, so the captions have to stay in ordinal order;
    // SaveConfig casts the index back.
    fMethod->setCurrentIndex(TEnum<TNormalizationMethod>::ToOrd(TEnum<TNormalizationMethod>::FromKeyDef(method, nmTruePeak)));

    for (int type = 0; type < int(fRows.size()); ++type) {
        fLevels.at(size_t(type)) =
            config ? config->ReadFloat(cMain, cSection, LevelKey(type), cDefaultLevels[type]) : cDefaultLevels[type];
        TLevelRow& row = fRows.at(size_t(type));
        auto* box = new QWidget(levelsGroup);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(0);
        row.Edit = new QLineEdit(box);
        row.Up = new QToolButton(box);
        row.Up->setArrowType(Qt::UpArrow);
        row.Down = new QToolButton(box);
        row.Down->setArrowType(Qt::DownArrow);
        boxLayout->addWidget(row.Edit);
        boxLayout->addWidget(row.Up);
        boxLayout->addWidget(row.Down);
        boxLayout->addStretch(1);
        levelsLayout->addRow(TEnum<TLevelType>::ToCaption(TLevelType(type)) + u':', box);
        ShowLevel(type);
        // textEdited fires for typing only, not for setText. ShowLevel can therefore write a
        // rounded text without this handler replacing the exact value by it.
        connect(row.Edit, &QLineEdit::textEdited, this, [this, type](const QString& iText) {
            bool ok = false;
            const double value = iText.trimmed().toDouble(&ok);
            if (ok && std::isfinite(value))
                fLevels.at(size_t(type)) = value;
        });
        connect(row.Up, &QToolButton::clicked, this, [this, type] { Step(type, 1); });
        connect(row.Down, &QToolButton::clicked, this, [this, type] { Step(type, -1); });
    }
}

TNormalizationConfigPageForm::~TNormalizationConfigPageForm() = default;

void TNormalizationConfigPageForm::ShowLevel(int iType)
{
    // Two decimals are for display only: a stored -16.126 shows as -16.13 and is saved unchanged
    // if nobody edits it.
    fRows.at(size_t(iType)).Edit->setText(QString::asprintf("%.2f", fLevels.at(size_t(iType))));
}

void TNormalizationConfigPageForm::Step(int iType, int iStep)
{
    // The up-down's range of -10000 to 10000 bounds where the arrows lead.
    const double stepped = StepNormalizationLevel(fLevels.at(size_t(iType)), iStep);
    // Typed values are not bounded, so a level can start outside the range: from 20000 the down
    // arrow computes 19999 and lands on 10000.
    fLevels.at(size_t(iType)) = qBound(-10000.0, stepped, 10000.0);
    ShowLevel(iType);
}

void TNormalizationConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    config->WriteString(cMain, cSection, QStringLiteral("Method"),
                        TEnum<TNormalizationMethod>::ToKey(TNormalizationMethod(qMax(0, fMethod->currentIndex()))));
    for (int type = 0; type < int(fLevels.size()); ++type)
        config->WriteFloat(cMain, cSection, LevelKey(type), fLevels.at(size_t(type)));
}
