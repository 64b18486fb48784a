#include "GUI/Cartwall/CartwallToolbar.h"

#include "GUI/Controls/ALButton.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/SVGCache.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

namespace {

struct TButtonAttributes
{
    const char* Key;
    const char* Caption;
    bool AlignRight;
    bool Client;
    int Width;  // 0: the toolbar's default width
    int MarginRight;
    bool NoImage;
    bool ShowCaption;
    bool PanelOnly;
};

constexpr int cDefaultWidth = 40;
constexpr int cImageSize = 22;
constexpr int cFontSize = 16;

constexpr std::array<TButtonAttributes, 12> cAttributes = {{
    {"Menu", "Menu", false, false, 0, 4, false, false, false},
    {"Favorites", "Favorites", false, false, 0, 4, false, false, false},
    {"NewPage", "New Page", false, false, 0, 0, false, false, false},
    {"OpenPage", "Open...", false, false, 0, 0, false, false, false},
    {"SavePage", "Save...", false, false, 0, 0, false, false, false},
    {"ClosePage", "Close Page", false, false, 0, 4, false, false, false},
    {"DesignMode", "Design Mode", false, false, 0, 4, false, false, false},
    {"Color", "Color", false, false, 0, 4, true, false, false},
    {"Waveform", "Waveform", false, true, 0, 4, true, false, true},
    {"OnAir", "ON", true, false, 100, 0, true, true, false},
    {"PFL", "PFL", true, false, 100, 4, true, true, false},
    {"Next", "NEXT", true, false, 80, 0, false, false, false},
}};

// The button with its glyph drawn over the skinned face.
class TToolbarButton final : public TALButton
{
public:
    using TALButton::TALButton;
    QImage Glyph;

protected:
    void paintEvent(QPaintEvent* iEvent) override
    {
        TALButton::paintEvent(iEvent);
        if (Glyph.isNull())
            return;
        QPainter painter(this);
        const QImage glyph = isEnabled() ? Glyph : Glyph.convertToFormat(QImage::Format_Grayscale8);
        painter.drawImage(QPoint((width() - glyph.width()) / 2, (height() - glyph.height()) / 2), glyph);
    }
};

} // namespace

struct TCartwallToolbar::TButtonInfo
{
    TCartwallToolbarButtons Value = ctbMenu;
    QString Key;
    bool NoImage = false;
    bool Active = false;
    bool IsVisible = true;
    bool HiddenBySkin = false;
    TToolbarButton* Button = nullptr;
    QWidget* Panel = nullptr;
    std::unique_ptr<TALButtonSkin> Skin;
    QMenu* PopupMenu = nullptr;
    Qt::KeyboardModifiers ShiftState;
    int DefaultWidth = cDefaultWidth;
    int DefaultMarginRight = 0;
    QString DefaultCaption;
    int Width = cDefaultWidth;
    int MarginLeft = 0;
    int MarginRight = 0;
    int MarginTop = 0;
    int MarginBottom = 0;
    bool AlignRight = false;
    bool Client = false;
};

