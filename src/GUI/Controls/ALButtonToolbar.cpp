/*
 * Builds and runs a bar of skinned buttons over enumeration ordinals, and supplies the default
 * descriptions of two bars. The constructor turns a description into one record per button holding
 * default values; LoadDefaultSkin copies these into the working values that ArrangeButtons places
 * by. LoadSkin lays a skin's values over whatever is current, so a change of skin needs
 * LoadDefaultSkin first, or settings of the previous skin stay where the new one is silent. Clicks
 * end in the button's menu or, if it has none, in the owner's callback.
 */
#include "GUI/Controls/ALButtonToolbar.h"

#include "Cartwall/CartwallToolbarButtons.h"
#include "GUI/MixEditorToolbarButton.h"
#include "Foundation/Exceptions.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/SVGCache.h"

#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

// ---- TALGraphicButtonEx ----

TALGraphicButtonEx::TALGraphicButtonEx(QWidget* iParent) : TALButton(iParent) {}

// While a dynamic caption is set, the new fixed text is stored but not seen; it appears once the
// dynamic caption is emptied.
void TALGraphicButtonEx::SetFixedCaption(const QString& iValue)
{
    fFixedCaption = iValue;
    UpdateText();
}

void TALGraphicButtonEx::SetDynamicCaption(const QString& iValue)
{
    fDynamicCaption = iValue;
    UpdateText();
}

void TALGraphicButtonEx::UpdateText()
{
    // A dynamic text (a time, a count) stands in for the fixed caption.
    const QString caption = fDynamicCaption.isEmpty() ? fFixedCaption : fDynamicCaption;
    // A timer may write the same text again and again; an unchanged caption causes no repaint.
    if (caption != text())
        setText(caption);
}

void TALGraphicButtonEx::SetGlyphs(const QImage& iNormal, const QImage& iDisabled)
{
    fGlyph = iNormal;
    fDisabledGlyph = iDisabled;
    update();
}

void TALGraphicButtonEx::ClearGlyphs()
{
    fGlyph = {};
    fDisabledGlyph = {};
    update();
}

void TALGraphicButtonEx::SetGlyphLayout(TToolbarGlyphLayout iValue)
{
    fLayout = iValue;
    update();
}

void TALGraphicButtonEx::PaintContent(QPainter& iPainter, const QColor& iTextColor)
{
    // A disabled button without a disabled glyph falls back to the normal one, so it keeps its
    // picture.
    const QImage& glyph = isEnabled() || fDisabledGlyph.isNull() ? fGlyph : fDisabledGlyph;
    if (glyph.isNull()) {
        TALButton::PaintContent(iPainter, iTextColor);
        return;
    }
    const QString caption = text();
    const QFontMetrics metrics(font());
    // Logical size, in the units of width() and height(): a 44 pixel image with a device pixel
    // ratio of 2 takes up 22. Centring by the raw pixel size would shift it on scaled screens.
    const QSize size = glyph.size() / glyph.devicePixelRatio();
    iPainter.setPen(iTextColor);
    iPainter.setFont(font());
    if (fLayout == TToolbarGlyphLayout::GlyphLeft) {
        // The 4 pixel gap counts as part of the text, so glyph, gap and caption are centred as one
        // block. With a button 100 wide, a glyph of 22 and a caption of 30, left is (100 - 22 -
        // 34) / 2 = 22 and the text starts at 48.
        const int textWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption) + 4;
        const int left = (width() - size.width() - textWidth) / 2;
        iPainter.drawImage(QPoint(left, (height() - size.height()) / 2), glyph);
        if (!caption.isEmpty())
            iPainter.drawText(QRect(left + size.width() + 4, 0, textWidth, height()),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    } else {
        // The same centring downwards, without a gap: height 40, glyph 22 and text 14 put the
        // glyph at 2 and the caption at 24. An empty caption takes no room, which leaves the glyph
        // in the middle.
        const int textHeight = caption.isEmpty() ? 0 : metrics.height();
        const int top = (height() - size.height() - textHeight) / 2;
        iPainter.drawImage(QPoint((width() - size.width()) / 2, top), glyph);
        if (!caption.isEmpty())
            iPainter.drawText(QRect(0, top + size.height(), width(), textHeight),
                              Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, caption);
    }
}

