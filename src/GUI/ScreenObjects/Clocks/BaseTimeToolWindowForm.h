#pragma once

// The base of the screen objects that show a time (the clock, the
// countdowns, the talk timer): a text screen object whose text is a time
// value formatted with "TimeFormat" (the program's date-time tokens,
// default the system's long time format) inside "TextFormat" (default
// "%s", which stands for the formatted time), "Offset" seconds later
// (earlier when negative). The window refreshes its text every
// cUpdateInterval ms.
//
// The text format is filled by our own substitution of its first "%s"
// ("%%" is a "%"); it is never handed to a C format routine, so no stored
// or typed text can make it read anything else.
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "Foundation/DateTimeTools.h"
#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"

#include <QString>

class QTimer;

class IBaseTimeToolWindow : public virtual IBaseTextToolWindow
{
    KV_INTERFACE_ID("{E3A9C5D2-6F18-4B70-8D2E-91C4B7A05F36}")
public:
    virtual QString GetTimeFormat() const = 0;
    virtual void SetTimeFormat(const QString& iValue) = 0;
    virtual QString GetTextFormat() const = 0;
    virtual void SetTextFormat(const QString& iValue) = 0;
    // Seconds.
    virtual qint32 GetOffset() const = 0;
    virtual void SetOffset(qint32 iValue) = 0;

protected:
    ~IBaseTimeToolWindow() override = default;
};

// The locale's long time format in the program's tokens ("hh:nn:ss").
QString SystemLongTimeFormat();

class TBaseTimeToolWindowConfigObject : public TBaseTextToolWindowConfigObject, public virtual IBaseTimeToolWindow
{
    KV_CLASS(TBaseTimeToolWindowConfigObject, TBaseTextToolWindowConfigObject)

public:
    explicit TBaseTimeToolWindowConfigObject(IInstanceData* iInstance);

    QString GetTimeFormat() const override;
    void SetTimeFormat(const QString& iValue) override;
    QString GetTextFormat() const override;
    void SetTextFormat(const QString& iValue) override;
    qint32 GetOffset() const override;
    void SetOffset(qint32 iValue) override;

protected:
    ~TBaseTimeToolWindowConfigObject() override;

    // The system's long time format.
    void SetDefaults() override;
    // An "Offset" with a fraction (as sections written before it was whole
    // seconds hold) is rounded.
    void DoSetConfig(const IConfigValues* iConfig) override;

private:
    QString fTimeFormat;
    QString fTextFormat = QStringLiteral("%s");
    qint32 fOffset = 0;
};

// The text format with its first "%s" replaced by iTime ("%%" is a "%").
QString FormatTimeText(const QString& iTextFormat, const QString& iTime);
// The countdown from iNow to iTarget in whole seconds, rounded up, with the
// time format (no further rounding) inside the text format.
QString CountdownText(TDateTime iTarget, TDateTime iNow, const QString& iTimeFormat, const QString& iTextFormat);
// Ceil that forgives the last bits of a difference of two times, so an
// exact second does not become the next one.
double CeilSeconds(double iSeconds);

class TBaseTimeToolWindowForm : public TBaseTextToolWindowForm
{
    KV_CLASS(TBaseTimeToolWindowForm, TBaseTextToolWindowForm)

public:
    static constexpr int cUpdateInterval = 100;

    TBaseTimeToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                            IInstanceData* iInstance);
    ~TBaseTimeToolWindowForm() override;

    // Formats and offset from the object, then UpdateText.
    void ApplyConfig() override;

    QTimer* UpdateTimer() const { return fUpdateTimer; }
    // What each tick of the update timer does.
    void Tick() { UpdateText(); }
    const QString& TimeFormat() const { return fTimeFormat; }
    const QString& TextFormat() const { return fTextFormat; }
    qint32 Offset() const { return fOffset; }

protected:
    // The value shown; 0 in the base.
    virtual TDateTime GetTimeValue();
    // The value plus the offset, formatted with the time format (rounded to
    // whole seconds unless the format shows fractions), inside the text
    // format.
    QString DoGetText() override;

    void SetTimeFormat(const QString& iValue) { fTimeFormat = iValue; }
    void SetTextFormat(const QString& iValue) { fTextFormat = iValue; }
    // The countdowns' auto-hide: hides the window when iVisible is false and
    // shows it again only when this hid it, so a window the user closed
    // stays closed.
    void ShowWhen(bool iVisible);

private:
    bool fAutoHidden = false;
    QTimer* fUpdateTimer = nullptr;
    QString fTimeFormat;
    QString fTextFormat = QStringLiteral("%s");
    qint32 fOffset = 0;
};
