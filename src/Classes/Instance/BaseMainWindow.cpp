/*
 * Makes a main window from a class reference and ties the life of its instance to it. Create
 * constructs the object first and then calls OpenInstance, which derives the settings from the
 * class attributes, creates the instance and initialises it. The destructor finalises the instance
 * before releasing it.
 */
#include "Classes/Instance/BaseMainWindow.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Foundation/ClassAttributeLookup.h"

#include <QtGlobal>

#include <exception>

KV_DEFINE_CLASS(TBaseMainWindow, [](TClassInfoBuilder<TBaseMainWindow>&) {})

namespace {

template <class A, class T>
T AttributeValue(TClass iClass, T iDefault)
{
    const A* attribute = FindClassAttribute<A>(iClass, true);
    return attribute ? attribute->Value() : iDefault;
}

} // namespace

TBaseMainWindow::TBaseMainWindow(const QString& iRootFolder, const QString& iRunModeID, const QString& iIconText,
                                 const QString& iInstanceName)
    : fRootFolder(iRootFolder)
    , fRunModeID(iRunModeID)
    , fIconText(iIconText)
    , fInstanceName(iInstanceName)
{
}

TBaseMainWindow::~TBaseMainWindow()
{
    // Null when creating the instance itself failed, so there is nothing to finalise.
    if (!fInstance)
        return;
    // A destructor must not throw: a module's failure to finalise ends here.
    try {
        fInstance->Finalize();
    } catch (const std::exception& e) {
        qWarning("%s", e.what());
    }
    fInstance.Reset();
}

std::unique_ptr<TBaseMainWindow> TBaseMainWindow::Create(TClass iClass, const QString& iRootFolder,
                                                         const QString& iRunModeID, const QString& iIconText,
                                                         const QString& iInstanceName)
{
    std::unique_ptr<TBaseMainWindow> window(
        iClass->NewInstance<TBaseMainWindow>(iRootFolder, iRunModeID, iIconText, iInstanceName));
    // Called after construction, since virtual calls in the base constructor would not reach the
    // concrete class yet. If it throws, the unique_ptr destroys the window.
    window->OpenInstance();
    return window;
}

TInstanceSettings TBaseMainWindow::InstanceSettingsFor(TClass iClass, const QString& iRootFolder,
                                                       const QString& iIconText, const QString& iInstanceName)
{
    // A default-constructed configuration supplies the value for each attribute the class does not
    // carry.
    const TInstanceConfig defaults;
    TInstanceSettings settings;
    settings.RootFolder = iRootFolder;
    settings.InstanceName = iInstanceName;
    settings.IconText = iIconText;
    settings.Config.RunMode = AttributeValue<RunModeAttribute>(iClass, defaults.RunMode);
    settings.Config.ConfigParts = AttributeValue<ConfigPartsAttribute>(iClass, defaults.ConfigParts);
    settings.Config.SystemLogConfig.PersistencyEnabled =
        AttributeValue<SystemLogPersistentAttribute>(iClass, defaults.SystemLogConfig.PersistencyEnabled);
    settings.Config.SystemLogConfig.PersistencyPrefix =
        AttributeValue<SystemLogPrefixAttribute>(iClass, defaults.SystemLogConfig.PersistencyPrefix);
    return settings;
}

void TBaseMainWindow::OpenInstance()
{
    fInstance = MakeRef<TInstanceData>(
        InstanceSettingsFor(&ClassInfo(), fRootFolder, fIconText, fInstanceName), ProgramInstanceServices());
    // fInstance is already set here, so when Initialize throws, the window's destructor still
    // finds the instance and finalises it. Finalize must therefore cope with an instance that is
    // only partly initialised.
    fInstance->Initialize();
}

bool TBaseMainWindow::ApplyRemoteSessionBuffering() const
{
    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    // Without an instance or a configuration the answer is true, the same as the setting's
    // default.
    return !config
        || config->ReadOnOff(QStringLiteral("gui"), QStringLiteral("MainForm"), QStringLiteral("ReduceRDPFlickr"), true);
}