// ---- TBaseALButtonToolbarController ----

TBaseALButtonToolbarController::TBaseALButtonToolbarController(QWidget* iPanel, TRef<ISkinManager> iSkinManager,
                                                               const QStringList& iKeys,
                                                               const TToolbarAttributes& iAttributes)
    : QObject(iPanel), fPanel(iPanel), fSkinManager(std::move(iSkinManager)), fAttributes(iAttributes)
{
    if (!fPanel || iKeys.isEmpty())
        throw EAssertionFailed(QStringLiteral("The toolbar needs a panel and an enumeration"));
    // A shorter attribute list leaves the later values with the bar's
    // defaults; entries past the last value are not read.
    fAttributes.Buttons.resize(std::size_t(iKeys.size()));

    // The defaults are read from the panel before anything here changes it; LoadDefaultSkin later
    // restores the bar to these values.
    fDefaultSkin = std::make_unique<TALButtonSkin>(fSkinManager);
    fDefaultHeight = fPanel->height();
    fDefaultBackgroundColor = fPanel->palette().color(QPalette::Window);
    fDefaultParentBackground = !fPanel->autoFillBackground();
    fBackgroundColor = fDefaultBackgroundColor;
    // Zero counts as a given width; a negative one derives it from the height, so a panel 33 high
    // gives int(39.6) = 39.
    fDefaultButtonWidth = fAttributes.DefaultWidth >= 0 ? fAttributes.DefaultWidth : int(fDefaultHeight * 1.2);
    // Must come before the Assign calls here and in LoadDefaultSkin, which start each button's
    // skin from this one.
    for (const TButtonState state : {bsInactive, bsActive, bsDisabled, bsDisabledActive})
        fDefaultSkin->GetStateConfig(state).Font.Size = fAttributes.FontSize;
    fDefaultFullWidth = fAttributes.FullWidth;
    fFullWidth = fDefaultFullWidth;

    // Sized once and not resized afterwards, so references to the records stay valid; the position
    // in the vector is the value's ordinal.
    fButtons.resize(iKeys.size());
    for (int value = 0; value < iKeys.size(); ++value) {
        const TToolbarButtonAttributes& attributes = fAttributes.Buttons[std::size_t(value)];
        TButtonInfo& info = fButtons[std::size_t(value)];
        info.Value = value;
        info.Key = iKeys[value];
        info.Skin = std::make_unique<TALButtonSkin>(fSkinManager);
        info.Skin->Assign(*fDefaultSkin);
        info.DefaultAlign = attributes.Align;
        info.DefaultWidth = attributes.Width >= 0 ? attributes.Width : fDefaultButtonWidth;
        info.DefaultMarginLeft = attributes.MarginLeft;
        info.DefaultMarginRight = attributes.MarginRight;
        info.NoImage = attributes.NoImage;

        info.Panel = new QWidget(fPanel);
        info.Panel->setObjectName(QStringLiteral("pnl") + info.Key);
        info.Panel->resize(info.DefaultWidth, fPanel->height());
        if (!attributes.DoubleBuffered)
            info.Panel->setAttribute(Qt::WA_OpaquePaintEvent, false);
        // A child of its own panel, so the two move, hide and are deleted together.
        info.Button = new TALGraphicButtonEx(info.Panel);
        info.Button->setObjectName(QStringLiteral("btn") + info.Key);
        info.Button->SetGlyphLayout(fAttributes.Layout);
        info.Button->setToolTip(attributes.Caption);
        // eventFilter reads this property to find out which value a pressed button stands for.
        info.Button->setProperty("Tag", value);
        if (!info.NoImage) {
            // The glyphs have to be set before the caption is decided, because HasGlyph() is asked
            // below.
            const QImage normal = ButtonImage(info, false);
            if (!normal.isNull())
                info.Button->SetGlyphs(normal, ButtonImage(info, true));
        }
        // A button without a glyph shows its caption rather than a blank face.
        const bool shown = fAttributes.ShowCaptions || attributes.ShowCaption || !info.Button->HasGlyph();
        info.DefaultCaption = shown ? attributes.Caption : QString();
        if (attributes.PanelOnly)
            info.Button->hide();
        info.Button->installEventFilter(this);
        // Captures the ordinal and looks the record up at click time, so a menu or callback set
        // later takes effect.
        connect(info.Button, &QAbstractButton::clicked, this, [this, value] { ButtonClicked(value); });
        info.Panel->show();
    }
    fPanel->installEventFilter(this);
    // Comes last: it needs every record with its defaults, and it gives the panels their first
    // geometry.
    LoadDefaultSkin();
}

