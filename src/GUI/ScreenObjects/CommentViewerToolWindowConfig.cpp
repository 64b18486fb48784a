/*
 * Registers the comment viewer's configuration class and keeps its font, background colour and
 * alignment. The colour is saved and loaded through its field attribute, while the font and the
 * alignment are handled by DoGetConfig and DoSetConfig. Getters go through LockedRead and setters
 * through RunInUpdate.
 */
#include "GUI/ScreenObjects/CommentViewerToolWindowConfig.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/CommentViewerToolWindow.h"

namespace {

const QString cAlignmentKey = QStringLiteral("Alignment");

} // namespace

KV_DEFINE_CLASS(TCommentViewerToolWindowConfigObject, [](TClassInfoBuilder<TCommentViewerToolWindowConfigObject>& b) {
    using C = TCommentViewerToolWindowConfigObject;
    b.Attribute(ClassIDAttribute(QStringLiteral("CommentViewer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Comment Viewer")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Displays")));
    // Ties this configuration to the window class that displays it.
    b.Attribute(FormClassAttribute(ClassOf<TCommentViewerToolWindowForm>()));
    b.Attribute(ToolWindowCapabilityAttribute(twcExecuteCommand));
    b.Implements<ICommentViewerToolWindow>();
    // Names both the key and the default, which is why the two config methods below don't mention
    // this colour. The default must agree with the member's initial value in the header.
    b.Field("fBackgroundColor", &C::fBackgroundColor, PersistentColorAttribute(QStringLiteral("BackgroundColor"), clWindow));
})

TCommentViewerToolWindowConfigObject::TCommentViewerToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
    // In place before any configuration is loaded.
    fFont.Name = QStringLiteral("Arial");
    fFont.Size = 14;
    fFont.Color = TColorConfig(clWindowText);
}

TCommentViewerToolWindowConfigObject::~TCommentViewerToolWindowConfigObject() = default;

TFontConfig TCommentViewerToolWindowConfigObject::GetFont() const { return LockedRead(fFont); }

void TCommentViewerToolWindowConfigObject::SetFont(const TFontConfig& iValue)
{
    RunInUpdate([&] { fFont = iValue; });
}

TColor TCommentViewerToolWindowConfigObject::GetBackgroundColor() const { return LockedRead(fBackgroundColor); }

void TCommentViewerToolWindowConfigObject::SetBackgroundColor(TColor iValue)
{
    RunInUpdate([&] { fBackgroundColor = iValue; });
}

TAlignment TCommentViewerToolWindowConfigObject::GetAlignment() const { return LockedRead(fAlignment); }

void TCommentViewerToolWindowConfigObject::SetAlignment(TAlignment iValue)
{
    RunInUpdate([&] { fAlignment = iValue; });
}

TRef<IConfigValues> TCommentViewerToolWindowConfigObject::DoGetConfig() const
{
    // The base creates the value set; this class adds its own keys to it, after the base's.
    const TRef<IConfigValues> config = TBaseToolWindowConfigObject::DoGetConfig();
    fFont.SaveToConfigValues(*config, QString());
    config->WriteString(cAlignmentKey, AlignmentToKey(fAlignment));
    return config;
}

void TCommentViewerToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseToolWindowConfigObject::DoSetConfig(iConfig);
    fFont.Load(*iConfig, QString());
    // The present alignment is handed in as the fallback: with right alignment set, a word such as
    // "Middle" leaves it right.
    fAlignment = AlignmentFromKey(iConfig->ReadString(cAlignmentKey, QString()), fAlignment);
}
