#pragma once

// The skinned button toolbar: a controller that turns a plain panel into a
// row of skinned buttons, one per value of an enumeration. What the bar and
// each button look like by default is the enumeration's toolbar
// description (ToolbarAttributesOf<T>()): captions, image names, sizes,
// alignment, margins, special buttons. The skin can then hide buttons and
// change sizes, margins, captions and button skins (LoadSkin); the owning
// window reacts to clicks and sets each button's enabled, active and
// visible state. A button whose glyph the icon collection lacks shows its
// caption, so no button is a blank face.
//
// Each button sits in a panel of its own inside the toolbar panel; the
// panels are placed on absolute geometry by ArrangeButtons (the toolbar
// panel gets no QLayout): left-aligned panels in value order from the left
// edge, right-aligned ones in value order ending at the right edge, a
// client-aligned one filling what is between.
//
// GUI thread only.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Interface.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/Skins/ButtonSkin.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ISkinManager;
class QMenu;
class QWidget;

// How a panel docks in its toolbar.
enum class TToolbarAlign
{
    Left,
    Right,
    Client,
};

// Where a button's glyph sits against its caption.
enum class TToolbarGlyphLayout
{
    GlyphTop,
    GlyphLeft,
};

// One value's attributes. Width -1: the toolbar's default width.
struct TToolbarButtonAttributes
{
    QString Caption;
    TToolbarAlign Align = TToolbarAlign::Left;
    int Width = -1;
    int MarginLeft = 0;
    int MarginRight = 0;
    // Shows its caption even when the toolbar shows none.
    bool ShowCaption = false;
    bool NoImage = false;
    // The button is hidden; the panel hosts another control.
    bool PanelOnly = false;
    bool DoubleBuffered = false;
};

// The toolbar's attributes and one entry per value, in value order.
// DefaultWidth -1: the panel's height x 1.2, truncated.
struct TToolbarAttributes
{
    QString ImagePrefix;
    int ImageSize = 16;
    int DefaultWidth = -1;
    int FontSize = 8;
    bool ShowCaptions = true;
    TToolbarGlyphLayout Layout = TToolbarGlyphLayout::GlyphTop;
    bool FullWidth = false;
    std::vector<TToolbarButtonAttributes> Buttons;
};

// The largest toolbar height and button width or margin a skin may set.
inline constexpr int cMaxToolbarHeight = 1600;
inline constexpr int cMaxToolbarWidth = 16384;

// Declared by each enumeration that makes a toolbar. A list shorter than
// the enumeration leaves the later values with the defaults.
template <class T>
TToolbarAttributes ToolbarAttributesOf();

// The toolbar button: the skinned button with a glyph and a caption of two
// parts, the fixed one (from the attributes or the skin) and a dynamic one
// the window sets (a count, a time); the dynamic one is shown when it is
// not empty, else the fixed one.
class TALGraphicButtonEx : public TALButton
{
public:
    explicit TALGraphicButtonEx(QWidget* iParent = nullptr);

    QString GetFixedCaption() const { return fFixedCaption; }
    void SetFixedCaption(const QString& iValue);
    QString GetDynamicCaption() const { return fDynamicCaption; }
    void SetDynamicCaption(const QString& iValue);
    // The text drawn: fixed and dynamic caption.
    QString GetCaption() const { return text(); }
    void SetGlyphs(const QImage& iNormal, const QImage& iDisabled);
    void ClearGlyphs();
    bool HasGlyph() const { return !fGlyph.isNull(); }
    void SetGlyphLayout(TToolbarGlyphLayout iValue);

protected:
    void PaintContent(QPainter& iPainter, const QColor& iTextColor) override;

private:
    void UpdateText();

    QString fFixedCaption;
    QString fDynamicCaption;
    QImage fGlyph;
    QImage fDisabledGlyph;
    TToolbarGlyphLayout fLayout = TToolbarGlyphLayout::GlyphTop;
};

// The controller over ordinals; TALButtonToolbarController<T> gives it the
// enumeration's types.
class TBaseALButtonToolbarController : public QObject
{
public:
    using TClickEvent = std::function<void(QObject* iSender, int iValue, Qt::KeyboardModifiers iShift)>;

    struct TButtonInfo
    {
        int Value = 0;
        QString Key;
        bool NoImage = false;
        bool Active = false;
        bool IsVisible = true;
        bool HiddenBySkin = false;
        TALGraphicButtonEx* Button = nullptr;
        QWidget* Panel = nullptr;
        std::unique_ptr<TALButtonSkin> Skin;
        QMenu* PopupMenu = nullptr;
        Qt::KeyboardModifiers ShiftState;
        TToolbarAlign Align = TToolbarAlign::Left;
        int Width = 0;
        int MarginLeft = 0;
        int MarginTop = 0;
        int MarginRight = 0;
        int MarginBottom = 0;
        TToolbarAlign DefaultAlign = TToolbarAlign::Left;
        int DefaultWidth = 0;
        int DefaultMarginLeft = 0;
        int DefaultMarginTop = 0;
        int DefaultMarginRight = 0;
        int DefaultMarginBottom = 0;
        QString DefaultCaption;
    };

