#pragma once

// The windows of the GUI framework that the on-air window offers:
// - RegisterMainFormWindows: the openers of its Browser (shows or hides the
//   browser side panel), Control Panel (modal; asks
//   for a sign-in when the user may not perform utConfig), System Log (one
//   live viewer per main window, raised when it is open) and About entries;
// - AttachHelperWindowsMenu: a "Windows" menu listing the registered helper
//   windows (the remote control console, the skin editor ...) that the user
//   may open; each is made once and shown again;
// - OfferStartupErrors: after the first show, the question about the errors
//   logged while the instance started. A window on a platform nobody sees
//   (offscreen, minimal) asks nothing: no one could answer.
//
// GUI thread only.

class IInstanceData;
class QMenu;
class QWidget;

// Idempotent.
void RegisterMainFormWindows();
// iMenu is filled each time it opens; iOwner owns the windows it makes.
void AttachHelperWindowsMenu(QMenu* iMenu, QWidget* iOwner, IInstanceData* iInstance);
// Posted to the event loop, so the main window is painted first.
void OfferStartupErrors(IInstanceData* iInstance);
