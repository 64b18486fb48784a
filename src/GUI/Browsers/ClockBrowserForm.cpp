/*
 * Shows a running clock in a single label. Both constructors end in FormCreate, which builds the
 * label, reads the time format and starts the timer; from then on each timeout calls Tick, which
 * rewrites the text. The label and the timer are children of the pane and are deleted with it.
 */
#include "GUI/Browsers/ClockBrowserForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/KestrovaAttributes.h"

#include <QLabel>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TClockBrowserForm, [](TClassInfoBuilder<TClockBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("ClockBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Clock")));
    b.Attribute(BrowserPaneAttribute(DefaultPaneConstructors<TClockBrowserForm>()));
})

TClockBrowserForm::TClockBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                                     IInstanceData* iInstance)
    : TBaseBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
    FormCreate();
}

TClockBrowserForm::TClockBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                     IInstanceData* iInstance)
    : TBaseBrowserForm(iOwner, iXML, iContext, iInstance)
{
    FormCreate();
}

TClockBrowserForm::~TClockBrowserForm() = default;

void TClockBrowserForm::FormCreate()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblTime = new QLabel(this);
    lblTime->setAlignment(Qt::AlignCenter);
    lblTime->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(lblTime);
    // Read once for the life of the pane; a later change of the system's format shows only in a
    // new pane.
    fFormat = QLocale::system().timeFormat(QLocale::LongFormat);
    fTimer = new QTimer(this);
    fTimer->setInterval(100);
    connect(fTimer, &QTimer::timeout, this, [this] { Tick(); });
    fTimer->start();
    // Fills the label at once instead of leaving it empty for the first 100 ms. It needs the label
    // and the format set above.
    Tick();
}

void TClockBrowserForm::Tick()
{
    const TDateTime now = Instance() ? Instance()->FakeNow() : TDateTime::Now();
    lblTime->setText(QLocale::system().toString(now.ToQTime(), fFormat));
}
