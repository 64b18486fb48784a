/*
 * Registers the openers behind some of the main window's menu entries, fills a menu with the
 * helper windows the user may open, and posts the question about startup errors. An opener gets
 * the main form and either runs a modal dialog on the stack or shows a child window. The non-modal
 * windows are found through the owner's child list, so no separate table of open windows is kept.
 * Raw instance pointers are captured in callbacks that run later, so the instance must outlive
 * them.
 */
#include "GUI/MainWindow/MainFormWindows.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/MessageDialogEx.h"
#include "GUI/MainWindow/MainForm.h"
#include "GUI/Tools/SignInForm.h"
#include "GUI/Windows/AboutForm.h"
#include "GUI/Windows/BaseHelperWindowForm.h"
#include "GUI/Windows/ControlPanelForm.h"
#include "GUI/Windows/SystemLogViewerForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// The search starts at the class itself and moves up through its parents, so the nearest
// description wins. A class without any falls back to its untranslated class name.
QString ClassCaption(TClass iClass)
{
    for (TClass cls = iClass; cls; cls = cls->Parent())
        if (const auto* description = cls->FindAttribute<ClassDescriptionAttribute>())
            return Translated(description->Value().toUtf8().constData());
    return iClass->ClassName();
}

// The existing window of iClass among iOwner's children, or null.
TBaseInstanceForm* FindWindow(QWidget* iOwner, TClass iClass)
{
    // The class must match exactly: an open window of a derived class does not count as one of
    // iClass.
    for (TBaseInstanceForm* form : iOwner->findChildren<TBaseInstanceForm*>(Qt::FindDirectChildrenOnly))
        if (&form->ClassInfo() == iClass)
            return form;
    return nullptr;
}

void ShowWindow(QWidget* iWindow)
{
    // A window that is already visible but covered is not brought forward by show alone, hence the
    // raise and the activation.
    iWindow->show();
    iWindow->raise();
    iWindow->activateWindow();
}

} // namespace

void RegisterMainFormWindows()
{
    // The initialiser of a static local runs once, which is what makes repeated calls harmless.
    static const bool registered = [] {
        RegisterMainFormWindow(mfwControlPanel, [](TMainForm& iForm) {
            IInstanceData* instance = iForm.Instance();
            // Cancelling the sign-in (EAbort) opens nothing.
            if (instance && !instance->UserCanPerformTask(utConfig))
                SignInInteractive(instance, utConfig, &iForm);
            TControlPanelForm panel(&iForm, FindConfigPageClass(iForm.RequestedControlPanelPage()), nullptr,
                                    instance);
            panel.exec();
        });
        RegisterMainFormWindow(mfwSystemLog, [](TMainForm& iForm) {
            TBaseInstanceForm* viewer = FindWindow(&iForm, ClassOf<TLiveSystemLogViewerForm>());
            if (!viewer)
                viewer = new TLiveSystemLogViewerForm(&iForm, nullptr, iForm.Instance());
            ShowWindow(viewer);
        });
        RegisterMainFormWindow(mfwBrowser, [](TMainForm& iForm) { iForm.ToggleBrowser(); });
        RegisterMainFormWindow(mfwAbout, [](TMainForm& iForm) {
            TAboutForm about(&iForm, iForm.Instance());
            about.exec();
        });
        return true;
    }();
    Q_UNUSED(registered);
}

void AttachHelperWindowsMenu(QMenu* iMenu, QWidget* iOwner, IInstanceData* iInstance)
{
    // The menu can outlive the owner. The guarded pointer turns null then, and a late click does
    // nothing.
    QPointer<QWidget> owner(iOwner);
    const auto fill = [iMenu, owner, iInstance] {
        // Clearing deletes the menu's own actions with their connections, so entries do not pile
        // up and availability is asked anew at each opening.
        iMenu->clear();
        const TClass base = ClassOf<TBaseHelperWindowForm>();
        for (const TClass cls : TBaseInstanceForm::GetRegisteredClasses(base)) {
            if (cls == base || !TBaseHelperWindowForm::IsAvailable(cls, iInstance))
                continue;
            QAction* action = iMenu->addAction(ClassCaption(cls));
            QObject::connect(action, &QAction::triggered, iMenu, [owner, cls, iInstance] {
                if (!owner)
                    return;
                // This runs as a Qt slot, and an exception must not travel through Qt's event
                // handling, so a window that fails to open ends in a message.
                try {
                    TBaseInstanceForm* window = FindWindow(owner, cls);
                    if (!window)
                        window = cls->NewInstance<TBaseInstanceForm>(static_cast<QWidget*>(owner.data()),
                                                                     static_cast<IInterface*>(nullptr), iInstance);
                    ShowWindow(window);
                } catch (const Exception& e) {
                    ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
                }
            });
        }
        // Without an entry the menu would open blank; the disabled line shows that it is empty.
        if (iMenu->isEmpty())
            iMenu->addAction(Translated("(none)"))->setEnabled(false);
    };
    QObject::connect(iMenu, &QMenu::aboutToShow, iMenu, fill);
}

void OfferStartupErrors(IInstanceData* iInstance)
{
    const QString platform = QGuiApplication::platformName();
    if (!iInstance || platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return;
    QTimer::singleShot(0, qApp, [iInstance] {
        try {
            TLiveSystemLogViewerForm::CheckStartupErrors(iInstance, true);
        } catch (const Exception& e) {
            ShowTaskDialog(Translated("Error"), e.Message(), {Translated("OK")}, tdiError, 0);
        }
    });
}
