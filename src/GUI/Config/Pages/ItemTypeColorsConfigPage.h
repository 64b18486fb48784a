#pragma once

// TItemTypeColorsConfigPageForm: the page "GUI\Item Colors" (also at run
// time): one panel per playlist item type in a grid of 4 columns and 8
// rows, painted with the type's colour (the button face when it has none).
// A left click picks a colour, a right-button press resets the type to no
// colour. ApplyConfig hands the colours to the core GUI module; SaveConfig
// writes one key per type in "gui" / "ItemTypeColors", empty for none.

#include "Foundation/ColorTools.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/CoreGUIModuleIntf.h"

#include <QLabel>

#include <array>
#include <functional>

class TItemTypeColorPanel;

class TItemTypeColorsConfigPageForm : public TBaseConfigPageForm
{
    KV_CLASS(TItemTypeColorsConfigPageForm, TBaseConfigPageForm)

public:
    TItemTypeColorsConfigPageForm(QWidget* iParent, IInstanceData* iInstance);
    ~TItemTypeColorsConfigPageForm() override;

    void ApplyConfig() override;
    void SaveConfig() override;

    const TPlaylistItemTypeColorArray& Colors() const { return fColors; }
    QLabel* Panel(int iType) const;
    // What a left click and a right-button press on a panel do.
    void SelectColor(int iType);
    void ResetColor(int iType);

    // The colour dialog on the current colour; false for Cancel (tests
    // answer it).
    std::function<bool(TColor& ioColor)> ChooseColor;

private:
    void PaintPanel(int iType);

    TRef<ICoreGUIModule> fModule;
    TPlaylistItemTypeColorArray fColors{};
    std::array<TItemTypeColorPanel*, 32> fPanels{};
};
