#pragma once

// The extended button screen object ("ExtendedButton", "Extended Button",
// category "Buttons"): one skinned button (TALButton) with a caption, colours
// and font per state (TButtonState). A simple button runs its activation
// list on each press; a toggle button keeps an active state and runs the
// activation list when it becomes active, the deactivation list when it
// becomes inactive ("Status controlled by script": a press only runs the
// list of the current state, commands change it).
//
// Stored after the tool-window keys: "Style" ("Button", "Toggle"),
// "DefaultActive", "ExecuteActions", "ScriptControlled",
// "TriggerOnMouseDown" (on/off), "DefaultCaption", the four state captions
// ("InactiveCaption" ... "DisabledActiveCaption"), "ActivateActions" and
// "DeactivateActions" (the lists' XML, empty for an empty list), then the
// skin's keys ("BorderColor", "HoverBorderColor", "BorderRadius", per state
// "InactiveColor" ... "DisabledActiveUseGradient"). The skin's border
// colour is the window's frame colour too: "BorderColor" is written once,
// in the colour-set form. A list text that is no valid XML reads as an
// empty list, without an error.
//
// "Active at startup" makes a new window's toggle start active (no list
// runs).
//
// Commands after its remote ID (compared with case): ENABLE, DISABLE,
// ACTIVATE or ON, DEACTIVATE or OFF, ACTIVATE/DEACTIVATE or ON/OFF (toggle
// buttons only, while enabled), PRESS (simple buttons only, while enabled),
// TEXT <caption>, <STATE>TEXT <caption> (two double quotes clear a
// caption), FONTNAME, FONTSIZE, FONTSTYLE, FONTCOLOR (the control's font),
// and the skin's <STATE>FONTNAME ... commands.
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "GUI/ButtonSkinTypes.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

#include <array>
#include <memory>

class IActionList;
class TALButton;

using TButtonStateCaptions = std::array<QString, 4>;

class IALButtonToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{8B2D4E71-5C3A-4F96-B0E2-7A19D6C4F358}")
public:
    virtual TButtonStyle GetStyle() const = 0;
    virtual void SetStyle(TButtonStyle iValue) = 0;
    virtual bool GetDefaultActive() const = 0;
    virtual void SetDefaultActive(bool iValue) = 0;
    virtual bool GetExecuteActions() const = 0;
    virtual void SetExecuteActions(bool iValue) = 0;
    virtual bool GetScriptControlled() const = 0;
    virtual void SetScriptControlled(bool iValue) = 0;
    virtual bool GetTriggerOnMouseDown() const = 0;
    virtual void SetTriggerOnMouseDown(bool iValue) = 0;
    virtual QString GetDefaultCaption() const = 0;
    virtual void SetDefaultCaption(const QString& iValue) = 0;
    virtual TButtonStateCaptions GetStateCaptions() const = 0;
    virtual void SetStateCaptions(const TButtonStateCaptions& iValue) = 0;
    // A copy of the skin (no skin manager).
    virtual TALButtonSkin GetSkin() const = 0;
    virtual void SetSkin(const TALButtonSkin& iValue) = 0;
    // The object's own lists, not copies.
    virtual TRef<IActionList> GetActivateActions() const = 0;
    virtual TRef<IActionList> GetDeactivateActions() const = 0;

protected:
    ~IALButtonToolWindow() override = default;
};

class TALButtonToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IALButtonToolWindow
{
    KV_CLASS(TALButtonToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TALButtonToolWindowConfigObject(IInstanceData* iInstance);

    TButtonStyle GetStyle() const override;
    void SetStyle(TButtonStyle iValue) override;
    bool GetDefaultActive() const override;
    void SetDefaultActive(bool iValue) override;
    bool GetExecuteActions() const override;
    void SetExecuteActions(bool iValue) override;
    bool GetScriptControlled() const override;
    void SetScriptControlled(bool iValue) override;
    bool GetTriggerOnMouseDown() const override;
    void SetTriggerOnMouseDown(bool iValue) override;
    QString GetDefaultCaption() const override;
    void SetDefaultCaption(const QString& iValue) override;
    TButtonStateCaptions GetStateCaptions() const override;
    void SetStateCaptions(const TButtonStateCaptions& iValue) override;
    TALButtonSkin GetSkin() const override;
    void SetSkin(const TALButtonSkin& iValue) override;
    TRef<IActionList> GetActivateActions() const override;
    TRef<IActionList> GetDeactivateActions() const override;
    // The frame is drawn in the skin's border colour (its fixed or light
    // value here; the window resolves it through the skin manager).
    TColor GetBorderColor() const override;
    void SetBorderColor(TColor iValue) override;

protected:
    ~TALButtonToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    TButtonStyle fStyle = bsButton;
    bool fDefaultActive = false;
    bool fExecuteActions = false;
    bool fScriptControlled = false;
    bool fTriggerOnMouseDown = true;
    QString fDefaultCaption = QStringLiteral("Button");
    TButtonStateCaptions fStateCaptions;
    TALButtonSkin fSkin;
    TRef<IActionList> fActivateActions;
    TRef<IActionList> fDeactivateActions;
};

class TALButtonToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TALButtonToolWindowForm, TBaseToolWindowForm)

public:
    TALButtonToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                            IInstanceData* iInstance);
    ~TALButtonToolWindowForm() override;

    // Style, flags, captions and skin from the object; its lists are shared.
    // The first apply starts the toggle active when "Active at startup" is set.
    void ApplyConfig() override;
    // "Extended Button (<default caption>)".
    QString GetDefaultCaption() const override;
    // The largest state font's pixel height + 14 and the panel's margins.
    int GetPreferredHeight() const override;

    TALButton* Button() const { return fButton; }
    bool IsActive() const { return fActive; }
    const QString& DefaultButtonCaption() const { return fDefaultCaption; }
    const TButtonStateCaptions& StateCaptions() const { return fStateCaptions; }
    const TALButtonSkin& Skin() const { return *fSkin; }
    // What a press (mouse or keyboard) does.
    void Press();

protected:
    void DoExecuteCommand(const QString& iCommand) override;

private:
    // The caption and look of the current state onto the button.
    void UpdateButton();
    void SetActiveAndRun(bool iActive, bool iRun);
    static void Run(const TRef<IActionList>& iList);

    TALButton* fButton = nullptr;
    TButtonStyle fStyle = bsButton;
    bool fActive = false;
    bool fStarted = false;
    bool fDefaultActive = false;
    bool fExecuteActions = false;
    bool fScriptControlled = false;
    bool fTriggerOnMouseDown = true;
    std::unique_ptr<TALButtonSkin> fSkin;
    QString fDefaultCaption = QStringLiteral("Button");
    TButtonStateCaptions fStateCaptions;
    TRef<IActionList> fActivateActions;
    TRef<IActionList> fDeactivateActions;
};
