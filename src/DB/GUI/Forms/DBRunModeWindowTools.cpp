/*
 * Guards the closing of a run mode window with a question and a password check, and moves a
 * minimised window to the tray. The two functions share no state.
 */
#include "DB/GUI/Forms/DBRunModeWindowTools.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "GUI/MainWindow/PasswordCheckForm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QWidget>

bool ConfirmRunModeWindowClose(QWidget* iWindow, IInstanceData* iInstance, const QString& iQuestion,
                               const TDBRunModeCloseHooks& iHooks)
{
    // A set hook replaces the message box; otherwise closing the box without an answer counts as
    // No.
    const bool yes = iHooks.Ask ? iHooks.Ask(iQuestion)
                                : QMessageBox::question(iWindow, QCoreApplication::applicationName(), iQuestion,
                                                        QMessageBox::Yes | QMessageBox::No,
                                                        QMessageBox::No) == QMessageBox::Yes;
    if (!yes)
        return false;
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // Without an instance or configuration the password is empty, yet the check below still runs
    // and decides the result.
    const QString password = config ? config->ReadPassword(QStringLiteral("passwords"), QStringLiteral("Passwords"),
                                                           QStringLiteral("Shutdown"), QString())
                                    : QString();
    return iHooks.CheckPassword ? iHooks.CheckPassword(password) : TPasswordCheckForm::CheckPassword(password, iWindow);
}

void HideMinimisedInTray(QWidget* iWindow, QSystemTrayIcon* iTrayIcon, QEvent* iEvent)
{
    if (iEvent->type() != QEvent::WindowStateChange || !iWindow->isMinimized())
        return;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    iTrayIcon->show();
    // The hide runs from the event loop, after the current state change has been handled; with
    // iWindow as context it is dropped if the window is destroyed first.
    QMetaObject::invokeMethod(iWindow, [iWindow] { iWindow->hide(); }, Qt::QueuedConnection);
}
