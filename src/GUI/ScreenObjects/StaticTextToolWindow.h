#pragma once

// The static text screen object ("StaticText", "Static Text"): a fixed text
// on the text panel of the text base. "Text" and "ClickCommand" are stored
// after the text base's keys. A click on the panel hands the click command
// to the remote controller as if a remote had sent it (nothing when it is
// empty).
//
// Commands after its remote ID, the first pattern that matches wins:
// TEXT <text> (two double quotes clear it), BACKGROUNDCOLOR #rrggbb,
// FONTNAME, FONTSIZE (1 to 500), FONTSTYLE, FONTCOLOR #rrggbb. They change
// the window only: the next skin reload restores colour and font, the next
// apply of the configuration the text.
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"

class IStaticTextToolWindow : public virtual IBaseTextToolWindow
{
    KV_INTERFACE_ID("{2F7C9A14-6B3E-4D85-91A0-C5E8B3D27F46}")
public:
    virtual QString GetText() const = 0;
    virtual void SetText(const QString& iValue) = 0;
    virtual QString GetClickCommand() const = 0;
    virtual void SetClickCommand(const QString& iValue) = 0;

protected:
    ~IStaticTextToolWindow() override = default;
};

class TStaticTextToolWindowConfigObject : public TBaseTextToolWindowConfigObject, public virtual IStaticTextToolWindow
{
    KV_CLASS(TStaticTextToolWindowConfigObject, TBaseTextToolWindowConfigObject)

public:
    explicit TStaticTextToolWindowConfigObject(IInstanceData* iInstance);

    QString GetText() const override;
    void SetText(const QString& iValue) override;
    QString GetClickCommand() const override;
    void SetClickCommand(const QString& iValue) override;

protected:
    ~TStaticTextToolWindowConfigObject() override;

private:
    QString fText;
    QString fClickCommand;
};

class TStaticTextToolWindowForm : public TBaseTextToolWindowForm
{
    KV_CLASS(TStaticTextToolWindowForm, TBaseTextToolWindowForm)

public:
    TStaticTextToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                              IInstanceData* iInstance);
    ~TStaticTextToolWindowForm() override;

    // The look, then text and click command, then the panel's text.
    void ApplyConfig() override;
    // "<description> (<text>)".
    QString GetDefaultCaption() const override;
    // What a click on the panel does.
    void Click();

protected:
    QString DoGetText() override;
    void DoExecuteCommand(const QString& iCommand) override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

    const QString& Text() const { return fText; }

private:
    QString fText;
    QString fClickCommand;
};
