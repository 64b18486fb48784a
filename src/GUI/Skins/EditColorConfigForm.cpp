/*
 * Edits a private copy of a colour configuration, fConfig, through a list, a text field, two
 * chooser buttons and a link button. Each of these routes writes fConfig and then calls Refresh,
 * which brings the other widgets in line. Setting a widget from code can emit the same signals as
 * the user does, so signal blockers and the flags fDontUpdate and fTyping keep Refresh from
 * feeding back into fConfig. The caller's colour is replaced only after the dialog was accepted.
 */
#include "GUI/Skins/EditColorConfigForm.h"

#include "Classes/Config/PredefinedColor.h"
#include "Foundation/ColorTools.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Column 0 of each list item stores its row number under this role. The swatch delegate and
// RowFocused use it to find the colour in fRows, so items and fRows have to be filled together.
constexpr int cColorRole = Qt::UserRole;

// One rectangle for the kinds with one colour, the left half light and the
// right half dark for the kinds that follow the mode.
class TSwatchDelegate final : public QStyledItemDelegate
{
public:
    // The delegate owns neither the form nor the manager. Its parent is the tree inside the form,
    // so it is deleted with the form, which holds its own reference to the manager.
    TSwatchDelegate(QObject* iParent, const TEditColorConfigForm& iForm, ISkinManager* iSkinManager)
        : QStyledItemDelegate(iParent), fForm(iForm), fSkinManager(iSkinManager)
    {
    }

    void paint(QPainter* iPainter, const QStyleOptionViewItem& iOption, const QModelIndex& iIndex) const override
    {
        // The base class paints first, so the selection background lies under the swatch and not
        // over it.
        QStyledItemDelegate::paint(iPainter, iOption, iIndex);
        const int row = iIndex.data(cColorRole).toInt();
        // An item whose number has no entry in fRows gets only the base painting.
        if (row < 0 || row >= fForm.Rows().size())
            return;
        const TColorConfig& color = fForm.Rows().at(row);
        const TSkinModeColors colors = fSkinManager
                                           ? fSkinManager->GetEffectiveColors(color)
                                           : TSkinModeColors{ResolveSkinColor(nullptr, color), ResolveSkinColor(nullptr, color)};
        const QRect cell = iOption.rect.adjusted(2, 2, -2, -2);
        iPainter->save();
        iPainter->setPen(Qt::black);
        const bool single =
            color.Mode == cmFixed || color.Mode == cmFixedPair || color.Mode == cmPredefinedColor;
        if (single) {
            iPainter->setBrush(TColorToQColor(colors[smLight]));
            iPainter->drawRect(cell);
        } else {
            // A cell 56 wide after the inset gives half 28: the left part is 27 wide and the right
            // part starts at offset 29, also 27 wide, which leaves a narrow gap between the two
            // outlines.
            const int half = cell.width() / 2;
            iPainter->setBrush(TColorToQColor(colors[smLight]));
            iPainter->drawRect(QRect(cell.left(), cell.top(), half - 1, cell.height()));
            iPainter->setBrush(TColorToQColor(colors[smDark]));
            iPainter->drawRect(QRect(cell.left() + half + 1, cell.top(), cell.width() - half - 1, cell.height()));
        }
        iPainter->restore();
    }

private:
    const TEditColorConfigForm& fForm;
    ISkinManager* fSkinManager;
};

// Appends one row for each enum value from 0 to Count() - 1, so it needs an enum numbered from
// zero without gaps.
template <class E>
void AppendAll(QList<TColorConfig>& ioRows)
{
    for (int i = 0; i < EnumTypeInfo<E>().Count(); ++i)
        ioRows.append(TColorConfig(E(i)));
}

// Tells whether the list of a tab can contain the colour. This is narrower than ColorSetTabOf: a
// cmFixed colour opens on the first tab, but that tab lists only predefined colours, so no row is
// marked for it.
bool IsOfTab(const TColorConfig& iColor, TColorSetTab iTab)
{
    switch (iTab) {
    case cstFixed: return iColor.Mode == cmPredefinedColor;
    case cstDynamic: return iColor.Mode == cmSkinColor;
    case cstTheme: return iColor.Mode == cmStyleColor;
    case cstThemeFont: return iColor.Mode == cmStyleFont;
    case cstSystem: return iColor.Mode == cmSystemColor;
    case cstCustom: return iColor.Mode == cmUnknown;
    }
    return false;
}

// The palette's Window colour shows only because the constructor turned on autoFillBackground for
// the preview labels.
void ShowSwatch(QLabel& ioPreview, TColor iColor)
{
    QPalette palette = ioPreview.palette();
    palette.setColor(QPalette::Window, TColorToQColor(iColor));
    ioPreview.setPalette(palette);
}

} // namespace

