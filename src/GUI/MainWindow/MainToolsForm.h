#pragma once

// The tools window ("Tools") that holds the main window's screen objects
// placed in it. Its position is kept under "MainTools"; closing only hides it.
//
// A screen object goes in by its placement: "top" ones stack downwards in
// the order they come and keep their height, "bottom" ones likewise above
// the lower edge, "left" and "right" ones keep their width beside the
// middle, and the "middle" ones share what is left. Each sits with a margin
// of cItemMargin on every side. GUI thread only.

#include "GUI/KestrovaGUITypes.h"
#include "GUI/Windows/BaseInstanceForm.h"

class QBoxLayout;
class TBaseToolWindowForm;

class TMainToolsForm : public TBaseInstanceForm
{
    KV_CLASS(TMainToolsForm, TBaseInstanceForm)

public:
    static constexpr int cItemMargin = 3;
    // The client height beyond the items' heights.
    static constexpr int cExtraHeight = 4;
    static constexpr int cDefaultWidth = 300;

    TMainToolsForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);

    // The five placements inside the tools window.
    static bool IsToolsWindowPlacement(TToolWindowPlacement iPlacement);
    // The height an item of iPreferredHeight takes: with its margins above and below.
    static int ItemHeight(int iPreferredHeight) { return iPreferredHeight + 2 * cItemMargin; }

    // Takes iForm into the window by its placement, as a child; returns the
    // height it takes (ItemHeight of its preferred height), or -1 and leaves
    // the form alone when its placement is not one of the tools window's.
    int AddToolWindowForm(TBaseToolWindowForm* iForm);
    int ItemCount() const { return fItemCount; }
    // The client height that fits the items added so far: the sum of their
    // heights + cExtraHeight.
    int ItemsHeight() const { return fItemsHeight + cExtraHeight; }

protected:
    void closeEvent(QCloseEvent* iEvent) override;

private:
    QBoxLayout* fTop = nullptr;
    QBoxLayout* fLeft = nullptr;
    QBoxLayout* fFill = nullptr;
    QBoxLayout* fRight = nullptr;
    QBoxLayout* fBottom = nullptr;
    int fItemCount = 0;
    int fItemsHeight = 0;
};
