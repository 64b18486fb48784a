/*
 * Registers the LED clock pane with its class ID, description and pane constructors, and builds
 * its content. Both constructors, from a caption or from XML, end in FormCreate, so the clock
 * exists however the pane was made.
 */
#include "GUI/Browsers/LEDClockBrowserForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/Clocks/LEDClock.h"

#include <QVBoxLayout>

KV_DEFINE_CLASS(TLEDClockBrowserForm, [](TClassInfoBuilder<TLEDClockBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("LEDClockBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("LED Clock")));
    b.Attribute(BrowserPaneAttribute(DefaultPaneConstructors<TLEDClockBrowserForm>()));
})

TLEDClockBrowserForm::TLEDClockBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                                           IInstanceData* iInstance)
    : TBaseBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
    FormCreate();
}

TLEDClockBrowserForm::TLEDClockBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                           IInstanceData* iInstance)
    : TBaseBrowserForm(iOwner, iXML, iContext, iInstance)
{
    FormCreate();
}

TLEDClockBrowserForm::~TLEDClockBrowserForm() = default;

// Runs after the base constructor, because the clock is made with Instance() from the base. The
// form is the clock's Qt parent and deletes it; fClock only refers to it.
void TLEDClockBrowserForm::FormCreate()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    fClock = new TLEDClock(this, Instance());
    layout->addWidget(fClock);
}
