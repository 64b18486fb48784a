#pragma once

// The simple button screen object ("Button", "Simple Button", category
// "Buttons"): a push button filling its window that runs its action list
// on a thread of its own when it is clicked or pressed by a remote.
//
// Stored: "Caption" (default "Button") among the tool-window keys, then the
// font keys without prefix ("FontName", "FontSize", "FontStyle",
// "FontColor"; default Tahoma 8, the window text colour), then "Actions",
// the list's XML text (empty for an empty list). A stored "Actions" text
// that is no valid XML leaves the list empty and is logged once; reading
// never raises.
//
// Commands after its remote ID (exact words): PRESS (runs the list, also
// while disabled), ENABLE, DISABLE, ENABLE/DISABLE (toggles), and the text
// commands TEXT, FONTNAME, FONTSIZE, FONTSTYLE and FONTCOLOR
// (TextObjectCommands.h). They change the window only: applying the
// configuration again restores caption and font (not the enabled state).
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "Classes/Config/FontConfig.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

class IActionList;
class QPushButton;

class IButtonToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{4E8F1A63-7C2D-4B59-A0E6-D3B5C9F28A17}")
public:
    virtual QString GetButtonCaption() const = 0;
    virtual void SetButtonCaption(const QString& iValue) = 0;
    virtual TFontConfig GetFont() const = 0;
    virtual void SetFont(const TFontConfig& iValue) = 0;
    // The object's own list, not a copy.
    virtual TRef<IActionList> GetActions() const = 0;

protected:
    ~IButtonToolWindow() override = default;
};

class TButtonToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IButtonToolWindow
{
    KV_CLASS(TButtonToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TButtonToolWindowConfigObject(IInstanceData* iInstance);

    QString GetButtonCaption() const override;
    void SetButtonCaption(const QString& iValue) override;
    TFontConfig GetFont() const override;
    void SetFont(const TFontConfig& iValue) override;
    TRef<IActionList> GetActions() const override;

protected:
    ~TButtonToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    void LoadActions(const QString& iXML);

    QString fCaption = QStringLiteral("Button");
    TFontConfig fFont;
    TRef<IActionList> fActions;
    // The last "Actions" text that could not be read, logged once.
    QString fUnreadableActions;
};

class TButtonToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TButtonToolWindowForm, TBaseToolWindowForm)

public:
    TButtonToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext, IInstanceData* iInstance);
    ~TButtonToolWindowForm() override;

    // Font and caption onto the button; the object's list becomes the one
    // the button runs.
    void ApplyConfig() override;
    // "Simple Button (<caption>)".
    QString GetDefaultCaption() const override;
    // The font's pixel height + 14 and the panel's top and bottom margins.
    int GetPreferredHeight() const override;

    QPushButton* Button() const { return fButton; }
    // What a click does: a copy of the list runs on its own thread.
    void Run();

protected:
    void DoExecuteCommand(const QString& iCommand) override;

private:
    QPushButton* fButton = nullptr;
    TRef<IActionList> fActions;
};
