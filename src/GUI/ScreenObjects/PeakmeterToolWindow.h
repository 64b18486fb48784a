#pragma once

// The level meter screen object ("Peakmeter"): one level source of the
// instance's level distributor (a player, a device, an encoder ...) on a
// TPeakmeter. Stored after the tool-window keys: "Orientation"
// ("Horizontal", "Vertical"), "SourceID" and "SkinID" (a skin section of its
// own that overrides the meter's common one). An empty or unknown source ID
// shows no level. The context menu lists the sources the distributor knew
// when the window was made; a source picked there stays for the window's
// life (it is not stored) and wins over the configured one.
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "GUI/PeakmeterTypes.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"

#include <QList>

class QMenu;
class TPeakmeter;

// The instance's level distributor; null without an audio module.
TRef<ILevelDistributor> LevelDistributorOf(IInstanceData* iInstance);

class IPeakmeterToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{3C9E5A27-B84F-4D16-A0C3-6F1D29E7B584}")
public:
    virtual TPeakmeterOrientation GetOrientation() const = 0;
    virtual void SetOrientation(TPeakmeterOrientation iValue) = 0;
    virtual QString GetSourceID() const = 0;
    virtual void SetSourceID(const QString& iValue) = 0;
    virtual QString GetSkinID() const = 0;
    virtual void SetSkinID(const QString& iValue) = 0;

protected:
    ~IPeakmeterToolWindow() override = default;
};

class TPeakmeterToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IPeakmeterToolWindow
{
    KV_CLASS(TPeakmeterToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TPeakmeterToolWindowConfigObject(IInstanceData* iInstance);

    TPeakmeterOrientation GetOrientation() const override;
    void SetOrientation(TPeakmeterOrientation iValue) override;
    QString GetSourceID() const override;
    void SetSourceID(const QString& iValue) override;
    QString GetSkinID() const override;
    void SetSkinID(const QString& iValue) override;

protected:
    ~TPeakmeterToolWindowConfigObject() override;

private:
    TPeakmeterOrientation fOrientation = poHorizontal;
    QString fSourceID;
    QString fSkinID;
};

class TPeakmeterToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TPeakmeterToolWindowForm, TBaseToolWindowForm)

public:
    TPeakmeterToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                             IInstanceData* iInstance);
    ~TPeakmeterToolWindowForm() override;

    // Orientation and skin section; the configured source unless one was
    // picked from the menu.
    void ApplyConfig() override;

    TPeakmeter* Meter() const { return fMeter; }
    const QString& SourceID() const { return fSourceID; }
    const QList<TLevelSourceInfo>& AvailableSources() const { return fAvailableSources; }
    // The context menu as it opens: one radio item per source, the current
    // one checked.
    QMenu* SourceMenu();
    // What choosing a source in the menu does.
    void SelectSource(const QString& iID);

private:
    void ShowSource();

    TPeakmeter* fMeter = nullptr;
    QMenu* fMenu = nullptr;
    QString fSourceID;
    QString fSkinID;
    bool fSourceIDOverridden = false;
    QList<TLevelSourceInfo> fAvailableSources;
};
