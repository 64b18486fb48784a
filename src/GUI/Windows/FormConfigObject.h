#pragma once

// TFormConfigObject: a configuration object that knows the form class that
// shows it (FormClassAttribute on its class) and creates that window on
// request. The form class derives from TBaseConfigObjectForm.

#include "Classes/Config/ConfigObject.h"
#include "Classes/Persistence/SerializableObject.h"
#include "GUI/Windows/ToolWindowIntf.h"

// The form class (derived from TBaseConfigObjectForm) that shows objects of
// the class; the most derived declaration wins.
class FormClassAttribute : public TSingleAttribute<TClass>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TFormConfigObjectClassConfig : public TSerializableObjectClassConfig
{
    KV_CLASS(TFormConfigObjectClassConfig, TSerializableObjectClassConfig)

public:
    explicit TFormConfigObjectClassConfig(TClass iClass);

    // Null when no class in the ancestry names one.
    TClass FormClass() const { return fFormClass; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    TClass fFormClass = nullptr;
};

class TFormConfigObject : public TConfigObject, public virtual IFormConfigObject
{
    KV_CLASS(TFormConfigObject, TConfigObject)

public:
    explicit TFormConfigObject(IInstanceData* iInstance);

    // Raises EAssertionFailed when the class names no creatable form class.
    TBaseConfigObjectForm* CreateFormInstance(QWidget* iOwner, IInterface* iContext) override;
    const TFormConfigObjectClassConfig& GetFormClassConfig() const;

protected:
    ~TFormConfigObject() override;
};
