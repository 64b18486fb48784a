#pragma once

// The LED clock's dialog: page "Appearance" with the group "LED Clock"
// holding a running preview clock, and below it "Dot color:" and
// "Background color:", each a swatch and a "Select..." button that opens
// the colour-set dialog on the preview's colour. The base adds "Advanced".
//
// GUI thread only.

#include "Classes/Config/ColorConfig.h"
#include "GUI/Windows/BaseToolWindowConfigForm.h"

#include <functional>

class QLabel;
class TLEDClock;

class TLEDClockToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TLEDClockToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TLEDClockToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TLEDClockToolWindowConfigForm() override;

    // The colour-set dialog (tests answer it).
    std::function<bool(TColorConfig& ioColor, QWidget* iParent)> EditColor;

    TLEDClock* Preview() const { return fPreview; }
    QLabel* DotSwatch() const { return fDotSwatch; }
    QLabel* BackgroundSwatch() const { return fBackgroundSwatch; }
    void SelectDotColor();
    void SelectBackgroundColor();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    void ShowSwatches();

    TLEDClock* fPreview = nullptr;
    QLabel* fDotSwatch = nullptr;
    QLabel* fBackgroundSwatch = nullptr;
};
