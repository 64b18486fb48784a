/*
 * Shows browser panes as a stack of pages with a header above and two sets of buttons below, and
 * colours them from the skin. The host form passes its add, delete and select calls to
 * TMyNavigationPane, where page, button and icon button share one index across three parallel
 * lists. Clicks on either button lead to SetActivePageIndex, which brings stack, checked button
 * and header back in step. Colours travel as a hash by key: LoadSkin fills it, ApplyColors turns
 * it into style sheets.
 */
#include "GUI/Browsers/NewBrowserHostForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int cButtonHeight = 24;

// The colours with a From and a To part.
const QStringList cGradientKeys = {QStringLiteral("ButtonColor"),      QStringLiteral("ButtonHotColor"),
                                   QStringLiteral("ButtonSelectedColor"), QStringLiteral("SplitterColor"),
                                   QStringLiteral("DividerColor"),     QStringLiteral("HeaderColor"),
                                   QStringLiteral("ToolPanelColor"),   QStringLiteral("ToolPanelHeaderColor")};
// Keys for a single colour, stored under the key itself with no From or To part.
const QStringList cPlainKeys = {QStringLiteral("ButtonSeparatorColor"), QStringLiteral("FrameColor")};
const QStringList cFontKeys = {QStringLiteral("HeaderFontColor"), QStringLiteral("NavPanelFontColor"),
                               QStringLiteral("NavPanelHotTrackFontColor"), QStringLiteral("DividerFontColor")};

// The palette the skin values start from.
TNavPaneColors PaletteColors(bool iDark)
{
    TNavPaneColors colors;
    const QColor button = iDark ? QColor(0x3a, 0x3a, 0x3a) : QColor(0xf0, 0xf0, 0xf0);
    const QColor hot = iDark ? QColor(0x4a, 0x4a, 0x4a) : QColor(0xe0, 0xe8, 0xf4);
    const QColor selected = iDark ? QColor(0x2d, 0x4f, 0x7c) : QColor(0xc8, 0xdc, 0xf4);
    const QColor header = iDark ? QColor(0x2a, 0x2a, 0x2a) : QColor(0xdc, 0xdc, 0xdc);
    const QColor frame = iDark ? QColor(0x55, 0x55, 0x55) : QColor(0xa0, 0xa0, 0xa0);
    const QColor text = iDark ? QColor(0xf0, 0xf0, 0xf0) : QColor(0x10, 0x10, 0x10);
    // One colour per gradient key; the loop below stores it as both From and To, so the palette
    // alone gives flat fills and a gradient appears only when the skin sets the two apart.
    const QHash<QString, QColor> base = {{QStringLiteral("ButtonColor"), button},
                                         {QStringLiteral("ButtonHotColor"), hot},
                                         {QStringLiteral("ButtonSelectedColor"), selected},
                                         {QStringLiteral("SplitterColor"), header},
                                         {QStringLiteral("DividerColor"), header},
                                         {QStringLiteral("HeaderColor"), header},
                                         {QStringLiteral("ToolPanelColor"), button},
                                         {QStringLiteral("ToolPanelHeaderColor"), header}};
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        colors.insert(it.key() + QStringLiteral("From"), it.value());
        colors.insert(it.key() + QStringLiteral("To"), it.value());
    }
    colors.insert(QStringLiteral("ButtonSeparatorColor"), frame);
    colors.insert(QStringLiteral("FrameColor"), frame);
    for (const QString& key : cFontKeys)
        colors.insert(key, text);
    return colors;
}

} // namespace

QStringList NavPaneColorKeys()
{
    // Gives 30 keys: 8 gradient names, 2 plain ones, 16 From and To names, then 4 font keys. The
    // general name comes before its two parts, as LoadSkin reads them.
    QStringList keys = cGradientKeys + cPlainKeys;
    for (const QString& key : cGradientKeys)
        keys << key + QStringLiteral("From") << key + QStringLiteral("To");
    return keys + cFontKeys;
}

// ---- TMyNavPanelPage ----

TMyNavPanelPage::TMyNavPanelPage(QWidget* iParent, TBaseBrowserForm* iForm)
    : QWidget(iParent)
    , fForm(iForm)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the page the Qt parent of the form, so deleting a page also deletes a form
    // still inside it.
    layout->addWidget(iForm);
}

// ---- TMyNavigationPane ----

