#pragma once

// TEditColorConfigForm: the "Select Color" dialog that edits one colour
// configuration (TColorConfig) on a copy. Tabs "Fixed" (the predefined
// colours), "Dynamic" (skin colours), "Theme" (style colours), "Theme Font"
// (style font colours), "System" and "Custom" (the skin's custom colours)
// list the colours of their kind with a swatch and the text form; below
// them the colour's text can be typed, its light and dark mode colours are
// shown, linked while they are equal, and chosen with "Light..." and
// "Dark..." (a fixed colour, or a light and dark pair once the two differ).
//
// ShowEditColorConfig shows it modally: OK copies the result back, Cancel
// (or any cancelled step) leaves the colour as it was.
//
// GUI thread only.

#include "Classes/Config/ColorConfig.h"
#include "GUI/Skins/SkinManagerIntf.h"

#include <QColor>
#include <QDialog>
#include <QList>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The tabs in their order.
enum TColorSetTab : quint8 { cstFixed, cstDynamic, cstTheme, cstThemeFont, cstSystem, cstCustom };

// The plain colour dialog with the seven preset custom colours, starting at
// ioColor; false (ioColor unchanged) when cancelled.
bool PickColorWithPresets(QColor& ioColor, QWidget* iParent);

// The tab a colour opens on: "Custom" for an unknown value named like one
// of iCustomColors, else by the colour's kind.
TColorSetTab ColorSetTabOf(const TColorConfig& iColor, const QList<TCustomColor>& iCustomColors);

class TEditColorConfigForm : public QDialog
{
public:
    // iSkinManager may be null (the built-in light colours then).
    TEditColorConfigForm(QWidget* iOwner, const TColorConfig& iColor, ISkinManager* iSkinManager);
    ~TEditColorConfigForm() override;

    // The colour being edited.
    const TColorConfig& Config() const { return fConfig; }

    // The colour chooser of "Light..." and "Dark..." (tests answer it).
    std::function<bool(QColor& ioColor, QWidget* iParent)> PickColor = PickColorWithPresets;

    QTabBar* ModeTabs() const { return fModeTabs; }
    QTreeWidget* ColorList() const { return fColors; }
    QLineEdit* ColorEdit() const { return fColorString; }
    QToolButton* LinkButton() const { return fLink; }
    QPushButton* LightButton() const { return fLightButton; }
    QPushButton* DarkButton() const { return fDarkButton; }
    QLabel* LightPreview() const { return fLightPreview; }
    QLabel* DarkPreview() const { return fDarkPreview; }
    // The colour each row of the current tab stands for.
    const QList<TColorConfig>& Rows() const { return fRows; }
    // The light and dark colours of the current colour.
    TSkinModeColors CurrentColors() const;

    void LightClicked();
    void DarkClicked();

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override;
    void showEvent(QShowEvent* iEvent) override;

private:
    void FillList(TColorSetTab iTab);
    void Refresh();
    void RowFocused(QTreeWidgetItem* iItem);
    void ColorTextEdited(const QString& iText);
    void LinkToggled(bool iDown);

    TColorConfig fConfig;
    TRef<ISkinManager> fSkinManager;
    QList<TCustomColor> fCustomColors;
    QList<TColorConfig> fRows;
    bool fDontUpdate = false;
    bool fFirstShow = true;
    // Typing in the edit field: its text is the user's, not refreshed.
    bool fTyping = false;

    QTabBar* fModeTabs = nullptr;
    QTreeWidget* fColors = nullptr;
    QLineEdit* fColorString = nullptr;
    QLabel* fLightPreview = nullptr;
    QLabel* fDarkPreview = nullptr;
    QToolButton* fLink = nullptr;
    QPushButton* fLightButton = nullptr;
    QPushButton* fDarkButton = nullptr;
};

// Edits ioColor in place; true when the dialog closed with OK.
bool ShowEditColorConfig(TColorConfig& ioColor, ISkinManager* iSkinManager, QWidget* iParent = nullptr);