bool PickColorWithPresets(QColor& ioColor, QWidget* iParent)
{
    QStringList custom;
    SetDefaultCustomColors(custom);
    // The presets are written as the colour numbers of the stored form
    // (blue, green, red from the left).
    for (int i = 0; i < custom.size(); ++i)
        QColorDialog::setCustomColor(
            i, TColorToQColor(StrToColorDef(QLatin1Char('$') + custom[i].section(QLatin1Char('='), 1), 0)));
    const QColor chosen = QColorDialog::getColor(ioColor, iParent);
    // Qt returns an invalid colour when the dialog is cancelled.
    if (!chosen.isValid())
        return false;
    ioColor = chosen;
    return true;
}

TColorSetTab ColorSetTabOf(const TColorConfig& iColor, const QList<TCustomColor>& iCustomColors)
{
    // An unknown value that matches no custom colour falls through to the switch and ends at the
    // default, the "Fixed" tab, together with fixed colours, pairs and predefined colours.
    if (iColor.Mode == cmUnknown)
        for (const TCustomColor& custom : iCustomColors)
            if (custom.Name == iColor.UnknownValue)
                return cstCustom;
    switch (iColor.Mode) {
    case cmSkinColor: return cstDynamic;
    case cmStyleColor: return cstTheme;
    case cmStyleFont: return cstThemeFont;
    case cmSystemColor: return cstSystem;
    default: return cstFixed;
    }
}

TEditColorConfigForm::TEditColorConfigForm(QWidget* iOwner, const TColorConfig& iColor, ISkinManager* iSkinManager)
    : QDialog(iOwner)
    , fConfig(iColor)
    , fSkinManager(iSkinManager)
{
    setWindowTitle(Translated("Select Color"));
    auto* layout = new QVBoxLayout(this);
    fModeTabs = new QTabBar(this);
    fModeTabs->setObjectName(QStringLiteral("tcMode"));
    // The captions have to follow the order of TColorSetTab, because the tab index is cast to that
    // enum when the tab changes.
    for (const char* caption : {"Fixed", "Dynamic", "Theme", "Theme Font", "System", "Custom"})
        fModeTabs->addTab(Translated(caption));
    layout->addWidget(fModeTabs);
    fColors = new QTreeWidget(this);
    fColors->setObjectName(QStringLiteral("vstColors"));
    fColors->setRootIsDecorated(false);
    fColors->setHeaderLabels({Translated("Color"), Translated("Identifier")});
    fColors->header()->resizeSection(0, 60);
    fColors->setItemDelegateForColumn(0, new TSwatchDelegate(fColors, *this, iSkinManager));
    fColors->setMinimumHeight(240);
    layout->addWidget(fColors);

    auto* manual = new QGroupBox(Translated("Manual Selection"), this);
    auto* grid = new QGridLayout(manual);
    grid->addWidget(new QLabel(Translated("Color name or HTML code(s):"), manual), 0, 0);
    fColorString = new QLineEdit(manual);
    fColorString->setObjectName(QStringLiteral("edColorString"));
    grid->addWidget(fColorString, 0, 1, 1, 3);
    grid->addWidget(new QLabel(Translated("Light/Dark Mode Colors:"), manual), 1, 0);
    fLightPreview = new QLabel(manual);
    fDarkPreview = new QLabel(manual);
    for (QLabel* preview : {fLightPreview, fDarkPreview}) {
        preview->setAutoFillBackground(true);
        preview->setFrameShape(QFrame::Box);
        preview->setFixedSize(60, 24);
        preview->setCursor(Qt::PointingHandCursor);
        // QLabel has no clicked signal, so the form watches the previews' mouse events in
        // eventFilter.
        preview->installEventFilter(this);
    }
    fLink = new QToolButton(manual);
    fLink->setObjectName(QStringLiteral("sbLink"));
    fLink->setCheckable(true);
    fLink->setText(QStringLiteral("="));
    fLink->setToolTip(Translated("Same color in light and dark mode"));
    grid->addWidget(fLightPreview, 1, 1);
    grid->addWidget(fLink, 1, 2);
    grid->addWidget(fDarkPreview, 1, 3);
    grid->addWidget(new QLabel(Translated("Select Color:"), manual), 2, 0);
    fLightButton = new QPushButton(Translated("Light..."), manual);
    fDarkButton = new QPushButton(Translated("Dark..."), manual);
    grid->addWidget(fLightButton, 2, 1);
    grid->addWidget(fDarkButton, 2, 3);
    layout->addWidget(manual);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Translated("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(Translated("Cancel"));
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fModeTabs, &QTabBar::currentChanged, this, [this](int iTab) { FillList(TColorSetTab(iTab)); });
    connect(fColors, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* iCurrent, QTreeWidgetItem*) { RowFocused(iCurrent); });
    connect(fColors, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { accept(); });
    connect(fColorString, &QLineEdit::textChanged, this, [this](const QString& iText) { ColorTextEdited(iText); });
    // The toggled signal also fires for setChecked in code, which is why Refresh and DarkClicked
    // block it.
    connect(fLink, &QToolButton::toggled, this, [this](bool iDown) { LinkToggled(iDown); });
    connect(fLightButton, &QPushButton::clicked, this, [this] { LightClicked(); });
    connect(fDarkButton, &QPushButton::clicked, this, [this] { DarkClicked(); });

    // The custom colours have to be fetched before the tab is chosen and filled, since both steps
    // search them. Without a manager the list stays empty, and a colour of unknown kind opens on
    // "Fixed".
    if (fSkinManager)
        fCustomColors = fSkinManager->GetCustomColors();
    const TColorSetTab tab = ColorSetTabOf(fConfig, fCustomColors);
    {
        // The tab signal is blocked so that the list is filled once, by the call below. That call
        // is needed in any case: selecting tab 0, which is already current, emits no signal.
        const QSignalBlocker block(fModeTabs);
        fModeTabs->setCurrentIndex(int(tab));
    }
    FillList(tab);
    Refresh();
}

