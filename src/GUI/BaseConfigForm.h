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
//   chooses the most specific registered form for an object. OK checks the
//   input (ValidateInput: a refused control is shown, its tab sheets made
//   current, and the dialog stays open), saves and closes; Apply checks and
//   saves in one update of the object and stays open (what it saved stays
//   when the dialog is cancelled later); Cancel runs DoCancel and closes.
//   Embedded, the form has neither border nor buttons and lives inside
//   another window.
// - TBaseConfigPageForm: a page of the configuration dialog with its
//   ApplyConfig (to the running system), SaveConfig (to the configuration)
//   and ConfigChanged (another page changed the configuration's structure)
//   hooks; ConfigPathAttribute places it in the dialog's tree, and
//   RequestClose asks the dialog to close without saving.
//
// The class data of both is read once into their class configurations
// (TBaseConfigFormClassConfig, TBaseConfigPageFormClassConfig).
//
// Forms are GUI objects: create and use them on the GUI thread.

#include "Foundation/ClassInfo.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Interface.h"
#include "GUI/Windows/BaseInstanceForm.h"

#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <QList>

#include <functional>
#include <memory>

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

// Marks a page class that the running instance's Control Panel can show;
// other pages only exist in the configuration program.
class RuntimeConfigPageAttribute : public TCustomAttribute
{
public:
    RuntimeConfigPageAttribute() = default;
};

class TBaseConfigFormClassConfig : public TBaseInstanceFormClassConfig
{
    KV_CLASS(TBaseConfigFormClassConfig, TBaseInstanceFormClassConfig)

public:
    explicit TBaseConfigFormClassConfig(TClass iClass);

    // One per SupportsObjectAttribute, in attribute order, the root
    // ancestor's first.
    const QList<QUuid>& SupportedGUIDs() const { return fSupportedGUIDs; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QList<QUuid> fSupportedGUIDs;
};

class TBaseConfigForm : public TBaseInstanceForm
{
    KV_CLASS(TBaseConfigForm, TBaseInstanceForm)

public:
    TBaseConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseConfigForm() override;

    // Raise EIntfCastError for an object that is no program object. Load
    // makes iObject the edited object (held); an empty caption becomes the
    // object's class description (when it is an update object); then
    // DoLoad and AfterLoad. Save runs DoSave in one update of the object.
    void Load(IInterface* iObject);
    void Save(IInterface* iObject);
    // The edited object; null before Load.
    IInterface* Object() const { return fObject.Get(); }

    // OK: CanSave, DoSave, close with Accepted. An EAbort on the way is
    // swallowed, another error is shown; either keeps the dialog open.
    void accept() override;
    // Cancel: DoCancel (its errors shown), then close with Rejected anyway.
    void reject() override;
    // Apply: CanSave, then Save; the dialog stays open.
    void Apply();
    // ValidateInput's answer: false (the message shown, the control's tab
    // sheets made current and the control focused) when it refused.
    bool CanSave();

    bool Embedded() const { return fEmbedded; }
    // The standard parts (CreateStandardPanels); null without them.
    QWidget* ButtonsPanel() const { return fButtonsPanel; }
    QPushButton* OkButton() const { return fOkButton; }
    QPushButton* CancelButton() const { return fCancelButton; }
    QPushButton* ApplyButton() const { return fApplyButton; }

    // True: no buttons, no border (for placing the form in another window).
    void SetEmbedded(bool iValue);

    // The match of a form class for an object: 1 for every supported
    // interface of the class and its ancestors, 0 when the object lacks one.
    static int SupportsObject(TClass iFormClass, IInterface* iObject);
    // The class FindFormClass chooses; false when there is none.
    static bool TryGetClassForObject(IInterface* iObject, TClass& oClass);
    // A new form of the chosen class, loaded with iObject; raises Exception
    // "No configuration dialog class found" when there is none. The caller
    // owns the form.
    static std::unique_ptr<TBaseConfigForm> AutoCreate(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                                       IInterface* iObject, bool iEmbedded);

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
    // For a new object: true without a form (the object is taken as it
    // is); else the form's PreConfigureObject first; when it refuses, the
    // object is not configured and the call returns false (the caller
    // discards the object). Otherwise as AutoRunForExistingObject.
    static bool AutoRunForNewObject(QWidget* iOwner, IInstanceData* iInstance, IInterface* iObject,
                                    IInterface* iContext);

protected:
    // Prepares a new object before its form shows (a form that asks for a
    // file first, say); false drops the object. Default: true.
    virtual bool PreConfigureObject(IInstanceData* iInstance, IInterface* iContext, IInterface* iObject);
    // Overrides call the inherited one (the linked controls) and add what
    // the links cannot express. The base also gives a still empty caption
    // "Configure %s" with the object's class description.
    virtual void DoLoad(IInterface* iObject);
    virtual void DoSave(IInterface* iObject);
    // After DoLoad; nothing in the base.
    virtual void AfterLoad() {}
    // When Cancel is pressed; nothing in the base.
    virtual void DoCancel() {}
    // A refusal names the control that holds the wrong input with its
    // message; a message without a control refuses nothing.
    virtual void ValidateInput(QString& /*oMessage*/, QWidget*& /*oControl*/) {}

    // The standard parts for forms that want them: the panel that takes the
    // form's controls above the OK, Cancel and Apply buttons.
    QWidget* CreateStandardPanels();

private:
    TRef<IInterface> fObject;
    bool fEmbedded = false;
    QWidget* fButtonsPanel = nullptr;
    QPushButton* fOkButton = nullptr;
    QPushButton* fCancelButton = nullptr;
    QPushButton* fApplyButton = nullptr;
};

class TBaseConfigPageFormClassConfig : public TBaseInstanceFormClassConfig
{
    KV_CLASS(TBaseConfigPageFormClassConfig, TBaseInstanceFormClassConfig)

public:
    explicit TBaseConfigPageFormClassConfig(TClass iClass);

    // From ConfigPathAttribute; empty without one.
    const QString& ConfigPath() const { return fConfigPath; }
    // Whether RuntimeConfigPageAttribute marks the page.
    bool RuntimeConfigPage() const { return fRuntimeConfigPage; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QString fConfigPath;
    bool fRuntimeConfigPage = false;
};

class TBaseConfigPageForm : public QWidget
{
    KV_ROOT_CLASS(TBaseConfigPageForm)

public:
    using TVirtualConstructor = TBaseConfigPageForm*(QWidget* iParent, IInstanceData* iInstance);
    using TRequestCloseEvent = std::function<void(TBaseConfigPageForm* iSender)>;

    TBaseConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TBaseConfigPageForm() override;

    IInstanceData* Instance() const { return fInstance; }
    // Applies the page's controls to the running system.
    virtual void ApplyConfig() {}
    // Writes the page's settings into the configuration.
    virtual void SaveConfig() {}
    // Another page changed the structure of the configuration (the number
    // of playlists, the audio routing): lists that depend on it reload.
    virtual void ConfigChanged() {}

    // Asks the dialog that shows the page to close without saving (a page
    // that restored or imported a whole configuration): fires
    // OnRequestClose with the page when one is set.
    void RequestClose();
    void SetOnRequestClose(TRequestCloseEvent iEvent) { fOnRequestClose = std::move(iEvent); }

    static const TBaseConfigPageFormClassConfig& GetClassConfig(TClass iClass);
    const TBaseConfigPageFormClassConfig& GetClassConfig() const { return GetClassConfig(&ClassInfo()); }

private:
    IInstanceData* const fInstance;
    TRequestCloseEvent fOnRequestClose;
};
