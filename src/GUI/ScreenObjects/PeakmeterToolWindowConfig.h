#pragma once

// The level meter's dialog: page "Peakmeter" with "Orientation"
// ("Horizontal", "Vertical"), "Source" (the descriptions of the sources the
// level distributor knows; none selected when the configured one is not
// among them) and "Skin ID". OK stores the orientation, the selected
// source's ID (empty when none) and the skin ID.
//
// GUI thread only.

#include "GUI/Windows/BaseToolWindowConfigForm.h"
#include "modules/BassAudio/Mixers/LevelDistributorIntf.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class TPeakmeterToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TPeakmeterToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TPeakmeterToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TPeakmeterToolWindowConfigForm() override;

    QRadioButton* HorizontalButton() const { return fHorizontal; }
    QRadioButton* VerticalButton() const { return fVertical; }
    QComboBox* SourceBox() const { return fSource; }
    QLineEdit* SkinIDEdit() const { return fSkinID; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QList<TLevelSourceInfo> fSources;
    QRadioButton* fHorizontal = nullptr;
    QRadioButton* fVertical = nullptr;
    QComboBox* fSource = nullptr;
    QLineEdit* fSkinID = nullptr;
};
