#pragma once

// TCartwallToolbar: the cartwall window's skinned toolbar, one button per
// TCartwallToolbarButtons value, made by the skinned button toolbar
// (ALButtonToolbar.h) from the enumeration's toolbar description: the
// left-aligned buttons from the left edge, the waveform panel filling the
// space between, ON, PFL and NEXT at the right edge. The window reacts to
// clicks and sets each button's enabled, active and visible state; the skin
// section "CartwallToolbar" can hide buttons (K + "ButtonVisible"), change
// captions, widths, margins and the button skins. A button with a popup
// menu shows it instead of reporting the click.
//
// GUI thread only.

#include "Cartwall/CartwallToolbarButtons.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Interface.h"
#include "GUI/Controls/ALButtonToolbar.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class ISkinManager;
class QMenu;
class TALButton;
class TALButtonSkin;

class TCartwallToolbar
{
public:
    TCartwallToolbar(QWidget* iPanel, ISkinManager* iSkinManager);
    ~TCartwallToolbar();

    using TClickEvent = std::function<void(TCartwallToolbarButtons, Qt::KeyboardModifiers)>;
    void SetOnButtonClick(TClickEvent iEvent);

    TALButton* GetButton(TCartwallToolbarButtons iButton) const;
    QWidget* GetButtonPanel(TCartwallToolbarButtons iButton) const;
    TALButtonSkin& GetSkin(TCartwallToolbarButtons iButton) const;
    void SetPopupMenu(TCartwallToolbarButtons iButton, QMenu* iMenu);
    void SetEnabled(TCartwallToolbarButtons iButton, bool iValue);
    bool GetEnabled(TCartwallToolbarButtons iButton) const;
    void SetActive(TCartwallToolbarButtons iButton, bool iValue);
    bool GetActive(TCartwallToolbarButtons iButton) const;
    // The panel shows when the window and the skin both let it.
    void SetVisible(TCartwallToolbarButtons iButton, bool iValue);
    bool IsShown(TCartwallToolbarButtons iButton) const;
    void SetCaption(TCartwallToolbarButtons iButton, const QString& iCaption);
    QString GetCaption(TCartwallToolbarButtons iButton) const;
    // Clicks the button as a press and release would.
    void Click(TCartwallToolbarButtons iButton);

    void LoadDefaultSkin();
    void LoadSkin(const IConfigValues& iValues);

private:
    std::unique_ptr<TALButtonToolbarController<TCartwallToolbarButtons>> fController;
};
