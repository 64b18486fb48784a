#pragma once

// The "Appearance" page of the text screen objects' dialog: group "Text
// Properties" with a preview, "Alignment:" (Left, Center, Right) and the
// buttons "Change Font..." (a font dialog without effects: no colour,
// underline or strike-out), "Change Font Color..." and "Change Background
// Color..." (the colour-set dialog). The tool-window base adds "Advanced".
//
// The group is a TTextLookEditor, which the status displays' dialog uses a
// second time for their off look.
//
// GUI thread only.

#include "Classes/Config/ColorConfig.h"
#include "Classes/Config/FontConfig.h"
#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"
#include "GUI/Windows/BaseToolWindowConfigForm.h"

#include <QGroupBox>

#include <functional>

class ISkinManager;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// A font dialog without the effects options, started at ioFont; false when
// cancelled.
bool PickFontWithoutEffects(QFont& ioFont, QWidget* iParent);
// iFont with name, size (points) and style taken from iFrom; the colour stays.
TFontConfig FontConfigWithFont(TFontConfig iFont, const QFont& iFrom);

// One look being edited: a preview showing it, the alignment choice and
// the buttons that change font, font colour and background colour.
class TTextLookEditor : public QGroupBox
{
public:
    TTextLookEditor(const QString& iTitle, QWidget* iParent, ISkinManager* iSkinManager);

    // Replaceable dialogs (tests answer them).
    std::function<bool(QFont& ioFont, QWidget* iParent)> PickFont = PickFontWithoutEffects;
    std::function<bool(TColorConfig& ioColor, QWidget* iParent)> EditColor;

    void Load(const TTextLook& iLook, const QString& iCaption);
    // The font: the edited font configuration with name, size and style of
    // the preview's font.
    TTextLook Save() const;

    QLabel* Preview() const { return fPreview; }
    QRadioButton* LeftButton() const { return fLeft; }
    QRadioButton* CenterButton() const { return fCenter; }
    QRadioButton* RightButton() const { return fRight; }
    QPushButton* FontButton() const { return fFontButton; }
    QPushButton* FontColorButton() const { return fFontColorButton; }
    QPushButton* BackgroundColorButton() const { return fBackgroundButton; }
    // Where the owner puts controls of its own (the status displays' "Text:").
    QVBoxLayout* ContentLayout() const { return fLayout; }

    const TColorConfig& BackgroundColor() const { return fBackgroundColor; }
    const TFontConfig& FontConfig() const { return fFontConfig; }
    // Name, size and style of the preview's font into the font
    // configuration, then the preview in that font and the background.
    void UpdatePreview();

    void ChangeFont();
    void ChangeFontColor();
    void ChangeBackgroundColor();

private:
    void AlignmentClicked();

    ISkinManager* const fSkinManager;
    TColorConfig fBackgroundColor;
    TFontConfig fFontConfig;
    QVBoxLayout* fLayout = nullptr;
    QLabel* fPreview = nullptr;
    QRadioButton* fLeft = nullptr;
    QRadioButton* fCenter = nullptr;
    QRadioButton* fRight = nullptr;
    QPushButton* fFontButton = nullptr;
    QPushButton* fFontColorButton = nullptr;
    QPushButton* fBackgroundButton = nullptr;
};

class TBaseTextToolWindowConfigForm : public TBaseToolWindowConfigForm
{
    KV_CLASS(TBaseTextToolWindowConfigForm, TBaseToolWindowConfigForm)

public:
    TBaseTextToolWindowConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TBaseTextToolWindowConfigForm() override;

    // The "Appearance" page, the first one.
    QWidget* AppearancePage() const { return fAppearance; }
    QVBoxLayout* AppearanceLayout() const { return fAppearanceLayout; }
    TTextLookEditor* TextEditor() const { return fText; }
    // The key prefix of the edited object's class (known once loaded).
    const QString& ConfigPrefix() const { return fConfigPrefix; }

    virtual void UpdatePreview();

protected:
    void DoLoad(IInterface* iObject) override;
    void DoSave(IInterface* iObject) override;

private:
    QWidget* fAppearance = nullptr;
    QVBoxLayout* fAppearanceLayout = nullptr;
    TTextLookEditor* fText = nullptr;
    QString fConfigPrefix;
};
