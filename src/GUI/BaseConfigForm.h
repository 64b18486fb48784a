#pragma once

// The thin form bases of the GUI framework that configuration dialogs and
// pages build on (Qt Widgets):
//
// - TBaseInstanceForm (GUI/Windows/BaseInstanceForm.h): the base of the
//   instance's windows.
// - TBaseConfigForm: the dialog that edits one object. DoLoad and DoSave
//   copy the object's persistent fields into and out of the form's controls
//   that carry a LinkToAttribute (Classes/FormControlBinding.h); a form
//   class names the interfaces of the objects it edits with
//   SupportsObjectAttribute, and the form registry (ProvidesFormAttribute)
//   chooses the most specific registered form for an object.
// - TBaseConfigPageForm: a page of the configuration dialog with its
//   ApplyConfig (to the running system) and SaveConfig (to the
//   configuration) hooks; ConfigPathAttribute places it in the dialog's tree.
//
// Forms are GUI objects: create and use them on the GUI thread.

#include "Foundation/ClassInfo.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Interface.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QDialog>
#include <QString>
#include <QUuid>
#include <QWidget>

class IInstanceData;
class QShowEvent;

// The interface an object must implement for the form class to edit it.
class SupportsObjectAttribute : public TSingleAttribute<QUuid>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// Where the configuration dialog lists a page: a backslash-separated path
// ("Advanced\Network Sync").
class ConfigPathAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseConfigForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseConfigForm, TBaseInstanceForm)

public:
    TBaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseConfigForm() override;

    // Raise EIntfCastError for an object that is no program object.
    void Load(IInterface* iObject);
    void Save(IInterface* iObject);

    // Whether the form class edits iObject: the object implements every
    // SupportsObjectAttribute interface of the form class, its own and its
    // ancestors'.
    static bool Supports(TClass iFormClass, IInterface* iObject);
    // The registered form class for iObject: of the forms it supports, the
    // one with the most supported interfaces, the higher priority first
    // among equals; null when none fits.
    static TClass FindFormClass(IInterface* iObject);
    // Shows the best form for iObject modally; true (and the object saved)
    // when it closes with OK. False when there is no form for it.
    static bool AutoRunForExistingObject(QWidget* iOwner, IInstanceData* iInstance, IInterface* iObject,
                                         IInterface* iContext);
    // For a new object: the form's PreConfigureObject first; when it
    // refuses, the object is not configured and the call returns false (the
    // caller discards the object). Otherwise as AutoRunForExistingObject.
    static bool AutoRunForNewObject(QWidget* iOwner, IInstanceData* iInstance, IInterface* iObject,
                                    IInterface* iContext);

protected:
    // Prepares a new object before its form shows (a form that asks for a
    // file first, say); false drops the object. Default: true.
    virtual bool PreConfigureObject(IInstanceData* iInstance, IInterface* iContext, IInterface* iObject);
    // Overrides call the inherited one (the linked controls) and add what
    // the links cannot express.
    virtual void DoLoad(IInterface* iObject);
    virtual void DoSave(IInterface* iObject);
};

class TBaseConfigPageForm : public QWidget
{
    KV_ROOT_CLASS(TBaseConfigPageForm)

public:
    TBaseConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBaseConfigPageForm() override;

    IInstanceData* Instance() const { return fInstance; }
    // Applies the page's controls to the running system.
    virtual void ApplyConfig() {}
    // Writes the page's settings into the configuration.
    virtual void SaveConfig() {}

private:
    IInstanceData* const fInstance;
};
