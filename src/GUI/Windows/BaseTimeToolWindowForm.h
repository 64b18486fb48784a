#pragma once

// The base of the screen objects that show a time (clocks, countdowns, the
// talk timer): the configuration keeps "TimeFormat" (the duration or time
// format), "TextFormat" (the text around it, "%s" standing for the time),
// "Offset" (seconds added to the time shown) and "BackgroundColor"; the
// window shows the text on its display label and runs an update timer
// (UpdateTimer, every cUpdateInterval ms) that calls UpdateDisplay.
//
// GUI thread only for the window; the configuration object's getters and
// setters under its lock.

#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

#include <QString>

class QLabel;
class QTimer;

class TBaseTimeToolWindowConfigObject : public TBaseToolWindowConfigObject
{
    KV_CLASS(TBaseTimeToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TBaseTimeToolWindowConfigObject(IInstanceData* iInstance);

    QString GetTimeFormat() const;
    void SetTimeFormat(const QString& iValue);
    QString GetTextFormat() const;
    void SetTextFormat(const QString& iValue);
    double GetOffset() const;
    void SetOffset(double iValue);
    TColor GetBackgroundColor() const;
    void SetBackgroundColor(TColor iValue);

protected:
    ~TBaseTimeToolWindowConfigObject() override;

private:
    QString fTimeFormat = QStringLiteral("hh:nn:ss");
    QString fTextFormat = QStringLiteral("%s");
    double fOffset = 0;
    TColor fBackgroundColor = clBtnFace;
};

// The text format with its first "%s" replaced by iTime ("%%" is a "%");
// the format is no format string of the C library, so no text can make it
// read anything else.
QString FormatTimeText(const QString& iTextFormat, const QString& iTime);

class TBaseTimeToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TBaseTimeToolWindowForm, TBaseToolWindowForm)

public:
    static constexpr int cUpdateInterval = 100;

    TBaseTimeToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                            IInstanceData* iInstance);
    ~TBaseTimeToolWindowForm() override;

    void ApplyConfig() override;

    QLabel* Display() const { return fDisplay; }
    QTimer* UpdateTimer() const { return fUpdateTimer; }
    // What each tick of the update timer does.
    void Tick() { UpdateDisplay(); }
    const QString& TimeFormat() const { return fTimeFormat; }
    const QString& TextFormat() const { return fTextFormat; }
    double Offset() const { return fOffset; }

protected:
    // Each tick of the update timer; nothing in the base.
    virtual void UpdateDisplay() {}
    // Shows iTime inside the text format.
    void ShowTime(const QString& iTime);

private:
    QLabel* fDisplay = nullptr;
    QTimer* fUpdateTimer = nullptr;
    QString fTimeFormat;
    QString fTextFormat;
    double fOffset = 0;
};