TEditColorConfigForm::~TEditColorConfigForm() = default;

// Without a manager both modes get the same colour, so the previews agree and the link button
// shows as pressed.
TSkinModeColors TEditColorConfigForm::CurrentColors() const
{
    if (fSkinManager)
        return fSkinManager->GetEffectiveColors(fConfig);
    const TColor color = ResolveSkinColor(nullptr, fConfig);
    return {color, color};
}

// Rebuilds the list for a tab without touching fConfig. The blocker matters here: otherwise
// marking the current row would reach RowFocused and store that row's colour, whereas looking
// through the tabs must leave the edited colour alone.
void TEditColorConfigForm::FillList(TColorSetTab iTab)
{
    const QSignalBlocker block(fColors);
    fColors->clear();
    fRows.clear();
    switch (iTab) {
    case cstFixed: AppendAll<TPredefinedColor>(fRows); break;
    case cstDynamic: AppendAll<TSkinColor>(fRows); break;
    case cstTheme: AppendAll<TStyleColor>(fRows); break;
    case cstThemeFont: AppendAll<TStyleFont>(fRows); break;
    case cstSystem: AppendAll<TSystemColor>(fRows); break;
    case cstCustom:
        for (const TCustomColor& custom : std::as_const(fCustomColors))
            fRows.append(TColorConfig(custom.Name));
        break;
    }
    const bool ofTab = IsOfTab(fConfig, iTab);
    const QString current = fConfig.ToString();
    for (int row = 0; row < fRows.size(); ++row) {
        auto* item = new QTreeWidgetItem(fColors, {QString(), fRows.at(row).ToString()});
        item->setData(0, cColorRole, row);
        // Rows are compared by their text form, and only if the colour's kind belongs to the tab,
        // so equal text of another kind marks nothing. The loop does not stop at a match, so among
        // rows with equal text the last one becomes current.
        if (ofTab && fRows.at(row).ToString() == current) {
            fColors->setCurrentItem(item);
            item->setSelected(true);
            fColors->scrollToItem(item);
        }
    }
}

void TEditColorConfigForm::Refresh()
{
    const TSkinModeColors colors = CurrentColors();
    ShowSwatch(*fLightPreview, colors[smLight]);
    ShowSwatch(*fDarkPreview, colors[smDark]);
    {
        const QSignalBlocker block(fLink);
        // The button follows the colours: it is down whenever light and dark are equal, whatever
        // kind of colour they come from. Blocking the signal keeps this from running LinkToggled.
        fLink->setChecked(colors[smLight] == colors[smDark]);
    }
    // The text is left alone while the user is in the field, since rewriting it would disturb the
    // typing. Once the focus is elsewhere, for example on the list, the field takes the new text
    // form.
    if (!fTyping && !fColorString->hasFocus()) {
        // The setText call emits textChanged, and with fDontUpdate set ColorTextEdited ignores it,
        // so the text is not parsed back into fConfig.
        fDontUpdate = true;
        fColorString->setText(fConfig.ToString());
        fDontUpdate = false;
    }
    // A fixed colour or a pair has no row in the list, so the mark is removed. Clearing the
    // current item also matters for the next click: currentItemChanged fires only on a change, so
    // a row that stayed current could not be chosen again by clicking it.
    if (fConfig.Mode == cmFixed || fConfig.Mode == cmFixedPair) {
        const QSignalBlocker block(fColors);
        fColors->clearSelection();
        fColors->setCurrentItem(nullptr);
    }
}

