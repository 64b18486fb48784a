/*
 * Registers the classes that a module class names in its attributes. InitializeClasses reads those
 * attributes and passes factory classes on to ProvideClass and forms to the form class registry.
 * Initialize and Finalize do nothing at this level.
 */
#include "Classes/Module.h"

#include "Classes/FactoryIntf.h"
#include "Classes/FormClassRegistry.h"
#include "Classes/InstanceDataIntf.h"
#include "Classes/InstanceObject.h"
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

namespace
{

void ProvideClass(IFactory* iFactory, const ProvidesClassAttribute& iProvides)
{
    // One adapter serves every interface of the class. Parents are walked too, as each level lists
    // its own interfaces; should one turn up twice, TFactory::RegisterClass drops the repeat by
    // its class ID.
    const TRef<IFactoryClass> adapter = TInstanceObject::CreateAdapter(iProvides.FactoryClassType());
    for (TClass level = iProvides.FactoryClassType(); level; level = level->Parent()) {
        for (const QUuid& interfaceID : level->Interfaces())
            iFactory->RegisterClass(interfaceID, adapter, iProvides.Priority());
    }
}

} // namespace

void TModule::InitializeClasses()
{
    for (const TCustomAttribute* attribute : ClassInfo().Attributes()) {
        if (const auto* provides = dynamic_cast<const ProvidesClassAttribute*>(attribute))
            ProvideClass(Instance()->GetFactory(), *provides);
        else if (const auto* form = dynamic_cast<const ProvidesFormAttribute*>(attribute))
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
    // The mere presence of the attribute decides.
    return ClassInfo().FindAttribute<HiddenModuleAttribute>() != nullptr;
}