TMyNavigationPane::TMyNavigationPane(QWidget* iParent, bool iResizable)
    : QWidget(iParent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    fHeader = new QLabel(this);
    fHeader->setObjectName(QStringLiteral("NavPaneHeader"));
    fHeader->setMargin(4);
    fHeader->setAutoFillBackground(true);
    // The header only emits a signal on a right click; the host form connects it to its menu.
    fHeader->setContextMenuPolicy(Qt::CustomContextMenu);
    // A long caption (a folder's path) must not widen the side panel.
    fHeader->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(fHeader);
    fSplitter = new QSplitter(Qt::Vertical, this);
    fSplitter->setChildrenCollapsible(true);
    fPages = new QStackedWidget(fSplitter);
    fButtonPanel = new QWidget(fSplitter);
    auto* buttons = new QVBoxLayout(fButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(1);
    // The trailing stretch keeps the buttons packed at the top. AddPage inserts in front of it, so
    // it must stay the last item.
    buttons->addStretch();
    fSplitter->setStretchFactor(0, 1);
    // Handle 1 lies between the pages and the button panel; Qt keeps handle 0 hidden. Without
    // resizing it is disabled and has no width.
    fSplitter->handle(1)->setEnabled(iResizable);
    fSplitter->setHandleWidth(iResizable ? 5 : 0);
    layout->addWidget(fSplitter, 1);
    fIconPanel = new QWidget(this);
    fIconPanel->setObjectName(QStringLiteral("NavPaneIcons"));
    auto* icons = new QHBoxLayout(fIconPanel);
    icons->setContentsMargins(0, 0, 0, 0);
    icons->addStretch();
    fIconPanel->setVisible(iResizable);
    fIconPanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    layout->addWidget(fIconPanel);
    fButtonGroup = new QButtonGroup(this);
    fButtonGroup->setExclusive(true);
    // Emitted for a user's click but not for setChecked, so the setChecked in SetActivePageIndex
    // does not come back here. The position is looked up from the checked button, not taken from
    // the id.
    connect(fButtonGroup, &QButtonGroup::idClicked, this, [this](int) {
        SetActivePageIndex(fButtons.indexOf(qobject_cast<QToolButton*>(fButtonGroup->checkedButton())));
    });
}

int TMyNavigationPane::PageCount() const { return fPages->count(); }

// Gives -1 without pages, which UpdateHeader and paintEvent take as the empty state.
int TMyNavigationPane::ActivePageIndex() const { return fPages->count() > 0 ? fPages->currentIndex() : -1; }

// An index out of range is ignored and leaves the current page as it is.
void TMyNavigationPane::SetActivePageIndex(int iIndex)
{
    if (iIndex < 0 || iIndex >= fPages->count())
        return;
    fPages->setCurrentIndex(iIndex);
    // The group is exclusive, so this also unchecks the button of the page before.
    fButtons[iIndex]->setChecked(true);
    UpdateHeader();
    update();
}

// Appends page, button and icon button at the same index. It does not select the page: the stack
// makes a first page current by itself, but its button stays unchecked until SetActivePageIndex,
// which AddBrowser calls.
TMyNavPanelPage* TMyNavigationPane::AddPage(TBaseBrowserForm* iForm)
{
    auto* page = new TMyNavPanelPage(fPages, iForm);
    fPages->addWidget(page);
    auto* button = new QToolButton(fButtonPanel);
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    button->setFixedHeight(cButtonHeight);
    // Inserting at the count of buttons lands just before the stretch: with two buttons the new
    // one takes position 2 and the stretch moves to 3.
    static_cast<QVBoxLayout*>(fButtonPanel->layout())->insertWidget(fButtons.size(), button);
    fButtonGroup->addButton(button, int(fButtons.size()));
    fButtons.append(button);
    auto* icon = new QToolButton(fIconPanel);
    icon->setAutoRaise(true);
    static_cast<QHBoxLayout*>(fIconPanel->layout())->insertWidget(fIconButtons.size(), icon);
    const int index = int(fIconButtons.size());
    // The index is looked up at the click, because removals shift it: of icons 0, 1 and 2, the
    // last one answers to 1 once the middle one is gone.
    connect(icon, &QToolButton::clicked, this, [this, icon] { SetActivePageIndex(fIconButtons.indexOf(icon)); });
    fIconButtons.append(icon);
    // Must follow both appends, since UpdatePage reads the two button lists at this index.
    UpdatePage(index);
    return page;
}

// Takes the entry out of all three lists, so the later ones move down together. An index out of
// range does nothing.
void TMyNavigationPane::RemovePage(int iIndex)
{
    if (iIndex < 0 || iIndex >= fPages->count())
        return;
    QWidget* page = fPages->widget(iIndex);
    // removeWidget only takes the page out of the stack, hence the separate delete.
    fPages->removeWidget(page);
    delete page;
    QToolButton* button = fButtons.takeAt(iIndex);
    fButtonGroup->removeButton(button);
    delete button;
    delete fIconButtons.takeAt(iIndex);
    // The group's ids follow the positions.
    for (int i = 0; i < fButtons.size(); ++i)
        fButtonGroup->setId(fButtons[i], i);
    // Deleting the checked button leaves none checked, so the page the stack has moved to is
    // selected again. The index is held between 0 and the last page.
    if (fPages->count() > 0)
        SetActivePageIndex(std::min(fPages->currentIndex() < 0 ? 0 : fPages->currentIndex(), fPages->count() - 1));
    // Needed when the last page goes: SetActivePageIndex is then not called, and this clears the
    // caption while update brings the white background.
    UpdateHeader();
    update();
}

// Reads caption, hint and icon afresh from the form, so call it after any of them changes. The
// header is renewed as well, since the page may be the active one.
void TMyNavigationPane::UpdatePage(int iIndex)
{
    if (iIndex < 0 || iIndex >= fPages->count())
        return;
    TBaseBrowserForm* form = static_cast<TMyNavPanelPage*>(fPages->widget(iIndex))->Form();
    const QIcon icon = BrowserImageIcon(form->GetImage());
    fButtons[iIndex]->setText(form->GetCaption());
    fButtons[iIndex]->setIcon(icon);
    fButtons[iIndex]->setToolTip(form->GetHintCaption());
    fIconButtons[iIndex]->setIcon(icon);
    fIconButtons[iIndex]->setToolTip(form->GetHintCaption());
    UpdateHeader();
}

// QList::value gives null for an index out of range, here and in IconButton.
QToolButton* TMyNavigationPane::PageButton(int iIndex) const { return fButtons.value(iIndex); }
QToolButton* TMyNavigationPane::IconButton(int iIndex) const { return fIconButtons.value(iIndex); }

void TMyNavigationPane::UpdateHeader()
{
    const int index = ActivePageIndex();
    fHeader->setText(index >= 0 ? static_cast<TMyNavPanelPage*>(fPages->widget(index))->Form()->GetCaption()
                                : QString());
}

void TMyNavigationPane::ApplyColors(const TNavPaneColors& iColors)
{
    // Gives the colour as #rrggbb. A key missing from iColors yields an invalid colour, whose name
    // is black.
    const auto name = [&](const QString& iKey) { return iColors.value(iKey).name(); };
    fHeader->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
                                          "stop:1 %2); color: %3; }")
                               .arg(name(QStringLiteral("HeaderColorFrom")), name(QStringLiteral("HeaderColorTo")),
                                    name(QStringLiteral("HeaderFontColor"))));
    // The nine places are filled in order: 1 to 4 the normal state with text and border, 5 to 7
    // the hover state with its text, 8 and 9 the checked state.
    const QString buttons =
        QStringLiteral("QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); "
                       "color: %3; border: 1px solid %4; }"
                       "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 %6); "
                       "color: %7; }"
                       "QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %8, "
                       "stop:1 %9); }")
            .arg(name(QStringLiteral("ButtonColorFrom")), name(QStringLiteral("ButtonColorTo")),
                 name(QStringLiteral("NavPanelFontColor")), name(QStringLiteral("ButtonSeparatorColor")),
                 name(QStringLiteral("ButtonHotColorFrom")), name(QStringLiteral("ButtonHotColorTo")),
                 name(QStringLiteral("NavPanelHotTrackFontColor")), name(QStringLiteral("ButtonSelectedColorFrom")),
                 name(QStringLiteral("ButtonSelectedColorTo")));
    // Set on the panel, so it reaches the buttons inside, including those added later.
    fButtonPanel->setStyleSheet(buttons);
    // The selector uses the object name given in the constructor, so the background applies to the
    // panel alone and not to its icon buttons.
    fIconPanel->setStyleSheet(
        QStringLiteral("QWidget#NavPaneIcons { background: %1; }").arg(name(QStringLiteral("ToolPanelColorFrom"))));
    fSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                            "stop:0 %1, stop:1 %2); }")
                                 .arg(name(QStringLiteral("SplitterColorFrom")),
                                      name(QStringLiteral("SplitterColorTo"))));
}