TCartwallToolbar::TCartwallToolbar(QWidget* iPanel, ISkinManager* iSkinManager)
    : fPanel(iPanel)
    , fSkinManager(iSkinManager)
{
    fDefaultHeight = fPanel->height() > 0 ? fPanel->height() : 40;
    fLayout = new QHBoxLayout(fPanel);
    fLayout->setContentsMargins(0, 0, 0, 0);
    fLayout->setSpacing(0);
    TSVGCache& icons = TSVGCache::Instance();
    for (std::size_t i = 0; i < fButtons.size(); ++i) {
        const TButtonAttributes& attributes = cAttributes[i];
        auto info = std::make_unique<TButtonInfo>();
        info->Value = static_cast<TCartwallToolbarButtons>(i);
        info->Key = QLatin1String(attributes.Key);
        info->NoImage = attributes.NoImage;
        info->AlignRight = attributes.AlignRight;
        info->Client = attributes.Client;
        info->DefaultWidth = attributes.Width > 0 ? attributes.Width : cDefaultWidth;
        info->DefaultMarginRight = attributes.MarginRight;
        info->Panel = new QWidget(fPanel);
        info->Panel->setObjectName(QStringLiteral("pnl") + info->Key);
        auto* layout = new QHBoxLayout(info->Panel);
        layout->setContentsMargins(0, 0, 0, 0);
        info->Button = new TToolbarButton(info->Panel);
        info->Button->setObjectName(QStringLiteral("btn") + info->Key);
        info->Button->setToolTip(QObject::tr(attributes.Caption));
        layout->addWidget(info->Button);
        const QString image = info->Key.toLower();
        const bool hasImage = !info->NoImage && icons.Contains(QStringLiteral("cartwall"), image);
        if (hasImage)
            info->Button->Glyph = icons.GetImage(QStringLiteral("cartwall"), image, false, cImageSize);
        // A button without a glyph shows its caption, so it never stands blank.
        info->DefaultCaption = attributes.ShowCaption || !hasImage ? QString::fromLatin1(attributes.Caption) : QString();
        if (attributes.PanelOnly)
            info->Button->hide();
        info->Skin = std::make_unique<TALButtonSkin>(TRef<ISkinManager>(fSkinManager));
        TButtonInfo* raw = info.get();
        QObject::connect(info->Button, &QAbstractButton::pressed, info->Button,
                         [raw] { raw->ShiftState = QGuiApplication::keyboardModifiers(); });
        QObject::connect(info->Button, &QAbstractButton::clicked, info->Button, [this, raw] { HandleClick(*raw); });
        fButtons[i] = std::move(info);
    }
    LoadDefaultSkin();
}

TCartwallToolbar::~TCartwallToolbar() = default;

TALButton* TCartwallToolbar::GetButton(TCartwallToolbarButtons iButton) const
{
    return fButtons.at(std::size_t(iButton))->Button;
}

QWidget* TCartwallToolbar::GetButtonPanel(TCartwallToolbarButtons iButton) const
{
    return fButtons.at(std::size_t(iButton))->Panel;
}

TALButtonSkin& TCartwallToolbar::GetSkin(TCartwallToolbarButtons iButton) const
{
    return *fButtons.at(std::size_t(iButton))->Skin;
}

void TCartwallToolbar::SetPopupMenu(TCartwallToolbarButtons iButton, QMenu* iMenu)
{
    fButtons.at(std::size_t(iButton))->PopupMenu = iMenu;
}

void TCartwallToolbar::SetEnabled(TCartwallToolbarButtons iButton, bool iValue)
{
    TButtonInfo& info = *fButtons.at(std::size_t(iButton));
    info.Button->setEnabled(iValue);
    Repaint(info);
}

bool TCartwallToolbar::GetEnabled(TCartwallToolbarButtons iButton) const
{
    return fButtons.at(std::size_t(iButton))->Button->isEnabled();
}

void TCartwallToolbar::SetActive(TCartwallToolbarButtons iButton, bool iValue)
{
    TButtonInfo& info = *fButtons.at(std::size_t(iButton));
    info.Active = iValue;
    Repaint(info);
}

bool TCartwallToolbar::GetActive(TCartwallToolbarButtons iButton) const
{
    return fButtons.at(std::size_t(iButton))->Active;
}

void TCartwallToolbar::SetVisible(TCartwallToolbarButtons iButton, bool iValue)
{
    TButtonInfo& info = *fButtons.at(std::size_t(iButton));
    info.IsVisible = iValue;
    ApplyVisibility(info);
}

bool TCartwallToolbar::IsShown(TCartwallToolbarButtons iButton) const
{
    const TButtonInfo& info = *fButtons.at(std::size_t(iButton));
    return info.IsVisible && !info.HiddenBySkin;
}

void TCartwallToolbar::SetCaption(TCartwallToolbarButtons iButton, const QString& iCaption)
{
    fButtons.at(std::size_t(iButton))->Button->setText(iCaption);
}

QString TCartwallToolbar::GetCaption(TCartwallToolbarButtons iButton) const
{
    return fButtons.at(std::size_t(iButton))->Button->text();
}

