#include "Classes/Module.h"

#include "Classes/FormClassRegistry.h"
#include "Foundation/StringsAdapter.h"

KV_DEFINE_CLASS(TModule, [](TClassInfoBuilder<TModule>&) {})

TModule::TModule(IInstanceData* iInstance) : TUpdateObject(iInstance)
{
}

TModule::~TModule() = default;

TRef<IStrings> TModule::GetCommandList()
{
    return MakeRef<TStringsAdapter>();
}

void TModule::InitializeClasses()
{
    for (const ProvidesFormAttribute* form : ClassInfo().Attributes<ProvidesFormAttribute>())
        FormClassRegistry().RegisterClass(form->FormClassType(), form->Priority());
}

void TModule::Initialize()
{
}

void TModule::Finalize()
{
}

bool TModule::IsHidden() const
{
    return ClassInfo().FindAttribute<HiddenModuleAttribute>() != nullptr;
}
