#pragma once

// TCartwallToolbar: the cartwall window's skinned toolbar, one button per
// TCartwallToolbarButtons value in a row: the left-aligned buttons from
// the left edge, the waveform panel filling the space between, ON, PFL
// and NEXT at the right edge. The window reacts to clicks and sets each
// button's enabled, active and visible state; the skin section
// "CartwallToolbar" can hide buttons (K + "ButtonVisible"), change
// captions, widths, margins and the button skins (prefixes "Button" and
// K + "Button"). A button with a popup menu shows it instead of reporting
// the click.
//
// GUI thread only.

#include "Cartwall/CartwallToolbarButtons.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class ISkinManager;
class QHBoxLayout;
class QMenu;
class TALButton;
class TALButtonSkin;

class TCartwallToolbar
{
public:
    TCartwallToolbar(QWidget* iPanel, ISkinManager* iSkinManager);
    ~TCartwallToolbar();

    using TClickEvent = std::function<void(TCartwallToolbarButtons, Qt::KeyboardModifiers)>;
    void SetOnButtonClick(TClickEvent iEvent) { fOnButtonClick = std::move(iEvent); }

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
    struct TButtonInfo;

    void Repaint(TButtonInfo& iInfo);
    void ApplyVisibility(TButtonInfo& iInfo);
    void Arrange();
    void HandleClick(TButtonInfo& iInfo);

    QWidget* const fPanel;
    ISkinManager* const fSkinManager;
    QHBoxLayout* fLayout = nullptr;
    std::array<std::unique_ptr<TButtonInfo>, 12> fButtons;
    int fDefaultHeight = 40;
    TClickEvent fOnButtonClick;
};
