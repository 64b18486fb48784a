#pragma once

// The base of the screen objects that show one line of text in a coloured
// panel (clocks, countdowns, status and on-air displays):
// - TBaseTextToolWindowConfigObject keeps the look: background colour, font
//   and alignment, stored after the tool-window keys under the key prefix
//   the class declares with ConfigPrefixAttribute (none by default):
//   P + "BackgroundColor", P + "FontName", "FontSize", "FontStyle",
//   "FontColor", P + "Alignment" ("Left", "Right" or "Center");
// - TBaseTextToolWindowForm shows the text of its text source (DoGetText)
//   on its text panel; a source that raises shows the error's message.
//
// Reading keeps the current value for an empty or missing colour, a
// missing font key and an alignment that is none of the three words (the
// comparison is exact: "center" is no alignment).
//
// GUI thread only for the window; the object's getters and setters under
// its lock.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/FontConfig.h"
#include "Foundation/EnumTypeInfo.h"
#include "GUI/Windows/BaseToolWindowConfigObject.h"
#include "GUI/Windows/BaseToolWindowForm.h"

#include <QString>

class ISkinManager;
class QFont;
class QLabel;
class QWidget;

KV_ENUM(TAlignment, quint8, taLeftJustify, taRightJustify, taCenter)

// "Left", "Right", "Center".
QString AlignmentToKey(TAlignment iValue);
// The three words exactly, else iDefault.
TAlignment AlignmentFromKey(const QString& iText, TAlignment iDefault);
// Horizontally as given, vertically centred.
Qt::Alignment AlignmentToQt(TAlignment iValue);
// Left when iLeft is checked, Right when iRight is, else Center: how the
// dialogs read their three radio buttons.
TAlignment AlignmentOfChoice(bool iLeft, bool iRight);

// The key prefix of a text screen object's look; a descendant's replaces
// its ancestor's.
class ConfigPrefixAttribute : public TSingleAttribute<QString>
{
public:
    using TSingleAttribute::TSingleAttribute;
};

class TBaseTextToolWindowClassConfig : public TBaseToolWindowClassConfig
{
    KV_CLASS(TBaseTextToolWindowClassConfig, TBaseToolWindowClassConfig)

public:
    explicit TBaseTextToolWindowClassConfig(TClass iClass);

    // Empty when no class of the chain declares one.
    const QString& ConfigPrefix() const { return fConfigPrefix; }

protected:
    void HandleAttribute(const TCustomAttribute& iAttribute) override;

private:
    QString fConfigPrefix;
};

class IBaseTextToolWindow : public virtual IToolWindow
{
    KV_INTERFACE_ID("{5C0E8B71-2A94-4F3D-9E16-7B48D2C0A935}")
public:
    virtual const TBaseTextToolWindowClassConfig& GetClassConfig() const = 0;
    virtual TColorConfig GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(const TColorConfig& iValue) = 0;
    virtual TFontConfig GetFont() const = 0;
    virtual void SetFont(const TFontConfig& iValue) = 0;
    virtual TAlignment GetAlignment() const = 0;
    virtual void SetAlignment(TAlignment iValue) = 0;

protected:
    ~IBaseTextToolWindow() override = default;
};

// The stored form of one look (colour, font, alignment) under a prefix,
// shared by the text base and the off look of the status displays.
struct TTextLook
{
    TColorConfig BackgroundColor;
    TFontConfig Font;
    TAlignment Alignment = taCenter;

    void Write(IConfigValues& ioValues, const QString& iPrefix) const;
    // The colour and font keys (Alignment is written or read apart, as the
    // off look keeps its caption between them).
    void WriteColorAndFont(IConfigValues& ioValues, const QString& iPrefix) const;
    void Read(const IConfigValues& iValues, const QString& iPrefix);
};

// "Tahoma", 24 points, no style, in iColor.
TFontConfig DefaultTextFont(const TColorConfig& iColor);

class TBaseTextToolWindowConfigObject : public TBaseToolWindowConfigObject, public virtual IBaseTextToolWindow
{
    KV_CLASS(TBaseTextToolWindowConfigObject, TBaseToolWindowConfigObject)

public:
    explicit TBaseTextToolWindowConfigObject(IInstanceData* iInstance);

    const TBaseTextToolWindowClassConfig& GetClassConfig() const override;
    // The class configuration's prefix.
    QString ConfigPrefix() const;

    TColorConfig GetBackgroundColor() const override;
    void SetBackgroundColor(const TColorConfig& iValue) override;
    TFontConfig GetFont() const override;
    void SetFont(const TFontConfig& iValue) override;
    TAlignment GetAlignment() const override;
    void SetAlignment(TAlignment iValue) override;

protected:
    ~TBaseTextToolWindowConfigObject() override;

    TRef<IConfigValues> DoGetConfig() const override;
    void DoSetConfig(const IConfigValues* iConfig) override;

    // Under the update lock, for descendants that change the defaults.
    TTextLook& Look() { return fLook; }

private:
    TTextLook fLook;
};

// Name, size and style of iFont onto ioWidget's font, its effective colour
// as the widget's text colour.
void AssignConfiguredFont(const ISkinManager* iSkinManager, QWidget& ioWidget, const TFontConfig& iFont);
// The widget's background in the effective colour of iColor.
void PaintBackground(const ISkinManager* iSkinManager, QWidget& ioWidget, const TColorConfig& iColor);
// The absolute pixel height of a font (its pixel size, or its point size at
// the screen's resolution).
int FontPixelHeight(const QFont& iFont);

class TBaseTextToolWindowForm : public TBaseToolWindowForm
{
    KV_CLASS(TBaseTextToolWindowForm, TBaseToolWindowForm)

public:
    TBaseTextToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject, IInterface* iContext,
                            IInstanceData* iInstance);
    ~TBaseTextToolWindowForm() override;

    // Background colour, font and alignment of the object onto the panel.
    void ApplyConfig() override;
    // The font's pixel height and the panel's top and bottom margins.
    int GetPreferredHeight() const override;

    // The panel that shows the text ("pnlMain" of the look).
    QLabel* TextPanel() const { return fTextPanel; }
    QString DisplayText() const;
    // DoGetText onto the panel; its exception's message instead when it
    // raises (nothing leaves).
    void UpdateText();

protected:
    // Empty in the base.
    virtual QString DoGetText();
    // The panel's colour for the current mode, and the font again (so a
    // font colour that depends on the mode follows it).
    void LoadSkin() override;
    // Null when the window was made for an object without a text look.
    IBaseTextToolWindow* TextObject() const { return fTextObject.Get(); }
    const TColorConfig& BackgroundColor() const { return fBackgroundColor; }

private:
    QLabel* fTextPanel = nullptr;
    TRef<IBaseTextToolWindow> fTextObject;
    TColorConfig fBackgroundColor;
    TFontConfig fFont;
};
