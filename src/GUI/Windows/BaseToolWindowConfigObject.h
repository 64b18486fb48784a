#pragma once

// TBaseToolWindowConfigObject: the configuration of a screen object (a
// clock, a countdown, a button ... shown above or below the browser, in the
// tools window or as a window of its own). Stored keys: "Position" (the
// placement's key), "BorderWidth", "BorderColor", "AutoHide" (only written
// when the class has twcAutoHide), "RemoteID" (only written when the class
// has twcExecuteCommand), "CustomCaption". Both optional keys are read
// whatever the class can do, and so is the older "Align" ("Top", "Bottom").
//
// A class names what it can do with ToolWindowCapabilityAttributes, one per
// capability.

#include "Foundation/ColorTools.h"
#include "GUI/Windows/FormConfigObject.h"

// One capability of a screen object class.
class ToolWindowCapabilityAttribute : public TSingleAttribute<TToolWindowCapability>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseToolWindowClassConfig : public TFormConfigObjectClassConfig
{
    KV_CLASS(TBaseToolWindowClassConfig, TFormConfigObjectClassConfig)

public:
    explicit TBaseToolWindowClassConfig(TClass iClass);

    TToolWindowCapabilities Capabilities() const { return fCapabilities; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    TToolWindowCapabilities fCapabilities;
};

// The default border colour: the button face.
inline constexpr TColor clBtnFace = clSystemColor | 15;

class TBaseToolWindowConfigObject : public TFormConfigObject, public virtual IToolWindow
{
    KV_CLASS(TBaseToolWindowConfigObject, TFormConfigObject)

public:
    explicit TBaseToolWindowConfigObject(IInstanceData* iInstance);

    TToolWindowCapabilities GetCapabilities() const override;
    // The custom caption when set, else the class description.
    QString GetCaption() const override;

    // Under the read lock.
    TToolWindowPlacement GetPlacement() const override;
    void SetPlacement(TToolWindowPlacement iValue) override;
    qint32 GetBorderWidth() const override;
    void SetBorderWidth(qint32 iValue) override;
    TColor GetBorderColor() const override;
    void SetBorderColor(TColor iValue) override;
    bool GetAutoHide() const override;
    void SetAutoHide(bool iValue) override;
    QString GetRemoteID() const override;
    void SetRemoteID(const QString& iValue) override;
    QString GetCustomCaption() const override;
    void SetCustomCaption(const QString& iValue) override;

protected:
    ~TBaseToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    TToolWindowPlacement fPlacement = twcBrowserTop;
    qint32 fBorderWidth = 0;
    TColor fBorderColor = clBtnFace;
    bool fAutoHide = false;
    QString fRemoteID;
    QString fCustomCaption;
};