TBaseALButtonToolbarController::~TBaseALButtonToolbarController()
{
    if (fPanel)
        fPanel->removeEventFilter(this);
    // Deleting a panel also deletes its button and takes it off the toolbar panel's child list, so
    // Qt does not delete it a second time.
    for (TButtonInfo& info : fButtons)
        delete info.Panel;
}

QImage TBaseALButtonToolbarController::ButtonImage(const TButtonInfo& iInfo, bool iGray) const
{
    TSVGCache& cache = TSVGCache::Instance();
    const QString category = fAttributes.ImagePrefix.toLower();
    const QString name = iInfo.Key.toLower();
    // A missing image gives a null QImage, which the constructor takes as the sign to show the
    // caption instead.
    if (!cache.Contains(category, name))
        return {};
    return cache.GetImage(category, name, iGray, fAttributes.ImageSize);
}

// The range check for the ordinal methods: a value outside 0 to GetCount() - 1 throws EListError
// before any record is touched.
const TBaseALButtonToolbarController::TButtonInfo& TBaseALButtonToolbarController::GetInfo(int iValue) const
{
    if (iValue < 0 || iValue >= GetCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(iValue));
    return fButtons[std::size_t(iValue)];
}

TALButtonSkin& TBaseALButtonToolbarController::GetSkinByOrdinal(int iValue)
{
    return *GetInfo(iValue).Skin;
}

void TBaseALButtonToolbarController::SetPopupMenuByOrdinal(int iValue, QMenu* iMenu)
{
    // Called for its range check; the record it returns is const, so the change goes through
    // fButtons.
    GetInfo(iValue);
    fButtons[std::size_t(iValue)].PopupMenu = iMenu;
}

void TBaseALButtonToolbarController::SetEnabledByOrdinal(int iValue, bool iEnabled)
{
    const TButtonInfo& info = GetInfo(iValue);
    if (info.Button->isEnabled() == iEnabled)
        return;
    // The skin is handed just the button and the active flag, so the new enabled state must be on
    // the button before the skin is applied.
    info.Button->setEnabled(iEnabled);
    ApplyButtonSkin(info);
}

void TBaseALButtonToolbarController::SetActiveByOrdinal(int iValue, bool iActive)
{
    GetInfo(iValue);
    TButtonInfo& info = fButtons[std::size_t(iValue)];
    if (info.Active == iActive)
        return;
    info.Active = iActive;
    ApplyButtonSkin(info);
}

bool TBaseALButtonToolbarController::IsPanelVisible(int iValue) const
{
    const TButtonInfo& info = GetInfo(iValue);
    return info.IsVisible && !info.HiddenBySkin;
}

void TBaseALButtonToolbarController::SetVisibleByOrdinal(int iValue, bool iVisible)
{
    GetInfo(iValue);
    TButtonInfo& info = fButtons[std::size_t(iValue)];
    // Compares the combined visibility, not the flag. If the skin hides the button,
    // SetVisible(true) merely records the wish: before and after are both false, and nothing is
    // rearranged. The wish counts again once a skin stops hiding the button.
    const bool before = IsPanelVisible(iValue);
    info.IsVisible = iVisible;
    const bool after = IsPanelVisible(iValue);
    if (before == after)
        return;
    info.Panel->setVisible(after);
    ArrangeButtons();
}

void TBaseALButtonToolbarController::SetFullWidth(bool iValue)
{
    // Lasts until a skin is loaded: LoadDefaultSkin puts the description's setting back, and
    // LoadSkin may replace it.
    fFullWidth = iValue;
    ArrangeButtons();
}

