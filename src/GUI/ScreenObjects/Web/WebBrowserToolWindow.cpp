/*
 * Shows one web page in a tool window, with a browser profile kept on disk. The stored address
 * comes in through ApplyConfig but is loaded only once RestorePosition has marked the window as
 * shown; after that each ApplyConfig loads it again. SETURL takes a second, stricter path: the
 * address must pass IsRemoteWebAddress and is loaded without touching fURL. Both paths meet in
 * Navigate, which sets the page's file access before loading.
 */
#include "GUI/ScreenObjects/Web/WebBrowserToolWindow.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

bool IsRemoteWebAddress(const QUrl& iURL)
{
    const QString scheme = iURL.scheme().toLower();
    // The host test rejects addresses that have the right scheme but name no server; file
    // addresses fail the scheme test.
    return iURL.isValid() && !iURL.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

KV_DEFINE_CLASS(TWebBrowserToolWindowConfigObject, [](TClassInfoBuilder<TWebBrowserToolWindowConfigObject>& b) {
    using C = TWebBrowserToolWindowConfigObject;
    b.Attribute(ClassIDAttribute(QStringLiteral("WebBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Web Browser")));
    b.Attribute(ToolWindowCapabilityAttribute(twcExecuteCommand));
    b.Attribute(FormClassAttribute(ClassOf<TWebBrowserToolWindowForm>()));
    b.Implements<IWebBrowserToolWindow>();
    b.Field("fURL", &C::fURL, PersistentStringAttribute(QStringLiteral("URL"), QString()));
})

TWebBrowserToolWindowConfigObject::TWebBrowserToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
}

TWebBrowserToolWindowConfigObject::~TWebBrowserToolWindowConfigObject() = default;

QString TWebBrowserToolWindowConfigObject::GetURL() const { return LockedRead(fURL); }
void TWebBrowserToolWindowConfigObject::SetURL(const QString& iValue) { LockedWrite(fURL, iValue); }

KV_DEFINE_CLASS(TWebBrowserToolWindowForm, [](TClassInfoBuilder<TWebBrowserToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Web Browser")));
})

QString TWebBrowserToolWindowForm::ProfileFolder(const QString& iRootFolder)
{
    QString folder = QDir::fromNativeSeparators(iRootFolder);
    // Adds a separator only where one is missing: "/data/kv" and "/data/kv/" both give
    // "/data/kv/WebView2". An empty root gives the relative folder "WebView2".
    if (!folder.isEmpty() && !folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("WebView2");
}

TWebBrowserToolWindowForm::TWebBrowserToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                     IInterface* iContext, IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    // A profile of the instance's own, kept on disk in its root folder.
    const QString folder = ProfileFolder(iInstance ? iInstance->GetRootFolder() : QString());
    // The storage name makes this a profile that is kept on disk; Qt creates one without a name as
    // off-the-record.
    fProfile = new QWebEngineProfile(QStringLiteral("Kestrova"), this);
    fProfile->setPersistentStoragePath(folder);
    fProfile->setCachePath(folder + QStringLiteral("/Cache"));
    fBrowser = new QWebEngineView(MainPanel());
    // The page is a child of the view, so deleting fBrowser in the destructor deletes the page
    // too, while the profile, a child of the form, still exists.
    fBrowser->setPage(new QWebEnginePage(fProfile, fBrowser));
    layout->addWidget(fBrowser);
    // Set by the first successful load and never reset. A failed load leaves it false, so a render
    // process that dies afterwards still counts as an engine that never showed a page.
    connect(fBrowser->page(), &QWebEnginePage::loadFinished, this, [this](bool iOk) {
        if (iOk)
            fLoaded = true;
    });
    connect(fBrowser->page(), &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus iStatus, int iExitCode) {
                if (iStatus != QWebEnginePage::NormalTerminationStatus)
                    ReportEngineFailure(iExitCode);
            });
}

TWebBrowserToolWindowForm::~TWebBrowserToolWindowForm()
{
    // The page goes before its profile.
    delete fBrowser;
    fBrowser = nullptr;
}

void TWebBrowserToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    if (const TRef<IWebBrowserToolWindow> object = Query<IWebBrowserToolWindow>(ConfigObject()))
        fURL = object->GetURL();
    // Before the first show only the address is taken over; RestorePosition loads it then.
    if (fShown)
        Navigate(QUrl::fromUserInput(fURL), true);
}

QString TWebBrowserToolWindowForm::GetDefaultCaption() const
{
    // Uses the stored address, so a page opened by SETURL does not change the caption.
    return QStringLiteral("%1 - %2").arg(TBaseToolWindowForm::GetDefaultCaption(), fURL);
}

void TWebBrowserToolWindowForm::RestorePosition()
{
    TBaseToolWindowForm::RestorePosition();
    fShown = true;
    // fromUserInput completes what a user typed: a host without a scheme becomes an http address,
    // an absolute path a file address.
    Navigate(QUrl::fromUserInput(fURL), true);
}

void TWebBrowserToolWindowForm::Navigate(const QUrl& iURL, bool iStored)
{
    // An empty address leaves the current page in place.
    if (iURL.isEmpty())
        return;
    // Local files are for a stored local page only; a page from anywhere
    // else (or one a remote chose) reads nothing of this computer.
    const bool local = iStored && iURL.isLocalFile();
    QWebEngineSettings* settings = fBrowser->page()->settings();
    // Written on every call, so the access a stored local page was given is withdrawn when SETURL
    // loads another page into the same view.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, local);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    fBrowser->setUrl(iURL);
}

void TWebBrowserToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    if (!iCommand.startsWith(QLatin1String("SETURL")))
        return;
    // Position 7 lies behind the six letters of SETURL and one separator. Strict parsing makes a
    // malformed address invalid instead of repairing it, and no scheme is added, so a bare host
    // name is rejected below.
    const QUrl url(iCommand.mid(7).trimmed(), QUrl::StrictMode);
    if (!IsRemoteWebAddress(url)) {
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcWarning, QStringLiteral("%1: SETURL takes http and https addresses only, not \"%2\"")
                                    .arg(GetCaption(), iCommand.mid(7)));
        return;
    }
    Navigate(url, false);
}

void TWebBrowserToolWindowForm::ReportEngineFailure(int iExitCode)
{
    // Only an engine that never showed a page failed to start; one error.
    if (fLoaded || fFailureReported)
        return;
    // Set even when there is no log to write to; later failures return at the test above.
    fFailureReported = true;
    if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
        log->Log(lcError,
                 Translated("Error initializing web browser, error code: %1. Please make sure that the WebView2 "
                            "runtime is installed.")
                     .arg(quint32(iExitCode), 8, 16, QLatin1Char('0')));
}
