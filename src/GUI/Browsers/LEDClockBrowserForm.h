#pragma once

// TLEDClockBrowserForm ("LEDClockBrowser", "LED Clock"): the LED clock of
// the instance filling the pane.
//
// GUI thread only.

#include "GUI/Browsers/BaseBrowserForm.h"

class TLEDClock;

class TLEDClockBrowserForm : public TBaseBrowserForm
{
    KV_CLASS(TLEDClockBrowserForm, TBaseBrowserForm)

public:
    TLEDClockBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                         IInstanceData* iInstance);
    TLEDClockBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TLEDClockBrowserForm() override;

    TBrowserImage GetImage() const override { return biClock; }
    TLEDClock* Clock() const { return fClock; }

private:
    void FormCreate();

    TLEDClock* fClock = nullptr;
};