void TBaseALButtonToolbarController::ShowPopupMenuByOrdinal(int iValue, QMenu* iMenu)
{
    const TButtonInfo& info = GetInfo(iValue);
    // Opens at the button's lower left corner, in global coordinates. popup() returns at once and
    // does not wait for a choice.
    if (iMenu)
        iMenu->popup(info.Button->mapToGlobal(QPoint(0, info.Button->height())));
}

void TBaseALButtonToolbarController::ApplyButtonSkin(const TButtonInfo& iInfo)
{
    iInfo.Skin->HandleButton(*iInfo.Button, iInfo.Active);
}

void TBaseALButtonToolbarController::RepaintButtons()
{
    for (const TButtonInfo& info : fButtons)
        ApplyButtonSkin(info);
}

// clicked() carries no modifiers, so those held at the left press are kept here until
// ButtonClicked passes them on.
void TBaseALButtonToolbarController::ButtonPressed(int iValue, Qt::KeyboardModifiers iModifiers)
{
    fButtons[std::size_t(iValue)].ShiftState = iModifiers;
}

void TBaseALButtonToolbarController::ButtonClicked(int iValue)
{
    const TButtonInfo& info = fButtons[std::size_t(iValue)];
    // A button with a menu opens it and does not reach the click callback.
    if (info.PopupMenu) {
        ShowPopupMenuByOrdinal(iValue, info.PopupMenu);
        return;
    }
    if (fOnButtonClick)
        fOnButtonClick(this, iValue, info.ShiftState);
}

bool TBaseALButtonToolbarController::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // One filter serves the toolbar panel, for its resizes, and the buttons, for their presses.
    if (iWatched == fPanel) {
        if (iEvent->type() == QEvent::Resize)
            ArrangeButtons();
    } else if (iEvent->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(iEvent);
        if (mouse->button() == Qt::LeftButton) {
            const int value = iWatched->property("Tag").toInt();
            // ButtonPressed indexes the vector without a check of its own, so the range is tested
            // here.
            if (value >= 0 && value < GetCount())
                ButtonPressed(value, mouse->modifiers());
        }
    }
    // The base filter returns false, so the event still goes on to the button; swallowing it would
    // suppress the click.
    return QObject::eventFilter(iWatched, iEvent);
}

