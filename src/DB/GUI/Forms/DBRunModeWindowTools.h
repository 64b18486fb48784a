#pragma once

// What the windows of the database run modes ("dbserver", "dbimporter")
// share: closing asks a question and then for the exit password (category
// "passwords", section "Passwords", key "Shutdown") when one is set, and a
// minimised window waits in the notification area. GUI thread.

#include <QString>

#include <functional>

class IInstanceData;
class QEvent;
class QSystemTrayIcon;
class QWidget;

// What closing meets, replaceable by tests.
struct TDBRunModeCloseHooks
{
    // Yes/No with No preselected.
    std::function<bool(const QString& iQuestion)> Ask;
    // The exit password prompt: true when passed, false when cancelled.
    std::function<bool(const QString& iPassword)> CheckPassword;
};

// True when the window may close: iQuestion answered Yes and the exit
// password (if any) given.
bool ConfirmRunModeWindowClose(QWidget* iWindow, IInstanceData* iInstance, const QString& iQuestion,
                               const TDBRunModeCloseHooks& iHooks);
// After a window state change: a minimised window shows the tray icon and
// hides (queued); without a notification area it just stays minimised.
void HideMinimisedInTray(QWidget* iWindow, QSystemTrayIcon* iTrayIcon, QEvent* iEvent);