void TEditColorConfigForm::RowFocused(QTreeWidgetItem* iItem)
{
    // A null item arrives when the list loses its current row, and the edited colour then stays as
    // it is.
    if (!iItem)
        return;
    const int row = iItem->data(0, cColorRole).toInt();
    if (row < 0 || row >= fRows.size())
        return;
    fConfig = fRows.at(row);
    Refresh();
}

void TEditColorConfigForm::ColorTextEdited(const QString& iText)
{
    if (fDontUpdate)
        return;
    // An emptied field keeps the last colour, so clearing the text before typing a new name does
    // not lose it.
    if (!iText.isEmpty())
        fConfig.FromString(iText);
    // The flag covers text set from code while the field has no focus: without it Refresh would
    // replace that text with the configuration's own form.
    fTyping = true;
    Refresh();
    fTyping = false;
}

void TEditColorConfigForm::LightClicked()
{
    // The colours are taken before the chooser opens, because the dark one is needed afterwards
    // for the pair. With white and black shown and red chosen, a released link gives the pair red
    // and black, a pressed link plain red for both modes. Either way a skin, style or system
    // colour is replaced by fixed values.
    const TSkinModeColors colors = CurrentColors();
    QColor chosen = TColorToQColor(colors[smLight]);
    // An empty PickColor counts as a cancelled choice.
    if (!PickColor || !PickColor(chosen, this))
        return;
    const TColor light = QColorToTColor(chosen);
    if (fLink->isChecked())
        fConfig = TColorConfig(light);
    else
        fConfig = TColorConfig(TColorPair{light, colors[smDark]});
    Refresh();
}

void TEditColorConfigForm::DarkClicked()
{
    const TSkinModeColors colors = CurrentColors();
    QColor chosen = TColorToQColor(colors[smDark]);
    if (!PickColor || !PickColor(chosen, this))
        return;
    // Choosing the dark colour makes a pair even while the link is pressed, so the light colour
    // does not follow.
    fConfig = TColorConfig(TColorPair{colors[smLight], QColorToTColor(chosen)});
    {
        const QSignalBlocker block(fLink);
        // Refresh sets the button again from the resulting colours, so a dark choice equal to the
        // light colour leaves it pressed.
        fLink->setChecked(false);
    }
    Refresh();
}

void TEditColorConfigForm::LinkToggled(bool iDown)
{
    // Releasing only unlinks the next choice of "Light...".
    if (!iDown)
        return;
    const TSkinModeColors colors = CurrentColors();
    // Colours that already agree are left as they are. This keeps, for example, a skin colour with
    // the same value in both modes from being turned into a fixed one.
    if (colors[smLight] == colors[smDark])
        return;
    // The light colour wins and the dark one is dropped: white and black become white for both
    // modes.
    fConfig = TColorConfig(colors[smLight]);
    Refresh();
}

bool TEditColorConfigForm::eventFilter(QObject* iObject, QEvent* iEvent)
{
    // A release of any mouse button on a preview acts like its chooser button. Returning true ends
    // the event there, and everything else goes on to QDialog.
    if (iEvent->type() == QEvent::MouseButtonRelease) {
        if (iObject == fLightPreview) {
            LightClicked();
            return true;
        }
        if (iObject == fDarkPreview) {
            DarkClicked();
            return true;
        }
    }
    return QDialog::eventFilter(iObject, iEvent);
}

void TEditColorConfigForm::showEvent(QShowEvent* iEvent)
{
    QDialog::showEvent(iEvent);
    // FillList scrolled to the marked row before the dialog had been shown, so the scrolling is
    // repeated once the window appears. Later show events leave the list where the user scrolled
    // it.
    if (!fFirstShow)
        return;
    fFirstShow = false;
    if (QTreeWidgetItem* focused = fColors->currentItem())
        fColors->scrollToItem(focused);
}

bool ShowEditColorConfig(TColorConfig& ioColor, ISkinManager* iSkinManager, QWidget* iParent)
{
    TEditColorConfigForm form(iParent, ioColor, iSkinManager);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Config() refers to a member of the local form, so the colour is copied out before the form
    // is destroyed.
    ioColor = form.Config();
    return true;
}