void TCartwallToolbar::Click(TCartwallToolbarButtons iButton) { HandleClick(*fButtons.at(std::size_t(iButton))); }

void TCartwallToolbar::Repaint(TButtonInfo& iInfo)
{
    iInfo.Skin->HandleButton(*iInfo.Button, iInfo.Active);
    iInfo.Button->update();
}

void TCartwallToolbar::ApplyVisibility(TButtonInfo& iInfo)
{
    iInfo.Panel->setVisible(iInfo.IsVisible && !iInfo.HiddenBySkin);
}

void TCartwallToolbar::HandleClick(TButtonInfo& iInfo)
{
    if (iInfo.PopupMenu) {
        iInfo.PopupMenu->popup(iInfo.Button->mapToGlobal(QPoint(0, iInfo.Button->height())));
        return;
    }
    if (fOnButtonClick)
        fOnButtonClick(iInfo.Value, iInfo.ShiftState);
}

void TCartwallToolbar::Arrange()
{
    while (fLayout->count() > 0)
        delete fLayout->takeAt(0);
    const auto add = [this](TButtonInfo& iInfo) {
        iInfo.Panel->setContentsMargins(iInfo.MarginLeft, iInfo.MarginTop, iInfo.MarginRight, iInfo.MarginBottom);
        if (iInfo.Client) {
            iInfo.Panel->setMinimumWidth(0);
            iInfo.Panel->setMaximumWidth(QWIDGETSIZE_MAX);
            fLayout->addWidget(iInfo.Panel, 1);
            return;
        }
        iInfo.Panel->setFixedWidth(iInfo.Width + iInfo.MarginLeft + iInfo.MarginRight);
        fLayout->addWidget(iInfo.Panel);
    };
    bool client = false;
    for (const auto& info : fButtons)
        if (!info->AlignRight) {
            add(*info);
            client = client || info->Client;
        }
    if (!client)
        fLayout->addStretch(1);
    for (const auto& info : fButtons)
        if (info->AlignRight)
            add(*info);
}

void TCartwallToolbar::LoadDefaultSkin()
{
    fPanel->setFixedHeight(fDefaultHeight);
    for (const auto& info : fButtons) {
        info->Width = info->DefaultWidth;
        info->MarginLeft = info->MarginTop = info->MarginBottom = 0;
        info->MarginRight = info->DefaultMarginRight;
        info->Button->setText(info->DefaultCaption);
        info->Skin->LoadDefaults();
        for (TButtonState state : {bsInactive, bsActive, bsDisabled, bsDisabledActive})
            info->Skin->GetStateConfig(state).Font.Size = cFontSize;
        info->HiddenBySkin = false;
        ApplyVisibility(*info);
        Repaint(*info);
    }
    Arrange();
}

void TCartwallToolbar::LoadSkin(const IConfigValues& iValues)
{
    fPanel->setFixedHeight(iValues.ReadInteger(QStringLiteral("Height"), fPanel->height()));
    for (const auto& info : fButtons) {
        const QString& key = info->Key;
        info->HiddenBySkin = !iValues.ReadOnOff(key + QStringLiteral("ButtonVisible"), true);
        ApplyVisibility(*info);
        const auto read = [&](const QString& iName, int& ioValue) {
            ioValue = iValues.ReadInteger(QStringLiteral("Button") + iName, ioValue);
            ioValue = iValues.ReadInteger(key + QStringLiteral("Button") + iName, ioValue);
        };
        read(QStringLiteral("MarginLeft"), info->MarginLeft);
        read(QStringLiteral("MarginRight"), info->MarginRight);
        read(QStringLiteral("MarginTop"), info->MarginTop);
        read(QStringLiteral("MarginBottom"), info->MarginBottom);
        read(QStringLiteral("Width"), info->Width);
        info->Button->setText(iValues.ReadString(key + QStringLiteral("ButtonCaption"), info->Button->text()));
        info->Skin->LoadSkinWithPrefixes(iValues, {QStringLiteral("Button"), key + QStringLiteral("Button")});
        Repaint(*info);
    }
    Arrange();
}
