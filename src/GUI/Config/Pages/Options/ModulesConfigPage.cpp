/*
 * Lists the modules of the instance in a two-column tree that is filled once, in the constructor.
 * The page has no SaveConfig of its own, so it displays the modules and adds nothing to what the
 * base class saves.
 */
#include "GUI/Config/Pages/Options/ModulesConfigPage.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TModulesConfigPageForm, [](TClassInfoBuilder<TModulesConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Advanced\\Modules")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TModulesConfigPageForm::TModulesConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(PageText("Enabled Modules"), this);
    auto* groupLayout = new QVBoxLayout(group);
    fList = new QTreeWidget(group);
    fList->setColumnCount(2);
    fList->setHeaderLabels({PageText("Name"), PageText("Description")});
    fList->setRootIsDecorated(false);
    fList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Without an instance or a module list the tree stays empty under its headers.
    if (IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr)
        for (int i = 0; i < modules->GetCount(); ++i) {
            // The TRef holds the module while its two texts are read; the row keeps only the
            // strings.
            const TRef<IModule> module = modules->GetItem(i);
            // The constructor adds the item to fList, which then owns it.
            new QTreeWidgetItem(fList, {module->GetObjectClassID(), module->GetObjectClassDescription()});
        }
    groupLayout->addWidget(fList);
    layout->addWidget(group);
}