void TBaseALButtonToolbarController::ArrangeButtons()
{
    // Moving and showing panels can send events that lead back here; a nested call returns and
    // leaves the layout to the outer one.
    if (fArranging)
        return;
    fArranging = true;
    const int panelWidth = fPanel->width();
    const int panelHeight = fPanel->height();
    std::vector<int> widths(fButtons.size());
    int visibleCount = 0;
    int margins = 0;
    for (std::size_t i = 0; i < fButtons.size(); ++i) {
        // Works on a copy, so full-width mode leaves the configured widths intact for when it is
        // switched off.
        widths[i] = fButtons[i].Width;
        // Hidden panels take neither width nor margins, so the others close up.
        if (IsPanelVisible(int(i))) {
            ++visibleCount;
            margins += fButtons[i].MarginLeft + fButtons[i].MarginRight;
        }
    }
    if (fFullWidth) {
        const int width = panelWidth - margins;
        // The count is tested first, which avoids a division by zero. If less than one pixel per
        // button is left, the configured widths stay.
        if (visibleCount >= 1 && width / visibleCount >= 1) {
            // The remainder goes to the first visible buttons, one pixel each, so the bar is
            // filled exactly: 200 pixels for three buttons without margins give 67, 67 and 66.
            int extra = width % visibleCount;
            for (std::size_t i = 0; i < fButtons.size(); ++i) {
                if (!IsPanelVisible(int(i)))
                    continue;
                widths[i] = width / visibleCount + (extra > 0 ? 1 : 0);
                if (extra > 0)
                    --extra;
            }
        }
    }
    auto place = [&](const TButtonInfo& iInfo, int iLeft, int iWidth) {
        // The lower bound of zero keeps large margins from giving a negative size. In a bar 40
        // high, a top margin of 2 and a bottom margin of 3 give a panel at 2 with height 35.
        const QRect rect(iLeft, iInfo.MarginTop, std::max(0, iWidth),
                         std::max(0, panelHeight - iInfo.MarginTop - iInfo.MarginBottom));
        iInfo.Panel->setGeometry(rect);
        // Coordinates are relative to the button's own panel, which it fills.
        iInfo.Button->setGeometry(0, 0, rect.width(), rect.height());
    };
    int left = 0;
    for (std::size_t i = 0; i < fButtons.size(); ++i) {
        const TButtonInfo& info = fButtons[i];
        if (!IsPanelVisible(int(i)) || info.Align != TToolbarAlign::Left)
            continue;
        left += info.MarginLeft;
        place(info, left, widths[i]);
        left += widths[i] + info.MarginRight;
    }
    int right = panelWidth;
    // Runs backwards so that the last right-aligned value ends at the edge and the reading order
    // stays that of the values. In a bar 500 wide, two buttons of 50 without margins land at 450
    // first, then 400.
    for (std::size_t i = fButtons.size(); i-- > 0;) {
        const TButtonInfo& info = fButtons[i];
        if (!IsPanelVisible(int(i)) || info.Align != TToolbarAlign::Right)
            continue;
        right -= info.MarginRight;
        place(info, right - widths[i], widths[i]);
        right -= widths[i] + info.MarginLeft;
    }
    for (std::size_t i = 0; i < fButtons.size(); ++i) {
        const TButtonInfo& info = fButtons[i];
        if (!IsPanelVisible(int(i)) || info.Align != TToolbarAlign::Client)
            continue;
        // Takes what the two loops above left over, so it must run after them: with left 100,
        // right 400 and a right margin of 4 the panel starts at 100 and is 296 wide.
        place(info, left + info.MarginLeft, right - left - info.MarginLeft - info.MarginRight);
        // The first visible client panel uses up the space; a further one gets width zero.
        left = right;
    }
    // Visibility follows the geometry, so a panel that reappears is already in its new place.
    for (std::size_t i = 0; i < fButtons.size(); ++i)
        fButtons[i].Panel->setVisible(IsPanelVisible(int(i)));
    fArranging = false;
}

void TBaseALButtonToolbarController::LoadDefaultSkin()
{
    // A fixed height of zero would collapse the bar, so a panel without a height keeps what it
    // has. The change may trigger a layout with the old button values; the ArrangeButtons at the
    // end replaces it.
    if (fDefaultHeight > 0)
        fPanel->setFixedHeight(fDefaultHeight);
    QPalette palette = fPanel->palette();
    palette.setColor(QPalette::Window, fDefaultBackgroundColor);
    fPanel->setPalette(palette);
    fPanel->setAutoFillBackground(!fDefaultParentBackground);
    fBackgroundColor = fDefaultBackgroundColor;
    fFullWidth = fDefaultFullWidth;
    for (TButtonInfo& info : fButtons) {
        info.Align = info.DefaultAlign;
        // A client panel is sized from the free space, so its Width plays no part in the layout.
        if (info.Align != TToolbarAlign::Client)
            info.Width = info.DefaultWidth;
        info.MarginLeft = info.DefaultMarginLeft;
        info.MarginTop = info.DefaultMarginTop;
        info.MarginRight = info.DefaultMarginRight;
        info.MarginBottom = info.DefaultMarginBottom;
        // The default skin hides nothing.
        info.HiddenBySkin = false;
        info.Button->SetFixedCaption(info.DefaultCaption);
        info.Skin->Assign(*fDefaultSkin);
        ApplyButtonSkin(info);
    }
    ArrangeButtons();
}

