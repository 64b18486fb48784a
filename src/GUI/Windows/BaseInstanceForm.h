#pragma once

// TBaseInstanceForm: the base of the windows that belong to a running
// instance (panels, tool and helper windows, editors, configuration
// dialogs and pages). Each gets
// - the instance and the context it was opened in: a form context
//   (GUI/Windows/FormContext.h) is copied, any other context object is
//   held, so the form outlives a context its caller made for the call;
// - a message queue of its own served on the GUI thread, whose messages go
//   to DoProcessMessage; it observes the skin manager from the start, and
//   descendants subscribe it to more (MessageQueue());
// - a 64-bit object ID by which it is known as a sender (SendFormMessage);
// - a skin hook: LoadSkin on the first show and, with SkinChanged, on
//   every MSG_SKIN_CHANGE (also while hidden);
// - a saved position: with a PreferencesSectionAttribute the window's
//   position is restored on the first show and saved when it goes
//   (configuration category "position").
//
// What a form class declares by attributes is read once into its class
// configuration (TBaseInstanceFormClassConfig, or the descendant type a
// ClassConfigClassAttribute of a descendant base names).
//
// GUI thread only.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/ClassConfig.h"
#include "Foundation/ClassInfo.h"
#include "Foundation/CustomAttribute.h"
#include "Foundation/Interface.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class IInstanceData;
class ISkinManager;
class QShowEvent;
class TMessageQueue;

// The configuration section under which a form keeps its window position.
class PreferencesSectionAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

// What the form classes declare: the default class data and the section of
// the saved window position.
class TBaseInstanceFormClassConfig : public TDefaultClassConfig
{
    KV_CLASS(TBaseInstanceFormClassConfig, TDefaultClassConfig)

public:
    explicit TBaseInstanceFormClassConfig(TClass iClass);

    // From PreferencesSectionAttribute; empty without one.
    const QString& PreferencesSection() const { return fPreferencesSection; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QString fPreferencesSection;
};

class TBaseInstanceForm : public QDialog
{
    KV_ROOT_CLASS(TBaseInstanceForm)

public:
    using TVirtualConstructor = TBaseInstanceForm*(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    TBaseInstanceForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseInstanceForm() override;

    IInstanceData* Instance() const { return fInstance; }
    // The form's own copy of a form context, or the context object held.
    IInterface* Context() const { return fContext.Get(); }
    TObjectID GetObjectID() const { return fObjectID; }
    // The instance's skin manager; null without a core GUI module.
    ISkinManager* SkinManager() const;
    // Default: the class configuration's PreferencesSection.
    virtual QString GetPreferencesSection() const;

    // The class configuration of a form class (raises EAssertionFailed for
    // a class configured by another type).
    static const TBaseInstanceFormClassConfig& GetClassConfig(TClass iClass);
    const TBaseInstanceFormClassConfig& GetClassConfig() const { return GetClassConfig(&ClassInfo()); }

    // The process-wide form registry (what modules' ProvidesFormAttribute
    // enter): iClass under itself and each ancestor, by descending
    // priority, equal priorities in registration order.
    static void RegisterClass(TClass iClass, qint32 iPriority);
    // iBase and its registered descendants in that order.
    static QList<TClass> GetRegisteredClasses(TClass iBase);

    // Broadcasts a message from the form's object ID.
    void SendFormMessage(TMessageType iMessageType);
    void SendFormMessageWithData(TMessageType iMessageType, const TVariantArray& iData);

protected:
    // Null when the instance has no message bus.
    TMessageQueue* MessageQueue() const { return fMessageQueue.get(); }

    // The base re-skins on MSG_SKIN_CHANGE; overrides pass what they do not
    // handle on.
    virtual void DoProcessMessage(const TMessageRec& iMessage);
    // Runs once, on the first show: restores the saved position when the
    // class has a preferences section.
    virtual void RestorePosition();
    // (Re)applies skin colours and fonts; empty in the base.
    virtual void LoadSkin() {}
    // After a skin change, following LoadSkin; empty in the base.
    virtual void SkinChanged() {}

    void showEvent(QShowEvent* iEvent) override;

private:
    const TRef<IInterface> fContext;
    IInstanceData* const fInstance;
    TRef<ISkinManager> fSkinManager;
    TObjectID fObjectID = 0;
    std::unique_ptr<TMessageQueue> fMessageQueue;
    bool fFirstFormShow = true;
    // Taken on the first show, when the most derived class is known; the
    // destructor only sees the base.
    QString fPositionSection;
};
