#pragma once

// Modules: the program is assembled from one module per area of optional or
// pluggable functionality. A module is a class derived from TModule that
// main() registers once (ModuleRegistry.h); each instance creates one object
// of every registered module class, lets each provide what its class
// attributes declare (InitializeClasses), then initialises all of them, and
// finalises them in reverse order at the end (ModuleList.h).
//
// A module's constructor only stores; threads, timers and connections start
// in Initialize, when every module has provided its classes.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

#include <utility>

class IFactory;
class IStrings;

// ---- class attributes of module classes ----

// The module is hidden. Only the module's own class counts, not its ancestors.
class HiddenModuleAttribute : public TCustomAttribute
{
public:
    HiddenModuleAttribute() = default;
};

// The module provides iFactoryClassType to the instance's factory, with
// iPriority, under every interface the class and its ancestors declare
// (b.Implements<...>() in their descriptions).
class ProvidesClassAttribute : public TCustomAttribute
{
public:
    ProvidesClassAttribute(TClass iFactoryClassType, qint32 iPriority)
        : fFactoryClassType(iFactoryClassType), fPriority(iPriority)
    {
    }

    TClass FactoryClassType() const { return fFactoryClassType; }
    qint32 Priority() const { return fPriority; }

private:
    TClass fFactoryClassType;
    qint32 fPriority;
};

// Lists iClass with the factory, at iPriority, under every interface it and
// its ancestors declare: what a module does for each ProvidesClassAttribute.
void ProvideClass(IFactory* iFactory, TClass iClass, qint32 iPriority);

// The module provides the window class iFormClassType, with iPriority, to the
// GUI framework's form registry (FormClassRegistry.h).
class ProvidesFormAttribute : public TCustomAttribute
{
public:
    ProvidesFormAttribute(TClass iFormClassType, qint32 iPriority)
        : fFormClassType(iFormClassType), fPriority(iPriority)
    {
    }

    TClass FormClassType() const { return fFormClassType; }
    qint32 Priority() const { return fPriority; }

private:
    TClass fFormClassType;
    qint32 fPriority;
};

// The module provides a run mode: iID is what "-mode" or the "RunMode"
// setting names; when neither names one, the start-up takes the provided main
// window of the highest priority. Read by the start-up, not by the module.
class ProvidesMainWindowAttribute : public TCustomAttribute
{
public:
    ProvidesMainWindowAttribute(QString iID, TClass iWindowClassType, qint32 iPriority)
        : fID(std::move(iID)), fWindowClassType(iWindowClassType), fPriority(iPriority)
    {
    }

    const QString& ID() const { return fID; }
    TClass WindowClassType() const { return fWindowClassType; }
    qint32 Priority() const { return fPriority; }

private:
    QString fID;
    TClass fWindowClassType;
    qint32 fPriority;
};

// ---- the module ----

class IModule : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{5B2E9C47-1A6D-4F38-9E0B-7C3D8A1F2E65}")
public:
    // The text commands the module adds to the instance's command list; a
    // new list per call.
    virtual TRef<IStrings> GetCommandList() = 0;
    // Provides what the attributes of the module's own class declare (not
    // those of ancestor module classes), in declaration order.
    virtual void InitializeClasses() = 0;
    // Once, after every module of the instance has provided its classes.
    virtual void Initialize() = 0;
    // Once, at the instance's tear-down: stop threads and queues here.
    virtual void Finalize() = 0;
    // The module's own class declares HiddenModuleAttribute.
    virtual bool IsHidden() const = 0;

protected:
    ~IModule() override = default;
};

// A module that looks over what all modules set up: ModulesLoaded runs
// once, after Initialize of every module (in load order). A failure is
// logged and the start goes on.
class IModulesLoadedHandler : public virtual IInterface
{
    KV_INTERFACE_ID("{8E4A1C37-5B92-4D06-A7F3-2C19E6B50D84}")
public:
    virtual void ModulesLoaded() = 0;

protected:
    ~IModulesLoadedHandler() override = default;
};

class TModule : public TUpdateObject, public virtual IModule
{
    KV_CLASS(TModule, TUpdateObject)

public:
    explicit TModule(IInstanceData* iInstance);

    // The base gives an empty list.
    TRef<IStrings> GetCommandList() override;
    // Modules provide through their class attributes and leave this as it
    // is; an override calls it first.
    void InitializeClasses() override;
    // The base does nothing.
    void Initialize() override;
    // The base does nothing: the instance is held without a reference.
    void Finalize() override;
    bool IsHidden() const final;

protected:
    ~TModule() override;
};
