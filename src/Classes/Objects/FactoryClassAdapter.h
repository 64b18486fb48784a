#pragma once

// How the factory sees a class: its configured identity and description,
// and how to initialise it and create objects of it on an instance. The
// base adapter answers the descriptive part from the class configuration;
// the class families that can be created add the rest.

#include "Foundation/ClassConfig.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

class IInstanceData;

class IFactoryClass : public virtual IInterface
{
    KV_INTERFACE_ID("{34435683-11C6-4D53-9AEF-8CB3E4B00AA5}")
public:
    virtual QString GetClassID() const = 0;
    virtual QString GetClassDescription() const = 0;
    virtual QString GetClassTypeDescription() const = 0;
    virtual QString GetClassCategory() const = 0;
    virtual qint32 GetClassPriority() const = 0;
    virtual QString GetClassColor() const = 0;
    // True for the class ID and each other ID, compared exactly (case-sensitive).
    virtual bool SupportsClassID(const QString& iID) const = 0;
    virtual void InitializeClass(IInstanceData* iInstance) = 0;
    virtual TRef<IInterface> CreateInstance(IInstanceData* iInstance) = 0;

protected:
    ~IFactoryClass() override = default;
};

class TBaseFactoryClassAdapter : public TRefCounted, public IFactoryClass
{
    KV_ROOT_CLASS(TBaseFactoryClassAdapter)

public:
    using TVirtualConstructor = TBaseFactoryClassAdapter*(const TDefaultClassConfig& iClassConfig);

    // The configuration lives for the whole process; it is not owned.
    explicit TBaseFactoryClassAdapter(const TDefaultClassConfig& iClassConfig);

    QString GetClassID() const override;
    QString GetClassDescription() const override;
    QString GetClassTypeDescription() const override;
    QString GetClassCategory() const override;
    qint32 GetClassPriority() const override;
    QString GetClassColor() const override;
    bool SupportsClassID(const QString& iID) const override;

protected:
    ~TBaseFactoryClassAdapter() override;

    const TDefaultClassConfig& ClassConfig() const { return *fClassConfig; }

private:
    const TDefaultClassConfig* fClassConfig;
};

// An adapter of the class that iClassConfig's FactoryClassAdapterClass
// names, on that configuration. Raises EClassNotCreatable when the
// configuration names none or an adapter class that cannot be created.
TRef<IFactoryClass> CreateFactoryClassAdapter(const TDefaultClassConfig& iClassConfig);
