/*
 * Adds a page with one URL field in front of the base dialog's own pages and moves that URL
 * between the field and the configured object. DoLoad and DoSave both let the base class handle
 * its settings first, then query the same object for IWebBrowserToolWindow, the interface the
 * class attribute names.
 */
#include "GUI/ScreenObjects/Web/WebBrowserToolWindowConfig.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Web/WebBrowserToolWindow.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

} // namespace

KV_DEFINE_CLASS(TWebBrowserToolWindowConfigForm, [](TClassInfoBuilder<TWebBrowserToolWindowConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IWebBrowserToolWindow::InterfaceID()));
})

TWebBrowserToolWindowConfigForm::TWebBrowserToolWindowConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseToolWindowConfigForm(iOwner, iContext, iInstance)
{
    auto* page = new QWidget(Pages());
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(Translated("URL"), page);
    auto* groupLayout = new QVBoxLayout(group);
    fURL = new QLineEdit(group);
    fURL->setObjectName(QStringLiteral("edURL"));
    groupLayout->addWidget(fURL);
    layout->addWidget(group);
    auto* note = new QLabel(Translated("In order to use the Web Browser screen object, Microsoft Edge and the WebView2 "
                                       "runtime must be installed on your computer."),
                            page);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
    // Inserting at index 0 leaves a page that was already current in front, so the new page has to
    // be selected explicitly for the dialog to open on it.
    Pages()->insertTab(0, page, Translated("General"));
    Pages()->setCurrentIndex(0);
}

TWebBrowserToolWindowConfigForm::~TWebBrowserToolWindowConfigForm() = default;

void TWebBrowserToolWindowConfigForm::DoLoad(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoLoad(iObject);
    fURL->setText(QueryForced<IWebBrowserToolWindow>(iObject)->GetURL());
}

void TWebBrowserToolWindowConfigForm::DoSave(IInterface* iObject)
{
    TBaseToolWindowConfigForm::DoSave(iObject);
    // Blanks around the address are dropped before it is stored, so a field holding only spaces is
    // saved as an empty URL.
    QueryForced<IWebBrowserToolWindow>(iObject)->SetURL(fURL->text().trimmed());
}
