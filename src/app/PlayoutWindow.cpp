/*
 * Puts the on-air window behind the playout run's form interface, for the normal run and the
 * designer run alike. InstallPlayoutWindow stores two factory functions; each checks that a
 * QApplication is running and then builds the same form class. That form creates, sizes and shows
 * the main window in its constructor, and in its destructor takes the window down before it shuts
 * the instance down. The kind of window follows from the configuration and the loaded modules,
 * except in the designer run, which is fixed to the free layout.
 */
#include "PlayoutWindow.h"

#include "Actions/Forms/EditEventListForm.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/MainWindow/AutoMainForm.h"
#include "GUI/MainWindow/LayoutMainForm.h"
#include "GUI/MainWindow/MainFormWindows.h"
#include "Playout/DesignerMainWindow.h"
#include "modules/LayoutSkin/LayoutSkinModuleIntf.h"
#include "logging/SystemLogIntf.h"

#include <QApplication>
#include <QScreen>
#include <QTextStream>

namespace {

// Owns the main window but only borrows the instance, which must outlive this object because the
// destructor still calls it.
class TWindowPlayoutForm final : public TPlayoutForm
{
public:
    TWindowPlayoutForm(IInstanceData* iInstance, IPlayoutEngine* iEngine, bool iDesigner = false)
        : fInstance(iInstance)
        , fForm(iDesigner ? MakeMainForm<TLayoutMainForm>(iInstance, iEngine, true)
                          : CreatePlayoutMainForm(iInstance, iEngine))
    {
        // A first start fills most of the screen; later ones restore the saved position.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            fForm->resize(screen->availableGeometry().size() * 9 / 10);
        else
            fForm->resize(1024, 720);
        // The first show loads the default playlists and starts the instance.
        fForm->show();
        // The cast yields null for the automatic window, so null has to be tested before
        // Designer() is asked.
        const auto* layout = dynamic_cast<const TLayoutMainForm*>(fForm.get());
        const char* arrangement = !layout ? "automatic layout" : layout->Designer() ? "layout designer" : "free layout";
        QTextStream(stdout) << "Kestrova playout running on " << fInstance->GetRootFolder() << " (on-air window, "
                            << arrangement << ", " << fForm->PlaybackFormCount() << " playlists)" << Qt::endl;
    }
    ~TWindowPlayoutForm() override
    {
        // The window must go while its instance is still up. Left to the member's own destruction,
        // it would go after this body, and so after Shutdown.
        fForm.reset();
        fInstance->Shutdown();
    }

    void Restore() override
    {
        if (ISystemLog* log = fInstance->GetSystemLog())
            log->Log(lcInfo, QStringLiteral("Another playout process on this root folder asked for the window"));
        fForm->RaiseWindow();
    }

private:
    IInstanceData* const fInstance;
    std::unique_ptr<TMainForm> fForm;
};

} // namespace

std::unique_ptr<TMainForm> CreatePlayoutMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine)
{
    // The Control Panel, System Log and About entries of its menu.
    RegisterMainFormWindows();
    // The Events entry: the event scheduler window over the engine's list.
    RegisterEventSchedulerWindow();
    // A layout file (and the layout support) makes the window free-layout.
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    // Without an instance, both pointers stay null and the automatic arrangement is chosen.
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    if (config && config->ConfigExists(QStringLiteral("layout")) && modules && modules->Contains<ILayoutSkinModule>())
        return MakeMainForm<TLayoutMainForm>(iInstance, iEngine, false);
    return MakeMainForm<TAutoMainForm>(iInstance, iEngine);
}

std::unique_ptr<TPlayoutForm> CreateWindowPlayoutForm(IInstanceData* iInstance, IPlayoutEngine* iEngine)
{
    // The cast gives null both for no application object and for a plain QCoreApplication; widgets
    // need a full QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<TWindowPlayoutForm>(iInstance, iEngine);
}

std::unique_ptr<TPlayoutForm> CreateDesignerPlayoutForm(IInstanceData* iInstance, IPlayoutEngine* iEngine)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    return std::make_unique<TWindowPlayoutForm>(iInstance, iEngine, true);
}

void InstallPlayoutWindow()
{
    SetPlayoutFormFactory(&CreateWindowPlayoutForm);
    SetDesignerFormFactory(&CreateDesignerPlayoutForm);
}