void TBaseALButtonToolbarController::LoadSkin(const IConfigValues& iValues)
{
    // Skin sizes are bounded before any panel is sized by them.
    const auto dimension = [&iValues](const QString& iKey, int iCurrent) {
        // The current value is the fallback, so a missing key changes nothing. Out-of-range values
        // are pulled in: -5 becomes 0 and 20000 becomes 16384.
        return std::clamp(iValues.ReadInteger(iKey, iCurrent), 0, cMaxToolbarWidth);
    };
    // Capped at the top, so 2000 becomes 1600; zero or a negative height is ignored by the test
    // below.
    const int height = std::min(iValues.ReadInteger(QStringLiteral("Height"), fPanel->height()), cMaxToolbarHeight);
    if (height > 0 && height != fPanel->height())
        fPanel->setFixedHeight(height);
    const QString colorText = iValues.ReadString(QStringLiteral("BackgroundColor"), QString());
    if (!colorText.isEmpty() && fSkinManager) {
        const TColor current = QColorToTColor(fBackgroundColor);
        const TColor color = fSkinManager->GetEffectiveColorFromString(colorText, current);
        if (color != current) {
            fBackgroundColor = TColorToQColor(color);
            QPalette palette = fPanel->palette();
            palette.setColor(QPalette::Window, fBackgroundColor);
            fPanel->setPalette(palette);
            // Without this a child widget does not paint its window colour, and the parent's
            // background would show through.
            fPanel->setAutoFillBackground(true);
        }
    }
    fFullWidth = iValues.ReadOnOff(QStringLiteral("FullWidth"), fFullWidth);

    for (TButtonInfo& info : fButtons) {
        const QString& key = info.Key;
        // Kept apart from the window's own flag, so a skin can hide a button but cannot show one
        // the window has hidden. A missing key means visible.
        info.HiddenBySkin = !iValues.ReadOnOff(key + QStringLiteral("ButtonVisible"), true);
        // The shared keys first, then the button's own, which fall back to the shared result:
        // ButtonWidth 60 gives every button 60, and a button whose own key says 80 ends up with
        // 80.
        for (const QString& prefix : {QString(), key}) {
            info.MarginLeft = dimension(prefix + QStringLiteral("ButtonMarginLeft"), info.MarginLeft);
            info.MarginRight = dimension(prefix + QStringLiteral("ButtonMarginRight"), info.MarginRight);
            info.MarginTop = dimension(prefix + QStringLiteral("ButtonMarginTop"), info.MarginTop);
            info.MarginBottom = dimension(prefix + QStringLiteral("ButtonMarginBottom"), info.MarginBottom);
            info.Width = dimension(prefix + QStringLiteral("ButtonWidth"), info.Width);
        }
        // Replaces the fixed caption alone; a dynamic caption set by the window stays on the
        // button.
        info.Button->SetFixedCaption(
            iValues.ReadString(key + QStringLiteral("ButtonCaption"), info.Button->GetFixedCaption()));
        info.Skin->LoadSkinWithPrefixes(iValues, {QStringLiteral("Button"), key + QStringLiteral("Button")});
        ApplyButtonSkin(info);
    }
    ArrangeButtons();
}

// ---- the cartwall window's toolbar ----

