/*
 * Edits program settings whose current values come from different places: the running instance,
 * the process itself and the configuration. The constructor builds the controls and fills them
 * from these sources. ApplyConfig pushes the fade time, End Mon duration, bin size and priority
 * into the running program. SaveConfig takes the first two, and the bin size where a bin exists,
 * back from the instance, so ApplyConfig has to run first for those edits to be saved. The
 * priority and the remaining fields go straight from the controls to the configuration.
 */
#include "GUI/Config/Pages/SettingsConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/SystemTools.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "Playlist/Playlists/RecycleBinPlaylistIntf.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString cMain = QStringLiteral("Kestrova");
const QString cOptions = QStringLiteral("Options");
const QString cSearch = QStringLiteral("DatabaseSearch");


} // namespace

KV_DEFINE_CLASS(TSettingsConfigPageForm, [](TClassInfoBuilder<TSettingsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Settings")));
    b.Attribute(RuntimeConfigPageAttribute());
})

int FadeMillisecondsOf(double iSeconds)
{
    // Rounding matters because most millisecond values have no exact form in seconds: 1.005 *
    // 1000.0 comes out just below 1005, and a plain cast would give 1004.
    return int(std::lround(iSeconds * 1000.0));
}

TSettingsConfigPageForm::TSettingsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    // Plain text keeps Qt from reading markup into the message. The handler is a replaceable
    // member, so ApplyConfig never opens a box itself.
    ShowError = [this](const QString& iText) {
        QMessageBox box(QMessageBox::Warning, QString(), iText, QMessageBox::Ok, this);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    layout->addStretch(1);
    fFadeTime = new TUpDownEdit(this, 0, 32000, 100);
    form->addRow(PageText("Default automation fade time:"), WithUnit(this, fFadeTime, PageText("ms")));
    fEndMon = new TUpDownEdit(this, 0, 32000);
    form->addRow(PageText("End Mon duration:"), WithUnit(this, fEndMon, PageText("s")));
    fPriority = new QComboBox(this);
    // The index is used directly as the priority number for GetProcessPriority and
    // SetProcessPriority and in the stored PriorityClass, so the order of the entries must not
    // change.
    fPriority->addItems({QStringLiteral("Realtime"), QStringLiteral("High"), QStringLiteral("AboveNormal"),
                         QStringLiteral("Normal"), QStringLiteral("BelowNormal"), QStringLiteral("Low")});
    form->addRow(PageText("Process priority:"), fPriority);
    fRecycleBin = new TUpDownEdit(this, 0, 32767);
    form->addRow(PageText("Recycle bin size (0 = unlimited):"), WithUnit(this, fRecycleBin, QString()));
    fCustomTextFormat = new QLineEdit(this);
    form->addRow(PageText("Format for Custom Text Playlist Export"), fCustomTextFormat);
    fIconFolder = new TPathEdit(this, TPathEdit::pkFolder, PageText("Central Folder for Icon Files"));
    form->addRow(PageText("Central Folder for Icon Files"), fIconFolder);
    fSearchMinChars = new TUpDownEdit(this, 0, 32767);
    form->addRow(PageText("Minimum number of characters for search:"), WithUnit(this, fSearchMinChars, QString()));
    fSearchLimit = new TUpDownEdit(this, 0, 32767, 100);
    form->addRow(PageText("Maximum number of search results (0 = unlimited):"),
                 WithUnit(this, fSearchLimit, QString()));
    fExportFilenameFormat = new QLineEdit(this);
    form->addRow(PageText("Filename Format for File Export"), fExportFilenameFormat);

    // Shows the priority the process really has, not the stored one, so a class refused earlier is
    // not shown as active. The bound keeps the index within the known priorities.
    fPriority->setCurrentIndex(qBound(0, GetProcessPriority(), cProcessPriorityCount - 1));
    // Without an instance the controls exist but keep their initial values, apart from the
    // priority, which needs none.
    if (!iInstance)
        return;
    fFadeTime->SetPosition(FadeMillisecondsOf(iInstance->GetDefaultFadeDuration()));
    fEndMon->SetPosition(int(iInstance->GetEndMonDuration()));
    if (IRecycleBinPlaylist* bin = iInstance->GetRecycleBin())
        fRecycleBin->SetPosition(bin->GetMaxSize());
    if (IConfiguration* config = iInstance->GetConfig()) {
        fCustomTextFormat->setText(
            config->ReadString(cMain, QStringLiteral("CustomTextExport"), QStringLiteral("Format"), QString()));
        fIconFolder->SetText(config->ReadString(cMain, cOptions, QStringLiteral("IconFolder"), QString()));
        fSearchMinChars->SetPosition(config->ReadInteger(QStringLiteral("gui"), cSearch, QStringLiteral("MinChars"), 0));
        fSearchLimit->SetPosition(config->ReadInteger(QStringLiteral("gui"), cSearch, QStringLiteral("Limit"), 0));
        fExportFilenameFormat->setText(
            config->ReadString(cMain, cOptions, QStringLiteral("ExportFilenameFormat"), QString()));
    }
}

