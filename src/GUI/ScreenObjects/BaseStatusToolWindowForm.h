#pragma once

// The status screen objects: one of two texts, each with its own look, of
// which exactly one shows: the "on" panel (the text base's panel, its look
// under the class's key prefix) and the "off" panel (a second look under
// the prefix OffConfigPrefixAttribute declares).
//
// Keys, On and Off being the two prefixes: the text base's keys under On,
// then Off + "BackgroundColor", the font keys under Off, Off + "Caption",
// Off + "Alignment" and last On + "Caption". Reading keeps the current
// value of every key that is missing or unreadable.
//
// - On air status ("OnAirStatus"): follows the instance's on-air state.
// - On air switch ("OnAirSwitch"): the same, and a click on the shown panel
//   asks to switch (confirmed when the option asks for it).
// - Status display ("StatusDisplay"): a lamp switched by the commands ON
//   and OFF after its remote ID (exact, case-sensitive); it starts on and
//   its state is not stored.
//
// GUI thread only for the windows; the objects' getters and setters under
// their lock.

#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"

#include <functional>

class OffConfigPrefixAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseStatusToolWindowClassConfig : public TBaseTextToolWindowClassConfig
{
    KV_CLASS(TBaseStatusToolWindowClassConfig, TBaseTextToolWindowClassConfig)

public:
    explicit TBaseStatusToolWindowClassConfig(TClass iClass);

    const QString& OffConfigPrefix() const { return fOffConfigPrefix; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QString fOffConfigPrefix;
};

class IBaseStatusToolWindow : public virtual IBaseTextToolWindow
{
    KV_INTERFACE_ID("{2D6B9F30-84C7-4E15-B1A8-C5F03E7D9A12}")
public:
    virtual const TBaseStatusToolWindowClassConfig& GetStatusClassConfig() const = 0;
    virtual TColorConfig GetOffBackgroundColor() const = 0;
    virtual void SetOffBackgroundColor(const TColorConfig& iValue) = 0;
    virtual TFontConfig GetOffFont() const = 0;
    virtual void SetOffFont(const TFontConfig& iValue) = 0;
    virtual TAlignment GetOffAlignment() const = 0;
    virtual void SetOffAlignment(TAlignment iValue) = 0;
    virtual QString GetOffCaption() const = 0;
    virtual void SetOffCaption(const QString& iValue) = 0;
    virtual QString GetOnCaption() const = 0;
    virtual void SetOnCaption(const QString& iValue) = 0;

protected:
    ~IBaseStatusToolWindow() override = default;
};

class TBaseStatusToolWindowConfigObject : public TBaseTextToolWindowConfigObject, public virtual IBaseStatusToolWindow
{
    KV_CLASS(TBaseStatusToolWindowConfigObject, TBaseTextToolWindowConfigObject)

public:
    explicit TBaseStatusToolWindowConfigObject(IInstanceData* iInstance);

    const TBaseStatusToolWindowClassConfig& GetStatusClassConfig() const override;
    TColorConfig GetOffBackgroundColor() const override;
    void SetOffBackgroundColor(const TColorConfig& iValue) override;
    TFontConfig GetOffFont() const override;
    void SetOffFont(const TFontConfig& iValue) override;
    TAlignment GetOffAlignment() const override;
    void SetOffAlignment(TAlignment iValue) override;
    QString GetOffCaption() const override;
    void SetOffCaption(const QString& iValue) override;
    QString GetOnCaption() const override;
    void SetOnCaption(const QString& iValue) override;

protected:
    ~TBaseStatusToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;
    // For constructors of descendants that give other captions.
    void SetCaptions(const QString& iOn, const QString& iOff);

private:
    TTextLook fOff;
    QString fOffCaption = QStringLiteral("OFF");
    QString fOnCaption = QStringLiteral("ON");
};

class TOnAirStatusToolWindowConfigObject : public TBaseStatusToolWindowConfigObject
{
    KV_CLASS(TOnAirStatusToolWindowConfigObject, TBaseStatusToolWindowConfigObject)

public:
    explicit TOnAirStatusToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TOnAirStatusToolWindowConfigObject() override;
};

class TOnAirSwitchToolWindowConfigObject : public TOnAirStatusToolWindowConfigObject
{
    KV_CLASS(TOnAirSwitchToolWindowConfigObject, TOnAirStatusToolWindowConfigObject)

public:
    explicit TOnAirSwitchToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TOnAirSwitchToolWindowConfigObject() override;
};

class TStatusDisplayToolWindowConfigObject : public TBaseStatusToolWindowConfigObject
{
    KV_CLASS(TStatusDisplayToolWindowConfigObject, TBaseStatusToolWindowConfigObject)

public:
    explicit TStatusDisplayToolWindowConfigObject(IInstanceData* iInstance);

protected:
    ~TStatusDisplayToolWindowConfigObject() override;
};

class TBaseStatusToolWindowForm : public TBaseTextToolWindowForm
{
    KV_CLASS(TBaseStatusToolWindowForm, TBaseTextToolWindowForm)

public:
    TBaseStatusToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                              IInstanceData* iInstance);
    ~TBaseStatusToolWindowForm() override;

    // The on look onto the on panel with its caption, the off look and
    // caption onto the off panel.
    void ApplyConfig() override;

    QLabel* OffPanel() const { return fOffPanel; }
    // True: the on panel shows; false: the off panel.
    void SetState(bool iOn);
    bool GetState() const { return fOn; }

protected:
    void LoadSkin() override;
    // Nothing: the panels show their fixed captions.
    QString DoGetText() override;

private:
    QLabel* fOffPanel = nullptr;
    TRef<IBaseStatusToolWindow> fStatusObject;
    TColorConfig fOffBackgroundColor;
    TFontConfig fOffFont;
    bool fOn = true;
};

class TOnAirStatusToolWindowForm : public TBaseStatusToolWindowForm
{
    KV_CLASS(TOnAirStatusToolWindowForm, TBaseStatusToolWindowForm)

public:
    TOnAirStatusToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                               IInstanceData* iInstance);
    ~TOnAirStatusToolWindowForm() override;

protected:
    // On MSG_INSTANCE_ONAIRCHANGE the instance's state, read again.
    void DoProcessMessage(const TMessageRec& iMessage) override;
};

class TOnAirSwitchToolWindowForm : public TOnAirStatusToolWindowForm
{
    KV_CLASS(TOnAirSwitchToolWindowForm, TOnAirStatusToolWindowForm)

public:
    TOnAirSwitchToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                               IInstanceData* iInstance);
    ~TOnAirSwitchToolWindowForm() override;

    // The interactive switch (tests replace it): asks when the option
    // goOnAirConfirmation is set, then sets the instance's state.
    std::function<void(bool iOnAir)> SwitchOnAir;

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override;
};

class TStatusDisplayToolWindowForm : public TBaseStatusToolWindowForm
{
    KV_CLASS(TStatusDisplayToolWindowForm, TBaseStatusToolWindowForm)

public:
    TStatusDisplayToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                                 IInstanceData* iInstance);
    ~TStatusDisplayToolWindowForm() override;

    // "Status Display (<on caption>)".
    QString GetDefaultCaption() const override;

protected:
    void DoExecuteCommand(const QString& iCommand) override;
};
