/*
 * Edits a working array of colours, one slot per playlist item type, that shares its index with
 * the panels on the page. The constructor takes the colours from the core GUI module, not from the
 * configuration, and leaves them at clNone when no module is found. Mouse presses and clicks on a
 * panel reach ResetColor and SelectColor, which change the slot and repaint the panel. The array
 * leaves the page only through ApplyConfig, to the module, or SaveConfig, to the configuration.
 */
#include "GUI/Config/Pages/ItemTypeColorsConfigPage.h"

#include "Foundation/EnumHelpers.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/PlaylistItemTypes.h"
#include "GUI/Config/Pages/ConfigPageControls.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QApplication>
#include <QColorDialog>
#include <QGridLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

// Knows neither its type nor its colour: it only passes the mouse button to the callback, and the
// page's lambda supplies the type index.
class TItemTypeColorPanel : public QLabel
{
public:
    TItemTypeColorPanel(QWidget* iParent, std::function<void(Qt::MouseButton)> iOnPress)
        : QLabel(iParent)
        , fOnPress(std::move(iOnPress))
    {
        setFrameShape(QFrame::Box);
        setAlignment(Qt::AlignCenter);
        // PaintPanel changes only the palette's Window colour, which a label does not fill in by
        // itself without this flag.
        setAutoFillBackground(true);
        setMinimumHeight(28);
    }

protected:
    void mousePressEvent(QMouseEvent* iEvent) override
    {
        // The reset comes on the press, the colour choice on the click.
        if (iEvent->button() == Qt::RightButton)
            fOnPress(Qt::RightButton);
        QLabel::mousePressEvent(iEvent);
    }
    void mouseReleaseEvent(QMouseEvent* iEvent) override
    {
        // Qt sends the release to the widget that got the press, even outside it. The rect check
        // lets the user cancel by dragging off the panel before letting go.
        if (iEvent->button() == Qt::LeftButton && rect().contains(iEvent->position().toPoint()))
            fOnPress(Qt::LeftButton);
        QLabel::mouseReleaseEvent(iEvent);
    }

private:
    std::function<void(Qt::MouseButton)> fOnPress;
};

KV_DEFINE_CLASS(TItemTypeColorsConfigPageForm, [](TClassInfoBuilder<TItemTypeColorsConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("GUI\\Item Colors")));
    b.Attribute(RuntimeConfigPageAttribute());
})

TItemTypeColorsConfigPageForm::TItemTypeColorsConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    setWindowTitle(PageText("Item Colors"));
    // This is the state that remains if no module is found below.
    fColors.fill(clNone);
    if (IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr)
        fModule = modules->Find<ICoreGUIModule>(false);
    if (fModule)
        fColors = fModule->GetItemTypeColors();

    // Changes ioColor only when the dialog is accepted, so a cancelled choice leaves the caller's
    // colour as it was.
    ChooseColor = [this](TColor& ioColor) {
        QColorDialog dialog(this);
        QStringList presets;
        SetDefaultCustomColors(presets);
        for (int i = 0; i < presets.size(); ++i) {
            TColor preset = clNone;
            // The colour is the part after the first "=", so an entry "Name=FFAA00" is parsed as
            // "#FFAA00". An entry that fails to parse leaves its custom slot untouched. The slots
            // are static in QColorDialog and thus shared by the program's colour dialogs.
            if (TryParseHTMLColor(u'#' + presets.at(i).section(u'=', 1), preset))
                QColorDialog::setCustomColor(i, TColorToQColor(preset));
        }
        // clNone means that the type has no colour, so there is nothing to preselect.
        if (ioColor != clNone)
            dialog.setCurrentColor(TColorToQColor(ioColor));
        if (dialog.exec() != QDialog::Accepted)
            return false;
        ioColor = QColorToTColor(dialog.currentColor());
        return true;
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(PageText("Left-click to select, right-click to reset."), this));
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);
    for (int type = 0; type < int(fPanels.size()); ++type) {
        // type is captured by value, so the panel keeps its own index after the loop has moved on.
        auto* panel = new TItemTypeColorPanel(this, [this, type](Qt::MouseButton iButton) {
            if (iButton == Qt::LeftButton)
                SelectColor(type);
            else
                ResetColor(type);
        });
        panel->setText(TEnum<TPlaylistItemType>::ToCaption(TPlaylistItemType(type)));
        // Has to precede PaintPanel, which looks the panel up in fPanels and does nothing while
        // the slot is null.
        fPanels.at(size_t(type)) = panel;
        // Type order runs down the columns: 8 rows per column.
        grid->addWidget(panel, type % 8, type / 8);
        PaintPanel(type);
    }
}

TItemTypeColorsConfigPageForm::~TItemTypeColorsConfigPageForm() = default;

QLabel* TItemTypeColorsConfigPageForm::Panel(int iType) const
{
    return iType >= 0 && iType < int(fPanels.size()) ? fPanels.at(size_t(iType)) : nullptr;
}

void TItemTypeColorsConfigPageForm::PaintPanel(int iType)
{
    QLabel* panel = Panel(iType);
    if (!panel)
        return;
    QPalette palette = panel->palette();
    const TColor color = fColors.at(size_t(iType));
    // A type without a colour takes the button face from the application's palette, not the
    // panel's own, which may still hold an earlier colour.
    palette.setColor(QPalette::Window,
                     color == clNone ? QApplication::palette().color(QPalette::Button) : TColorToQColor(color));
    panel->setPalette(palette);
}

void TItemTypeColorsConfigPageForm::SelectColor(int iType)
{
    // ChooseColor can be replaced from outside, and calling an empty std::function would throw.
    if (iType < 0 || iType >= int(fColors.size()) || !ChooseColor)
        return;
    // Works on a copy, so the slot changes only after ChooseColor has returned true.
    TColor color = fColors.at(size_t(iType));
    if (!ChooseColor(color))
        return;
    fColors.at(size_t(iType)) = color;
    PaintPanel(iType);
}

void TItemTypeColorsConfigPageForm::ResetColor(int iType)
{
    if (iType < 0 || iType >= int(fColors.size()))
        return;
    fColors.at(size_t(iType)) = clNone;
    PaintPanel(iType);
}

void TItemTypeColorsConfigPageForm::ApplyConfig()
{
    if (fModule)
        fModule->SetItemTypeColors(fColors);
}

void TItemTypeColorsConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    for (int type = 0; type < int(fColors.size()); ++type) {
        // The key comes from the enum value, not from the panel's position, so rearranging the
        // grid does not affect stored colours.
        const QString key = TEnum<TPlaylistItemType>::ToKey(TPlaylistItemType(type));
        const TColor color = fColors.at(size_t(type));
        // The empty string overwrites a colour saved earlier; skipping the key would leave the old
        // colour in the configuration after a reset.
        if (color == clNone)
            config->WriteString(QStringLiteral("gui"), QStringLiteral("ItemTypeColors"), key, QString());
        else
            config->WriteColor(QStringLiteral("gui"), QStringLiteral("ItemTypeColors"), key, color);
    }
}