// Fills with white only while no page is active; otherwise the normal background stays.
void TMyNavigationPane::paintEvent(QPaintEvent* iEvent)
{
    QWidget::paintEvent(iEvent);
    if (ActivePageIndex() >= 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}

// ---- TNewBrowserHostForm ----

KV_DEFINE_CLASS(TNewBrowserHostForm, [](TClassInfoBuilder<TNewBrowserHostForm>&) {})

TNewBrowserHostForm::TNewBrowserHostForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseBrowserHostForm(iOwner, iContext, iInstance)
{
    // The option is read once here; a pane already built does not follow a later change.
    fPane = new TMyNavigationPane(this, Options().Contains(boResizablePanes));
    fPane->setObjectName(QStringLiteral("fPane"));
    connect(fPane->Header(), &QLabel::customContextMenuRequested, this,
            [this](const QPoint& iAt) { HeaderMenu()->popup(fPane->Header()->mapToGlobal(iAt)); });
    MainPanel()->addWidget(fPane);
    fColors = PaletteColors(false);
    fPane->ApplyColors(fColors);
}

// Clear runs here because a virtual call made from the base destructor would no longer reach the
// overrides of this class, and fPane is still alive.
TNewBrowserHostForm::~TNewBrowserHostForm() { Clear(); }

void TNewBrowserHostForm::UpdateCaption(int iIndex) { fPane->UpdatePage(iIndex); }

int TNewBrowserHostForm::GetIndex() const { return fPane->ActivePageIndex(); }

void TNewBrowserHostForm::SetIndex(int iIndex) { fPane->SetActivePageIndex(iIndex); }

// The page is built before the base call, and the new pane, last in the stack, becomes active at
// the end: with three pages that is index 2.
void TNewBrowserHostForm::AddBrowser(TBaseBrowserForm* iForm)
{
    fPane->AddPage(iForm);
    iForm->show();
    TBaseBrowserHostForm::AddBrowser(iForm);
    fPane->SetActivePageIndex(fPane->PageCount() - 1);
}

void TNewBrowserHostForm::DeleteBrowser(int iIndex)
{
    // The pane goes first (its page holds it), then the page.
    TBaseBrowserHostForm::DeleteBrowser(iIndex);
    // Follows the base call at once, since the page still holds its pointer to the pane and
    // UpdateHeader or UpdatePage would read through it.
    fPane->RemovePage(iIndex);
}

// Builds the colours anew each time, so nothing from an earlier skin remains. Without a skin
// manager the present colours stay; without a "Browser" section the palette alone is applied.
void TNewBrowserHostForm::LoadSkin()
{
    TBaseBrowserHostForm::LoadSkin();
    ISkinManager* skin = SkinManager();
    if (!skin)
        return;
    fColors = PaletteColors(skin->GetMode() == smDark);
    for (auto it = fColors.begin(); it != fColors.end(); ++it)
        if (it.key().endsWith(QStringLiteral("To")))
            it.value() = fColors.value(it.key().chopped(2) + QStringLiteral("From"), it.value());
    if (const TRef<IConfigValues> values = skin->GetSectionValues(QStringLiteral("Browser"))) {
        // An absent or empty value leaves the target alone; otherwise the target's present colour
        // goes along as the default for the conversion.
        const auto read = [&](const QString& iKey, const QString& iTarget) {
            const QString text = values->ReadString(iKey, QString());
            if (text.isEmpty())
                return;
            fColors[iTarget] = TColorToQColor(
                skin->GetEffectiveColorFromString(text, QColorToTColor(fColors.value(iTarget))));
        };
        // The general key sets both parts first, and the loop over From and To further down
        // overrides them. With ButtonColor red and ButtonColorTo blue, From ends red and To blue;
        // in the reverse order blue would be lost.
        for (const QString& key : cGradientKeys) {
            read(key, key + QStringLiteral("From"));
            read(key, key + QStringLiteral("To"));
        }
        for (const QString& key : cPlainKeys)
            read(key, key);
        for (const QString& key : cGradientKeys) {
            read(key + QStringLiteral("From"), key + QStringLiteral("From"));
            read(key + QStringLiteral("To"), key + QStringLiteral("To"));
        }
        for (const QString& key : cFontKeys)
            read(key, key);
    }
    fPane->ApplyColors(fColors);
}
