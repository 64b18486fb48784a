#pragma once

// The LED clock screen object ("LEDClock", "LED Clock"): one LED clock
// filling its window, in the stored "DotColor" (default fixed red) and
// "BackgroundColor" (default fixed black), each the text form of a colour
// configuration written after the tool-window keys; an empty or missing
// value keeps the colour.
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "Classes/Config/ColorConfig.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

class TLEDClock;

class ILEDClockToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{8F2C6A14-D9E3-4B07-A5C1-3E7B90D4F628}")
public:
    virtual TColorConfig GetDotColor() const = 0;
    virtual void SetDotColor(const TColorConfig& iValue) = 0;
    virtual TColorConfig GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(const TColorConfig& iValue) = 0;

protected:
    ~ILEDClockToolWindow() override = default;
};

class TLEDClockToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual ILEDClockToolWindow
{
    KV_CLASS(TLEDClockToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TLEDClockToolWindowConfigObject(IInstanceData* iInstance);

    TColorConfig GetDotColor() const override;
    void SetDotColor(const TColorConfig& iValue) override;
    TColorConfig GetBackgroundColor() const override;
    void SetBackgroundColor(const TColorConfig& iValue) override;

protected:
    ~TLEDClockToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    TColorConfig fDotColor;
    TColorConfig fBackgroundColor;
};

class TLEDClockToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TLEDClockToolWindowForm, TBaseToolWindowForm)

public:
    TLEDClockToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                            IInstanceData* iInstance);
    ~TLEDClockToolWindowForm() override;

    void ApplyConfig() override;
    // 150 pixels.
    int GetPreferredHeight() const override;

    TLEDClock* LEDClock() const { return fLEDClock; }

private:
    TLEDClock* fLEDClock = nullptr;
};
