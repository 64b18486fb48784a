#pragma once

// TSkinEditorHelperWindowForm ("SkinEditor"): edits the skin manager's
// "skin.ini" as text, with line numbers and INI highlighting. "Save" writes
// the text atomically (WriteFileBytes) and reloads the skin, which re-skins
// every open window (MSG_SKIN_CHANGE); a value the skin cannot read keeps
// that key's default there. "Select Color..." edits the colour of the caret
// line's "name=value". Hiding the window with unsaved changes asks whether
// to save them. Needs the user task utSkinEditor.
//
// GUI thread only.

#include "Classes/Config/ColorConfig.h"
#include "GUI/Windows/BaseHelperWindowForm.h"

#include <QPlainTextEdit>
#include <QString>

#include <functional>

class QAction;
class QPaintEvent;
class QResizeEvent;

// A plain-text editor with a line-number gutter.
class TLineNumberEditor : public QPlainTextEdit
{
public:
    explicit TLineNumberEditor(QWidget* iParent);

    int GutterWidth() const;
    void SetGutterColors(const QColor& iBackground, const QColor& iText);
    void PaintGutter(QPaintEvent* iEvent);

protected:
    void resizeEvent(QResizeEvent* iEvent) override;

private:
    QWidget* fGutter = nullptr;
    QColor fGutterBackground;
    QColor fGutterText;
};

// Splits an INI line into name and value; false when it has no "=" or an
// empty name.
bool SplitIniLine(const QString& iLine, QString& oName, QString& oValue);

class TSkinEditorHelperWindowForm : public TBaseHelperWindowForm
{
    KV_CLASS(TSkinEditorHelperWindowForm, TBaseHelperWindowForm)

public:
    TSkinEditorHelperWindowForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance);
    ~TSkinEditorHelperWindowForm() override;

    TLineNumberEditor* Editor() const { return fEditor; }
    QAction* SaveAction() const { return fSaveAction; }
    QAction* SelectColorAction() const { return fSelectColorAction; }

    // Writes the text to the skin file and reloads the skin; errors raise.
    void Save();
    // Edits the caret line's colour with EditColor.
    void SelectColor();

    // The colour dialog (tests replace it): true and the colour changed on OK.
    std::function<bool(TColorConfig& ioColor)> EditColor;
    // The question on hiding with unsaved changes (tests answer it).
    std::function<bool(const QString& iText)> AskSave;

protected:
    void LoadSkin() override;
    void hideEvent(QHideEvent* iEvent) override;
    void changeEvent(QEvent* iEvent) override;

private:
    void UpdateActions();

    TLineNumberEditor* fEditor = nullptr;
    QAction* fSaveAction = nullptr;
    QAction* fSelectColorAction = nullptr;
    QAction* fFindAction = nullptr;
    TRef<ISkinManager> fSkinManager;
};
