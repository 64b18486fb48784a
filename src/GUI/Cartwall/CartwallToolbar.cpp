/*
 * Passes each toolbar call on to one button toolbar controller, made in the constructor for the
 * given panel and skin manager and owned by this object. Buttons are named by their enumeration
 * value throughout. Enabled, active and visible are set through the controller, while captions,
 * clicks and the enabled query go to the button it returns. Clicks travel back through the handler
 * set with SetOnButtonClick.
 */
#include "GUI/Cartwall/CartwallToolbar.h"

#include "GUI/Skins/SkinManagerIntf.h"

TCartwallToolbar::TCartwallToolbar(QWidget* iPanel, ISkinManager* iSkinManager)
    : fController(std::make_unique<TALButtonToolbarController<TCartwallToolbarButtons>>(
          iPanel, TRef<ISkinManager>(iSkinManager)))
{
}

TCartwallToolbar::~TCartwallToolbar() = default;

// The handler moves into the closure the controller gets, which drops the sender object and passes
// on the button and the keyboard modifiers. An empty function is allowed: the check makes a click
// do nothing instead of throwing std::bad_function_call.
void TCartwallToolbar::SetOnButtonClick(TClickEvent iEvent)
{
    fController->SetOnButtonClick(
        [event = std::move(iEvent)](QObject*, TCartwallToolbarButtons iButton, Qt::KeyboardModifiers iShift) {
            if (event)
                event(iButton, iShift);
        });
}

TALButton* TCartwallToolbar::GetButton(TCartwallToolbarButtons iButton) const { return fController->GetButton(iButton); }
QWidget* TCartwallToolbar::GetButtonPanel(TCartwallToolbarButtons iButton) const
{
    return fController->GetButtonPanel(iButton);
}
TALButtonSkin& TCartwallToolbar::GetSkin(TCartwallToolbarButtons iButton) const { return fController->GetSkin(iButton); }
void TCartwallToolbar::SetPopupMenu(TCartwallToolbarButtons iButton, QMenu* iMenu)
{
    fController->SetPopupMenu(iButton, iMenu);
}
void TCartwallToolbar::SetEnabled(TCartwallToolbarButtons iButton, bool iValue) { fController->SetEnabled(iButton, iValue); }
// Asks the widget itself, and Qt reports a widget as disabled while a parent is disabled, so this
// can be false after SetEnabled(iButton, true).
bool TCartwallToolbar::GetEnabled(TCartwallToolbarButtons iButton) const { return GetButton(iButton)->isEnabled(); }
void TCartwallToolbar::SetActive(TCartwallToolbarButtons iButton, bool iValue) { fController->SetActive(iButton, iValue); }
bool TCartwallToolbar::GetActive(TCartwallToolbarButtons iButton) const { return fController->GetActive(iButton); }
void TCartwallToolbar::SetVisible(TCartwallToolbarButtons iButton, bool iValue) { fController->SetVisible(iButton, iValue); }
bool TCartwallToolbar::IsShown(TCartwallToolbarButtons iButton) const { return fController->IsVisible(iButton); }

void TCartwallToolbar::SetCaption(TCartwallToolbarButtons iButton, const QString& iCaption)
{
    fController->GetButton(iButton)->SetFixedCaption(iCaption);
}

QString TCartwallToolbar::GetCaption(TCartwallToolbarButtons iButton) const
{
    return fController->GetButton(iButton)->GetFixedCaption();
}

void TCartwallToolbar::Click(TCartwallToolbarButtons iButton) { fController->GetButton(iButton)->click(); }
void TCartwallToolbar::LoadDefaultSkin() { fController->LoadDefaultSkin(); }
void TCartwallToolbar::LoadSkin(const IConfigValues& iValues) { fController->LoadSkin(iValues); }
