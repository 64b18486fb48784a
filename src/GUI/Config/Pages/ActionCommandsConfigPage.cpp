#include "GUI/Config/Pages/ActionCommandsConfigPage.h"

#include "Actions/ActionCommandIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"

#include <QDir>

KV_DEFINE_CLASS(TActionCommandsConfigPageForm, [](TClassInfoBuilder<TActionCommandsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Actions\\Commands")));
    b.Attribute(RuntimeConfigPageAttribute());
    b.Attribute(AddClassesGUIDAttribute(IActionCommand::InterfaceID()));
})

TActionCommandsConfigPageForm::TActionCommandsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TConfigObjectListConfigPageForm(iParent, iInstance)
{
    if (IActionCommandController* controller = iInstance ? iInstance->GetActionCommandController() : nullptr)
        fCommands = controller->GetCommands();
    SetList(fCommands.Get());
}

TActionCommandsConfigPageForm::~TActionCommandsConfigPageForm() = default;

void TActionCommandsConfigPageForm::ApplyConfig()
{
    if (!fCommands || !Instance())
        return;
    fCommands->SaveToFile(QDir(Instance()->GetConfigFolder()).filePath(QStringLiteral("ActionCommands.json")));
}
