#pragma once

// TClockBrowserForm ("ClockBrowser", "Clock"): a digital clock filling the
// pane. A 100 ms timer shows the instance's time (its time correction
// included) in the system's long time format.
//
// GUI thread only.

#include "GUI/Browsers/BaseBrowserForm.h"

class QLabel;
class QTimer;

class TClockBrowserForm : public TBaseBrowserForm
{
    KV_CLASS(TClockBrowserForm, TBaseBrowserForm)

public:
    TClockBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext, IInstanceData* iInstance);
    TClockBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext, IInstanceData* iInstance);
    ~TClockBrowserForm() override;

    TBrowserImage GetImage() const override { return biClock; }
    // What each tick does.
    void Tick();
    QLabel* Label() const { return lblTime; }
    QTimer* Timer() const { return fTimer; }
    QString Format() const { return fFormat; }

private:
    void FormCreate();

    QLabel* lblTime = nullptr;
    QTimer* fTimer = nullptr;
    QString fFormat;
};
