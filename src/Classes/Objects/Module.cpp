#include "Classes/Objects/Module.h"

#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Persistence/FormClassRegistry.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/InstanceObject.h"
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

void ProvideClass(IFactory* iFactory, TClass iClass, qint32 iPriority)
{
    const TRef<IFactoryClass> adapter = TInstanceObject::CreateAdapter(iClass);
    for (TClass level = iClass; level; level = level->Parent()) {
        for (const QUuid& interfaceID : level->Interfaces())
            iFactory->RegisterClass(interfaceID, adapter, iPriority);
    }
}

void TModule::InitializeClasses()
{
    for (const TCustomAttribute* attribute : ClassInfo().Attributes()) {
        if (const auto* provides = AttributeAs<ProvidesClassAttribute>(*attribute))
            ProvideClass(Instance()->GetFactory(), provides->FactoryClassType(), provides->Priority());
        else if (const auto* form = AttributeAs<ProvidesFormAttribute>(*attribute))
            FormClassRegistry().RegisterClass(form->FormClassType(), form->Priority());
    }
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
