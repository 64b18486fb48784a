#pragma once

// The forms of the automix rules ("Edit Auto Mix Rule"):
// - TBaseAutoMixRuleConfigForm: the item types the first and the second
//   item of a pair must have, side by side as check lists.
// - TBaseOverlayAutoMixRuleConfigForm: adds the overlay's settings: the
//   ducking level (dB), the fade duration and the margins (ms, digits only)
//   and where a short first item goes.

#include "GUI/BaseConfigForm.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>

class TBaseAutoMixRuleConfigForm : public TBaseConfigForm
{
    KV_CLASS(TBaseAutoMixRuleConfigForm, TBaseConfigForm)

public:
    TBaseAutoMixRuleConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseAutoMixRuleConfigForm() override;

    QListWidget* Item1TypeList() const { return fItem1TypeList; }
    QListWidget* Item2TypeList() const { return fItem2TypeList; }

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;
    // The grid below the conditions, for the settings of subclasses.
    QGridLayout* Grid() const { return fGrid; }

private:
    QGridLayout* fGrid = nullptr;
    QListWidget* fItem1TypeList = nullptr;
    QListWidget* fItem2TypeList = nullptr;
};

class TBaseOverlayAutoMixRuleConfigForm : public TBaseAutoMixRuleConfigForm
{
    KV_CLASS(TBaseOverlayAutoMixRuleConfigForm, TBaseAutoMixRuleConfigForm)

public:
    TBaseOverlayAutoMixRuleConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseOverlayAutoMixRuleConfigForm() override;

    QLineEdit* DuckLevelEdit() const { return fDuckLevelEdit; }
    QLineEdit* FadeDurationEdit() const { return fFadeDurationEdit; }
    QLineEdit* MarginEdit() const { return fMarginEdit; }
    QLineEdit* CueMarginEdit() const { return fCueMarginEdit; }
    QComboBox* PlacementCombo() const { return fPlacementCombo; }

private:
    QLineEdit* fDuckLevelEdit = nullptr;
    QLineEdit* fFadeDurationEdit = nullptr;
    QLineEdit* fMarginEdit = nullptr;
    QLineEdit* fCueMarginEdit = nullptr;
    QComboBox* fPlacementCombo = nullptr;
};

// The forms of this unit, for the module that provides the rules.
QList<TClass> AutoMixRuleFormClasses();