TSettingsConfigPageForm::~TSettingsConfigPageForm() = default;

void TSettingsConfigPageForm::ApplyConfig()
{
    IInstanceData* instance = Instance();
    if (!instance)
        return;
    // The divisor is a double so that fractions survive: 1500 gives 1.5 seconds, where an integer
    // division would give 1.
    instance->SetDefaultFadeDuration(fFadeTime->Position() / 1000.0);
    instance->SetEndMonDuration(fEndMon->Position());
    if (IRecycleBinPlaylist* bin = instance->GetRecycleBin())
        bin->SetMaxSize(fRecycleBin->Position());
    const int priority = qMax(0, fPriority->currentIndex());
    // The system is asked only for a real change. A refusal arrives as an exception and is caught
    // here, so it is reported while the settings applied above stay in effect.
    if (priority != GetProcessPriority()) {
        try {
            SetProcessPriority(priority);
        } catch (const Exception& e) {
            // Calling an empty std::function would throw, so without a handler the refusal passes
            // silently.
            if (ShowError)
                ShowError(e.Message());
        }
    }
}

void TSettingsConfigPageForm::SaveConfig()
{
    IInstanceData* instance = Instance();
    IConfiguration* config = instance ? instance->GetConfig() : nullptr;
    if (!config)
        return;
    // Taken from the instance, not from the edit: 1.5 seconds in effect is written as 1500.
    config->WriteInteger(cMain, cOptions, QStringLiteral("FadeOutDuration"),
                         FadeMillisecondsOf(instance->GetDefaultFadeDuration()));
    config->WriteInteger(cMain, cOptions, QStringLiteral("EndMonDuration"), int(instance->GetEndMonDuration()));
    // The chosen class, even one the system refused now: start-up tries it
    // again and runs on when it is refused there.
    config->WriteInteger(cMain, cOptions, QStringLiteral("PriorityClass"), qMax(0, fPriority->currentIndex()));
    // The bin's own limit is what gets stored; the edit's number stands in when the instance has
    // no bin.
    if (IRecycleBinPlaylist* bin = instance->GetRecycleBin())
        config->WriteInteger(cMain, cOptions, QStringLiteral("RecycleBinSize"), bin->GetMaxSize());
    else
        config->WriteInteger(cMain, cOptions, QStringLiteral("RecycleBinSize"), fRecycleBin->Position());
    // From here on the values have no counterpart in ApplyConfig; they come from the controls and
    // reach nothing but the configuration.
    config->WriteString(cMain, QStringLiteral("CustomTextExport"), QStringLiteral("Format"), fCustomTextFormat->text());
    config->WriteString(cMain, cOptions, QStringLiteral("IconFolder"), fIconFolder->Text());
    config->WriteInteger(QStringLiteral("gui"), cSearch, QStringLiteral("MinChars"), fSearchMinChars->Position());
    config->WriteInteger(QStringLiteral("gui"), cSearch, QStringLiteral("Limit"), fSearchLimit->Position());
    config->WriteString(cMain, cOptions, QStringLiteral("ExportFilenameFormat"), fExportFilenameFormat->text());
}
