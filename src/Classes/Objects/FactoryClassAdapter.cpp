/*
 * Describes a class to the factory from its configuration, and builds the adapter that does so.
 * The getters cache nothing: they read through the pointer taken at construction, so the
 * configuration must outlive the adapter. Creating and initialising objects is left to derived
 * adapters.
 */
#include "Classes/Objects/FactoryClassAdapter.h"

KV_DEFINE_CLASS(TBaseFactoryClassAdapter, [](TClassInfoBuilder<TBaseFactoryClassAdapter>&) {})

TBaseFactoryClassAdapter::TBaseFactoryClassAdapter(const TDefaultClassConfig& iClassConfig)
    : fClassConfig(&iClassConfig)
{
}

TBaseFactoryClassAdapter::~TBaseFactoryClassAdapter() = default;

QString TBaseFactoryClassAdapter::GetClassID() const
{
    return fClassConfig->ID();
}

QString TBaseFactoryClassAdapter::GetClassDescription() const
{
    return fClassConfig->Description();
}

QString TBaseFactoryClassAdapter::GetClassTypeDescription() const
{
    return fClassConfig->TypeDescription();
}

QString TBaseFactoryClassAdapter::GetClassCategory() const
{
    return fClassConfig->Category();
}

// RegisterClass takes its own iPriority argument, so this configured value does not by itself
// order the registry.
qint32 TBaseFactoryClassAdapter::GetClassPriority() const
{
    return fClassConfig->Priority();
}

QString TBaseFactoryClassAdapter::GetClassColor() const
{
    return fClassConfig->Color();
}

bool TBaseFactoryClassAdapter::SupportsClassID(const QString& iID) const
{
    return iID == fClassConfig->ID() || fClassConfig->OtherIDs().contains(iID);
}

TRef<IFactoryClass> CreateFactoryClassAdapter(const TDefaultClassConfig& iClassConfig)
{
    const TClass adapterClass = iClassConfig.FactoryClassAdapterClass();
    // Tested before NewInstance, which needs a class; the message names the configured class,
    // since there is no adapter to name.
    if (!adapterClass)
        throw EClassNotCreatable(
            QStringLiteral("No factory adapter class is set for %1").arg(iClassConfig.Class()->ClassName()));
    return TRef<IFactoryClass>::Adopt(adapterClass->NewInstance<TBaseFactoryClassAdapter>(iClassConfig));
}