    // iKeys: the values' enumeration keys, in value order (none:
    // EAssertionFailed); attribute entries past them are ignored.
    TBaseALButtonToolbarController(QWidget* iPanel, TRef<ISkinManager> iSkinManager, const QStringList& iKeys,
                                   const TToolbarAttributes& iAttributes);
    ~TBaseALButtonToolbarController() override;

    QWidget* GetPanel() const { return fPanel; }
    int GetCount() const { return static_cast<int>(fButtons.size()); }
    const TButtonInfo& GetInfo(int iValue) const;
    TALGraphicButtonEx* GetButtonByOrdinal(int iValue) const { return GetInfo(iValue).Button; }
    QWidget* GetButtonPanelByOrdinal(int iValue) const { return GetInfo(iValue).Panel; }
    TALButtonSkin& GetSkinByOrdinal(int iValue);
    TALButtonSkin& GetDefaultSkin() { return *fDefaultSkin; }
    bool GetFullWidth() const { return fFullWidth; }

    void SetPopupMenuByOrdinal(int iValue, QMenu* iMenu);
    void SetEnabledByOrdinal(int iValue, bool iEnabled);
    void SetActiveByOrdinal(int iValue, bool iActive);
    void SetVisibleByOrdinal(int iValue, bool iVisible);
    // The panel shows when the window and the skin let it.
    bool IsPanelVisible(int iValue) const;
    void SetFullWidth(bool iValue = true);
    void ShowPopupMenuByOrdinal(int iValue, QMenu* iMenu);
    void SetOnButtonClick(TClickEvent iEvent) { fOnButtonClick = std::move(iEvent); }

    void LoadDefaultSkin();
    void LoadSkin(const IConfigValues& iValues);
    // Places the panels (see the header comment); runs on every resize.
    void ArrangeButtons();
    // Re-applies every button's skin state (after skin colours changed).
    void RepaintButtons();

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void ApplyButtonSkin(const TButtonInfo& iInfo);
    void ButtonPressed(int iValue, Qt::KeyboardModifiers iModifiers);
    void ButtonClicked(int iValue);
    QImage ButtonImage(const TButtonInfo& iInfo, bool iGray) const;

    QWidget* fPanel;
    TRef<ISkinManager> fSkinManager;
    TToolbarAttributes fAttributes;
    std::vector<TButtonInfo> fButtons;
    bool fFullWidth = false;
    bool fDefaultFullWidth = false;
    int fDefaultHeight = 0;
    int fDefaultButtonWidth = 0;
    QColor fDefaultBackgroundColor;
    bool fDefaultParentBackground = true;
    QColor fBackgroundColor;
    std::unique_ptr<TALButtonSkin> fDefaultSkin;
    TClickEvent fOnButtonClick;
    bool fArranging = false;
};

template <class T>
class TALButtonToolbarController : public TBaseALButtonToolbarController
{
public:
    using TTypedClickEvent = std::function<void(QObject* iSender, T iValue, Qt::KeyboardModifiers iShift)>;

    TALButtonToolbarController(QWidget* iPanel, TRef<ISkinManager> iSkinManager)
        : TBaseALButtonToolbarController(iPanel, std::move(iSkinManager), TEnum<T>::GetKeys(), ToolbarAttributesOf<T>())
    {
    }

    TALGraphicButtonEx* GetButton(T iValue) const { return GetButtonByOrdinal(int(iValue)); }
    QWidget* GetButtonPanel(T iValue) const { return GetButtonPanelByOrdinal(int(iValue)); }
    TALButtonSkin& GetSkin(T iValue) { return GetSkinByOrdinal(int(iValue)); }
    void SetPopupMenu(T iValue, QMenu* iMenu) { SetPopupMenuByOrdinal(int(iValue), iMenu); }
    void SetEnabled(T iValue, bool iEnabled) { SetEnabledByOrdinal(int(iValue), iEnabled); }
    void SetActive(T iValue, bool iActive) { SetActiveByOrdinal(int(iValue), iActive); }
    bool GetActive(T iValue) const { return GetInfo(int(iValue)).Active; }
    void SetVisible(T iValue, bool iVisible) { SetVisibleByOrdinal(int(iValue), iVisible); }
    bool IsVisible(T iValue) const { return IsPanelVisible(int(iValue)); }
    void ShowPopupMenu(T iValue, QMenu* iMenu) { ShowPopupMenuByOrdinal(int(iValue), iMenu); }
    void SetOnButtonClick(TTypedClickEvent iEvent)
    {
        TBaseALButtonToolbarController::SetOnButtonClick(
            [event = std::move(iEvent)](QObject* iSender, int iValue, Qt::KeyboardModifiers iShift) {
                if (event)
                    event(iSender, static_cast<T>(iValue), iShift);
            });
    }
};

// The cartwall window's toolbar.
enum TCartwallToolbarButtons : quint8;
template <>
TToolbarAttributes ToolbarAttributesOf<TCartwallToolbarButtons>();
// The mix editor's toolbar.
enum TMixEditorToolbarButton : quint8;
template <>
TToolbarAttributes ToolbarAttributesOf<TMixEditorToolbarButton>();
