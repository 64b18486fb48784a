#pragma once

// The web browser screen object ("WebBrowser", "Web Browser"): one web page
// (Qt WebEngine) whose address "URL" is stored after the tool-window keys.
// Each instance keeps its own browser profile in "<root folder>WebView2".
// The page is loaded on the first show and whenever the configuration is
// applied again.
//
// Command after its remote ID: SETURL <url> shows another page without
// storing it; only http and https addresses are taken from a remote. A page
// reads local files only when the stored URL is a local file itself.
//
// An engine that cannot start (its render process fails before a page was
// ever shown) writes one error to the system log.
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

#include <QUrl>

class QWebEngineProfile;
class QWebEngineView;

// Whether a remote may send the window to iURL (http and https only).
bool IsRemoteWebAddress(const QUrl& iURL);

class IWebBrowserToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{B1E7C3A5-4D29-4F80-9A6B-2C58E0D17F94}")
public:
    virtual QString GetURL() const = 0;
    virtual void SetURL(const QString& iValue) = 0;

protected:
    ~IWebBrowserToolWindow() override = default;
};

class TWebBrowserToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IWebBrowserToolWindow
{
    KV_CLASS(TWebBrowserToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TWebBrowserToolWindowConfigObject(IInstanceData* iInstance);

    QString GetURL() const override;
    void SetURL(const QString& iValue) override;

protected:
    ~TWebBrowserToolWindowConfigObject() override;

private:
    QString fURL;
};

class TWebBrowserToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TWebBrowserToolWindowForm, TBaseToolWindowForm)

public:
    TWebBrowserToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                              IInstanceData* iInstance);
    ~TWebBrowserToolWindowForm() override;

    void ApplyConfig() override;
    // "Web Browser - <URL>".
    QString GetDefaultCaption() const override;

    QWebEngineView* Browser() const { return fBrowser; }
    QWebEngineProfile* Profile() const { return fProfile; }
    const QString& URL() const { return fURL; }
    // The profile's folder: the root folder followed by "WebView2".
    static QString ProfileFolder(const QString& iRootFolder);

protected:
    void DoExecuteCommand(const QString& iCommand) override;
    void RestorePosition() override;

private:
    // iStored: the stored URL (a local file may then read local files).
    void Navigate(const QUrl& iURL, bool iStored);
    void ReportEngineFailure(int iExitCode);

    QWebEngineProfile* fProfile = nullptr;
    QWebEngineView* fBrowser = nullptr;
    QString fURL;
    bool fShown = false;
    bool fLoaded = false;
    bool fFailureReported = false;
};