template <>
TToolbarAttributes ToolbarAttributesOf<TCartwallToolbarButtons>()
{
    TToolbarAttributes attributes;
    attributes.ImagePrefix = QStringLiteral("cartwall");
    attributes.ImageSize = 22;
    attributes.DefaultWidth = 40;
    attributes.FontSize = 16;
    attributes.FullWidth = false;
    attributes.ShowCaptions = false;
    // The other attributes keep their defaults; the width of -1 becomes the bar's 40.
    auto button = [](const char* iCaption) {
        TToolbarButtonAttributes button;
        button.Caption = QString::fromUtf8(iCaption);
        return button;
    };
    // Must precede the assignments, which index by enumeration value.
    attributes.Buttons.resize(EnumTypeInfo<TCartwallToolbarButtons>().Count());
    attributes.Buttons[ctbMenu] = button("Menu");
    attributes.Buttons[ctbMenu].MarginRight = 4;
    attributes.Buttons[ctbFavorites] = button("Favorites");
    attributes.Buttons[ctbFavorites].MarginRight = 4;
    attributes.Buttons[ctbNewPage] = button("New Page");
    attributes.Buttons[ctbOpenPage] = button("Open...");
    attributes.Buttons[ctbSavePage] = button("Save...");
    attributes.Buttons[ctbClosePage] = button("Close Page");
    attributes.Buttons[ctbClosePage].MarginRight = 4;
    attributes.Buttons[ctbDesignMode] = button("Design Mode");
    attributes.Buttons[ctbDesignMode].MarginRight = 4;
    attributes.Buttons[ctbColor] = button("Color");
    // Although the bar shows no captions, this button reads "Color": the constructor falls back to
    // the caption where there is no glyph.
    attributes.Buttons[ctbColor].NoImage = true;
    attributes.Buttons[ctbColor].MarginRight = 4;
    // This reference and the ones below point into the vector, so it must not be resized after
    // this line.
    TToolbarButtonAttributes& waveform = attributes.Buttons[ctbWaveform] = button("Waveform");
    waveform.PanelOnly = true;
    waveform.DoubleBuffered = true;
    waveform.NoImage = true;
    // The free middle of the bar goes to this panel, whose button is hidden to make room for
    // another control.
    waveform.Align = TToolbarAlign::Client;
    waveform.MarginRight = 4;
    // The three right-aligned buttons take 100 + 100 + 4 + 80 = 284 pixels by default, which the
    // client panel cannot use.
    TToolbarButtonAttributes& onAir = attributes.Buttons[ctbOnAir] = button("ON");
    onAir.Align = TToolbarAlign::Right;
    onAir.Width = 100;
    onAir.NoImage = true;
    onAir.ShowCaption = true;
    TToolbarButtonAttributes& pfl = attributes.Buttons[ctbPFL] = button("PFL");
    pfl.Align = TToolbarAlign::Right;
    pfl.Width = 100;
    pfl.NoImage = true;
    pfl.ShowCaption = true;
    pfl.MarginRight = 4;
    TToolbarButtonAttributes& next = attributes.Buttons[ctbNext] = button("NEXT");
    next.Align = TToolbarAlign::Right;
    next.Width = 80;
    return attributes;
}

// ---- the mix editor's toolbar ----

template <>
TToolbarAttributes ToolbarAttributesOf<TMixEditorToolbarButton>()
{
    TToolbarAttributes attributes;
    attributes.ImagePrefix = QStringLiteral("mixeditor");
    attributes.ImageSize = 22;
    attributes.DefaultWidth = 50;
    attributes.FontSize = 16;
    attributes.FullWidth = false;
    attributes.ShowCaptions = false;
    const QStringList captions = TEnum<TMixEditorToolbarButton>::GetCaptions();
    attributes.Buttons.resize(std::size_t(captions.size()));
    // Each caption also serves as the tooltip, so buttons that show a glyph alone still have a
    // name.
    for (int value = 0; value < captions.size(); ++value)
        attributes.Buttons[std::size_t(value)].Caption = captions[value];
    // Returns the entry so that a call can set a further attribute on it. By default the left
    // group below needs 524 pixels and the right group 262, so the two do not overlap from a width
    // of 786 on.
    const auto set = [&attributes](TMixEditorToolbarButton iValue, int iWidth, TToolbarAlign iAlign, int iMarginLeft,
                                   int iMarginRight) -> TToolbarButtonAttributes& {
        TToolbarButtonAttributes& button = attributes.Buttons[std::size_t(iValue)];
        button.Width = iWidth;
        button.Align = iAlign;
        button.MarginLeft = iMarginLeft;
        button.MarginRight = iMarginRight;
        return button;
    };
    constexpr TToolbarAlign left = TToolbarAlign::Left;
    constexpr TToolbarAlign right = TToolbarAlign::Right;
    set(tbPause, 50, left, 0, 0);
    set(tbPlay, 50, left, 0, 0);
    // The two time fields: texts the editor's timer writes, no icon.
    set(tbElapsed, 150, left, 6, 0).NoImage = true;
    set(tbTotal, 150, left, 6, 0).NoImage = true;
    set(tbJumpPrevious, 50, left, 6, 0);
    set(tbJumpNext, 50, left, 6, 0);
    set(tbZoomIn, 30, right, 0, 0);
    set(tbZoomOut, 30, right, 0, 0);
    set(tbZoomOutFull, 30, right, 0, 6);
    set(tbUndo, 30, right, 0, 0);
    set(tbRedo, 30, right, 0, 6);
    set(tbOK, 50, right, 0, 0);
    set(tbCancel, 50, right, 0, 0);
    return attributes;
}
