/*
 * Shows a configurable text and sends a command when its panel is clicked. The configuration
 * object holds the persistent text and click command; ApplyConfig copies both into the window,
 * which then works from its own copies. Remote commands are parsed by ParseTextObjectCommand and
 * change only the window's copy of the text or the panel's palette and font, so the configuration
 * object keeps its values.
 */
#include "GUI/ScreenObjects/StaticTextToolWindow.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/TextObjectCommands.h"
#include "GUI/Skins/SkinPalette.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

KV_DEFINE_CLASS(TStaticTextToolWindowConfigObject, [](TClassInfoBuilder<TStaticTextToolWindowConfigObject>& b) {
    using C = TStaticTextToolWindowConfigObject;
    b.Attribute(ClassIDAttribute(QStringLiteral("StaticText")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Static Text")));
    b.Attribute(ToolWindowCapabilityAttribute(twcExecuteCommand));
    // Links the stored object to the window class that displays it.
    b.Attribute(FormClassAttribute(ClassOf<TStaticTextToolWindowForm>()));
    b.Implements<IStaticTextToolWindow>();
    b.Field("fText", &C::fText, PersistentStringAttribute(QStringLiteral("Text"), QString()));
    b.Field("fClickCommand", &C::fClickCommand, PersistentStringAttribute(QStringLiteral("ClickCommand"), QString()));
})

TStaticTextToolWindowConfigObject::TStaticTextToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseTextToolWindowConfigObject(iInstance)
{
}

TStaticTextToolWindowConfigObject::~TStaticTextToolWindowConfigObject() = default;

QString TStaticTextToolWindowConfigObject::GetText() const { return LockedRead(fText); }
void TStaticTextToolWindowConfigObject::SetText(const QString& iValue) { LockedWrite(fText, iValue); }
QString TStaticTextToolWindowConfigObject::GetClickCommand() const { return LockedRead(fClickCommand); }
void TStaticTextToolWindowConfigObject::SetClickCommand(const QString& iValue) { LockedWrite(fClickCommand, iValue); }

KV_DEFINE_CLASS(TStaticTextToolWindowForm, [](TClassInfoBuilder<TStaticTextToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Static Text")));
})

TStaticTextToolWindowForm::TStaticTextToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                     IInterface* iContext, IInstanceData* iInstance)
    : TBaseTextToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    // Mouse events go to the panel, not to this form, so the form has to watch the panel in
    // eventFilter to notice a click.
    TextPanel()->installEventFilter(this);
}

TStaticTextToolWindowForm::~TStaticTextToolWindowForm() = default;

void TStaticTextToolWindowForm::ApplyConfig()
{
    TBaseTextToolWindowForm::ApplyConfig();
    // If the configuration object lacks this interface, text and click command keep their previous
    // values.
    if (const TRef<IStaticTextToolWindow> object = Query<IStaticTextToolWindow>(ConfigObject())) {
        fText = object->GetText();
        fClickCommand = object->GetClickCommand();
    }
    UpdateText();
}

QString TStaticTextToolWindowForm::GetDefaultCaption() const
{
    // The two-argument arg() fills both places in one pass, so a text that itself contains %1 is
    // shown unchanged. As fText is the window's copy, a TEXT command changes this caption too.
    return QStringLiteral("%1 (%2)").arg(TBaseTextToolWindowForm::GetDefaultCaption(), fText);
}

QString TStaticTextToolWindowForm::DoGetText() { return fText; }

void TStaticTextToolWindowForm::Click()
{
    if (fClickCommand.isEmpty() || !Instance())
        return;
    if (IRemoteController* controller = Instance()->GetRemoteController())
        controller->ExecuteCommand(fClickCommand);
}

bool TStaticTextToolWindowForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // The type test has to come before the cast: only then is the event known to be a QMouseEvent.
    // The event is passed on to the base afterwards, so a click does not swallow it.
    if (iWatched == TextPanel() && iEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(iEvent)->button() == Qt::LeftButton)
        Click();
    return TBaseTextToolWindowForm::eventFilter(iWatched, iEvent);
}

void TStaticTextToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    const TTextObjectCommand command = ParseTextObjectCommand(iCommand);
    QLabel& panel = *TextPanel();
    // A copy of the current font: each font command changes one aspect and keeps the others. The
    // font cases break to the setFont call at the end; text, colours and unknown commands return
    // before it.
    QFont font = panel.font();
    switch (command.Kind) {
    case tocText:
        fText = command.Text;
        UpdateText();
        return;
    case tocBackgroundColor: {
        QPalette palette = panel.palette();
        palette.setColor(QPalette::Window, TColorToQColor(command.Color));
        // A label does not paint its Window colour by itself; without this the new background
        // would not show.
        panel.setAutoFillBackground(true);
        panel.setPalette(palette);
        return;
    }
    case tocFontColor: {
        // Starting from the current palette keeps a background colour set by an earlier command.
        QPalette palette = panel.palette();
        palette.setColor(QPalette::WindowText, TColorToQColor(command.Color));
        panel.setPalette(palette);
        return;
    }
    case tocFontName: font.setFamily(command.Text); break;
    case tocFontSize: font.setPointSize(command.Number); break;
    case tocFontStyle: ApplyFontStyleBits(font, command.Number); break;
    default: return;
    }
    panel.setFont(font);
}
