/*
 * Carries column layouts between a live header and its plain THeaderLayout picture, and gives tree
 * panes their commands and skin. The constructor that takes XML reads the column settings early,
 * but they wait in fXMLColumns until a descendant has set its tree and calls
 * ApplyXMLColumnSettings. Saving runs the same path backwards, from header to picture to
 * attributes. Until a tree is set, the commands, the skin and the column steps leave the tree part
 * out.
 */
#include "GUI/Browsers/BaseVTBrowserForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/SXMLDocument.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTreeView>
#include <QVBoxLayout>

// Widths and Visible are indexed by column, Order by display position. With three columns and the
// last one dragged to the front, Order is 2, 0, 1.
THeaderLayout LayoutOfHeader(const QHeaderView& iHeader)
{
    THeaderLayout layout;
    const int count = iHeader.count();
    for (int column = 0; column < count; ++column) {
        layout.Visible.push_back(!iHeader.isSectionHidden(column));
        // A hidden section reports 0; keep a width it can come back with.
        layout.Widths.push_back(iHeader.isSectionHidden(column) ? iHeader.defaultSectionSize()
                                                                 : iHeader.sectionSize(column));
    }
    for (int position = 0; position < count; ++position)
        layout.Order.push_back(iHeader.logicalIndex(position));
    layout.SortGlyphs = iHeader.isSortIndicatorShown();
    layout.SortColumn = iHeader.sortIndicatorSection();
    layout.SortOrder = iHeader.sortIndicatorOrder();
    return layout;
}

// Visible must be at least as long as Widths, because both are read with the same index. Surplus
// entries on either side are ignored.
void ApplyLayoutToHeader(QHeaderView& ioHeader, const THeaderLayout& iLayout)
{
    const int count = std::min(ioHeader.count(), int(iLayout.Widths.size()));
    for (int column = 0; column < count; ++column) {
        ioHeader.setSectionHidden(column, !iLayout.Visible[column]);
        // A hidden column gets no resize, so its stored width is not forced on the header.
        if (iLayout.Visible[column])
            ioHeader.resizeSection(column, iLayout.Widths[column]);
    }
    // Positions are filled from left to right. Each move takes a section from its present place to
    // one at or left of it, so the positions already filled stay put. For Order 2, 0, 1 on an
    // untouched header, the first move already gives the final order and the other two change
    // nothing.
    for (int position = 0; position < std::min(count, int(iLayout.Order.size())); ++position)
        ioHeader.moveSection(ioHeader.visualIndex(iLayout.Order[position]), position);
    if (iLayout.SortGlyphs)
        ioHeader.setSortIndicator(iLayout.SortColumn, iLayout.SortOrder);
}

KV_DEFINE_CLASS(TBaseVTBrowserForm, [](TClassInfoBuilder<TBaseVTBrowserForm>&) {})

TBaseVTBrowserForm::TBaseVTBrowserForm(QWidget* iOwner, const QString& iCustomCaption, IInterface* iContext,
                                       IInstanceData* iInstance)
    : TBaseBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
    FormCreate();
}

TBaseVTBrowserForm::TBaseVTBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                       IInstanceData* iInstance)
    : TBaseBrowserForm(iOwner, iXML, iContext, iInstance)
    , fXMLColumns(ReadColumnSettings(iXML))
{
    FormCreate();
}

TBaseVTBrowserForm::~TBaseVTBrowserForm() = default;

// Both constructors run this, so the layout exists by the time a descendant's constructor adds its
// tree through TreePanel.
void TBaseVTBrowserForm::FormCreate()
{
    fTreePanel = new QVBoxLayout(this);
    fTreePanel->setContentsMargins(0, 0, 0, 0);
}

void TBaseVTBrowserForm::ApplyXMLColumnSettings()
{
    // Empty is judged by the widths alone, so a preset with only an order or a sort column changes
    // nothing.
    if (!fVirtualTree || fXMLColumns.IsEmpty())
        return;
    QHeaderView& header = *fVirtualTree->header();
    // Starting from the header's present layout gives every entry that the preset lacks or garbles
    // a value to fall back on.
    THeaderLayout layout = LayoutOfHeader(header);
    ApplyColumnSettings(layout, fXMLColumns);
    ApplyLayoutToHeader(header, layout);
}

TRef<ISXMLNode> TBaseVTBrowserForm::SaveAsXML(ISXMLDocument* iDocument)
{
    const TRef<ISXMLNode> node = TBaseBrowserForm::SaveAsXML(iDocument);
    if (fVirtualTree)
        WriteColumnSettings(node.Get(), ColumnSettingsOf(LayoutOfHeader(*fVirtualTree->header())));
    return node;
}

void TBaseVTBrowserForm::ExecuteBrowserCommand(TBrowserCommand iCommand)
{
    TBaseBrowserForm::ExecuteBrowserCommand(iCommand);
    if (!fVirtualTree)
        return;
    // sendEvent delivers at once and does not take ownership, so the events can live on the stack.
    // The tree handles the key itself, which keeps its own rules for moving, expanding and
    // scrolling.
    const auto sendKey = [this](Qt::Key iKey) {
        fVirtualTree->setFocus();
        QKeyEvent press(QEvent::KeyPress, iKey, Qt::NoModifier);
        QApplication::sendEvent(fVirtualTree, &press);
        QKeyEvent release(QEvent::KeyRelease, iKey, Qt::NoModifier);
        QApplication::sendEvent(fVirtualTree, &release);
    };
    switch (iCommand) {
    case bcFocus: fVirtualTree->setFocus(); break;
    case bcCursorUp: sendKey(Qt::Key_Up); break;
    case bcCursorDown: sendKey(Qt::Key_Down); break;
    case bcCursorLeft: sendKey(Qt::Key_Left); break;
    case bcCursorRight: sendKey(Qt::Key_Right); break;
    case bcToggleSelect:
        // Without a current row there is nothing to toggle. The Rows flag extends the change from
        // the one cell to its whole row.
        if (fVirtualTree->currentIndex().isValid() && fVirtualTree->selectionModel())
            fVirtualTree->selectionModel()->select(fVirtualTree->currentIndex(),
                                                   QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        break;
    default: break;
    }
}

void TBaseVTBrowserForm::LoadSkin()
{
    ISkinManager* skin = SkinManager();
    if (!skin || !fVirtualTree)
        return;
    const TRef<IConfigValues> values = skin->GetSectionValues(QStringLiteral("Browser"));
    if (!values)
        return;
    QPalette palette = fVirtualTree->palette();
    const QColor current = palette.color(QPalette::Base);
    // The tree's present base colour is the fallback handed to the skin for the colour text.
    const QColor background = TColorToQColor(skin->GetEffectiveColorFromString(
        values->ReadString(QStringLiteral("BackgroundColor"), QString()), QColorToTColor(current)));
    palette.setColor(QPalette::Base, background);
    fVirtualTree->setPalette(palette);
    const int height = values->ReadInteger(QStringLiteral("NodeHeight"), fVirtualTree->fontMetrics().height() + 7);
    // Heights outside 1 to 199 are ignored and leave the style sheet as it was.
    if (height > 0 && height < 200)
        fVirtualTree->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(height));
}
