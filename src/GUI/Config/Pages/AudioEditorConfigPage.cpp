#include "GUI/Config/Pages/AudioEditorConfigPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

const QString cMain = QStringLiteral("Kestrova");
const QString cSection = QStringLiteral("AudioEditor");

} // namespace

KV_DEFINE_CLASS(TAudioEditorConfigPageForm, [](TClassInfoBuilder<TAudioEditorConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Miscellaneous\\Audio Editor")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TAudioEditorConfigPageForm::TAudioEditorConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    layout->addStretch(1);
    fExecutable = new TPathEdit(this, TPathEdit::pkFile, PageText("Path to executable:"));
    // Programs here carry no extension: the executable filter lists only
    // files that may be run.
    fExecutable->Select = [this](const QString& iCurrent) {
        QFileDialog dialog(this, PageText("Path to executable:"), QFileInfo(iCurrent).path());
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setFilter(QDir::Files | QDir::Executable | QDir::AllDirs | QDir::NoDotAndDotDot);
        dialog.setNameFilters({PageText("Executable files (*)"), PageText("Any file (*)")});
        if (!iCurrent.isEmpty())
            dialog.selectFile(iCurrent);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    form->addRow(PageText("Path to executable:"), fExecutable);
    fParameters = new QLineEdit(this);
    form->addRow(PageText("Parameters:"), fParameters);
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr) {
        fExecutable->SetText(config->ReadString(cMain, cSection, QStringLiteral("Executable"), QString()));
        fParameters->setText(
            config->ReadString(cMain, cSection, QStringLiteral("Parameters"), QStringLiteral("\"$FILENAME\"")));
    }
}

TAudioEditorConfigPageForm::~TAudioEditorConfigPageForm() = default;

void TAudioEditorConfigPageForm::ApplyConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    config->WriteString(cMain, cSection, QStringLiteral("Executable"), fExecutable->Text());
    config->WriteString(cMain, cSection, QStringLiteral("Parameters"), fParameters->text());
}
