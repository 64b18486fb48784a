/*
 * Helper functions shared by the program's windows, in independent groups: storing window
 * positions and column layouts, treating dropped items, building panels from layout nodes, filling
 * menus, drawing and loading images, and reaching the skin. Nearly all state lives in what the
 * caller passes in, mostly the instance's configuration, a widget or a header. Save and load
 * functions come in pairs that must agree on section and key names. Panel building reads XML
 * nodes, sorts the controls into edge groups and hands them to a TAlignLayout. Many helpers accept
 * a null instance and then do nothing or return an empty result.
 */
#include "GUI/Tools/KestrovaGUITools.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/PlaylistItemTypes.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/CoreGUIModuleIntf.h"
#include "GUI/Tools/AlignLayout.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Used for both writing and reading; positions stored under another category would not be found
// again.
const QString cPositionCategory = QStringLiteral("position");

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Leaves oValue untouched when the text is no integer, so callers can preset a default.
// Surrounding blanks are allowed: " 12 " gives 12, an empty text fails.
bool ToInt(const QString& iText, int& oValue)
{
    bool ok = false;
    const int value = iText.trimmed().toInt(&ok);
    if (ok)
        oValue = value;
    return ok;
}

// A missing attribute and an unreadable one both give iDefault.
int IntAttribute(const ISXMLNode& iNode, const QString& iName, int iDefault)
{
    int value = iDefault;
    if (iNode.HasAttribute(iName))
        ToInt(iNode.GetAttribute(iName), value);
    return value;
}

// Maximises only when control is back in the event loop, after the caller has finished setting up
// the form. showMaximized also shows a hidden form.
void ShowMaximizedLater(QWidget& ioForm)
{
    QPointer<QWidget> form(&ioForm);
    // With the form as context object the timer is dropped when the form is destroyed first.
    QTimer::singleShot(0, &ioForm, [form] {
        if (form)
            form->showMaximized();
    });
}

} // namespace

// ---- window position ----

void SaveFormPosition(IInstanceData* iInstance, const QString& iSection, const QWidget& iForm)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config || iSection.isEmpty())
        return;
    // For a maximised or minimised window the normal geometry is stored, so that leaving the
    // maximised state later gives back the user's own size.
    const QRect normal = iForm.isMaximized() || iForm.isMinimized() ? iForm.normalGeometry() : iForm.geometry();
    // Nothing is written then, and the values stored earlier stay.
    if (!normal.isValid())
        return;
    config->WriteInteger(cPositionCategory, iSection, QStringLiteral("Left"), normal.left());
    config->WriteInteger(cPositionCategory, iSection, QStringLiteral("Top"), normal.top());
    config->WriteInteger(cPositionCategory, iSection, QStringLiteral("Width"), normal.width());
    config->WriteInteger(cPositionCategory, iSection, QStringLiteral("Height"), normal.height());
    config->WriteOnOff(cPositionCategory, iSection, QStringLiteral("Maximized"), iForm.isMaximized());
}

// The first screen in list order that shares at least one pixel with iRect, else -1. A window
// across screens 0 and 1 gives 0, even if most of it lies on 1.
int FindOverlappingScreen(const QRect& iRect, const QList<QRect>& iScreens)
{
    for (int i = 0; i < iScreens.size(); ++i)
        if (iScreens.at(i).intersects(iRect))
            return i;
    return -1;
}

void RestoreFormPosition(IInstanceData* iInstance, const QString& iSection, QWidget& ioForm, bool iDefaultMaximized)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config || iSection.isEmpty())
        return;
    if (config->SectionExists(cPositionCategory, iSection)) {
        // The form's present geometry fills in for values the section lacks.
        const QRect current = ioForm.geometry();
        const QRect rect(config->ReadInteger(cPositionCategory, iSection, QStringLiteral("Left"), current.left()),
                         config->ReadInteger(cPositionCategory, iSection, QStringLiteral("Top"), current.top()),
                         config->ReadInteger(cPositionCategory, iSection, QStringLiteral("Width"), current.width()),
                         config->ReadInteger(cPositionCategory, iSection, QStringLiteral("Height"), current.height()));
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append(screen->geometry());
        // A window last used on a monitor that is now gone would open out of sight; it keeps its
        // present place instead.
        if (rect.isValid() && FindOverlappingScreen(rect, screens) >= 0)
            ioForm.setGeometry(rect);
    }
    // Outside the block above, so that iDefaultMaximized also takes effect when nothing has been
    // stored yet.
    if (config->ReadOnOff(cPositionCategory, iSection, QStringLiteral("Maximized"), iDefaultMaximized))
        ShowMaximizedLater(ioForm);
}

TFormPlacement GetFormPlacement(const QWidget& iForm)
{
    // Same idea as in SaveFormPosition: the size behind the maximised state is what counts.
    const QRect normal = iForm.isMaximized() ? iForm.normalGeometry() : iForm.geometry();
    return {true, normal.left(), normal.top(), normal.width(), normal.height(), iForm.isMaximized()};
}

void SetFormPlacement(QWidget& ioForm, const TFormPlacement& iPlacement)
{
    if (!iPlacement.Valid)
        return;
    // The geometry is set before maximising, so it becomes the size the window returns to.
    ioForm.setGeometry(iPlacement.Left, iPlacement.Top, iPlacement.Width, iPlacement.Height);
    if (iPlacement.Maximized)
        ShowMaximizedLater(ioForm);
}

// ---- tree columns ----

namespace {

QString HeaderCaption(const QHeaderView& iHeader, int iColumn)
{
    return iHeader.model() ? iHeader.model()->headerData(iColumn, iHeader.orientation()).toString() : QString();
}

// Parses with the same list class that SaveTreeColumns writes the captions with, so both agree on
// quoting; a plain split at commas would cut a caption that contains one.
QStringList SplitCommaText(const QString& iText)
{
    const TRef<TStringsAdapter> list = MakeRef<TStringsAdapter>();
    list->SetCommaText(iText);
    QStringList result;
    for (int i = 0; i < list->GetCount(); ++i)
        result.append(list->GetItem(i));
    return result;
}

} // namespace

// Columns and ColumnWidths are listed by logical index, ColumnOrder by visual position with the
// logical index as value. Columns A, B, C with B hidden and C dragged to the front give widths
// "80,0,120" and order "2,0,1".
void SaveTreeColumns(IConfiguration& iConfig, const QString& iCategory, const QString& iSection,
                     const QHeaderView& iHeader, const QString& iPrefix)
{
    const int count = iHeader.count();
    const TRef<TStringsAdapter> captions = MakeRef<TStringsAdapter>();
    QStringList widths;
    QStringList order;
    for (int i = 0; i < count; ++i) {
        captions->Add(HeaderCaption(iHeader, i));
        // Width 0 stands for a hidden column; LoadTreeColumns relies on it.
        widths.append(QString::number(iHeader.isSectionHidden(i) ? 0 : iHeader.sectionSize(i)));
        order.append(QString::number(iHeader.logicalIndex(i)));
    }
    iConfig.WriteString(iCategory, iSection, iPrefix + QStringLiteral("Columns"), captions->GetCommaText());
    iConfig.WriteString(iCategory, iSection, iPrefix + QStringLiteral("ColumnWidths"), widths.join(u','));
    iConfig.WriteString(iCategory, iSection, iPrefix + QStringLiteral("ColumnOrder"), order.join(u','));
    // Without an indicator the sort keys stay as they were stored before.
    if (!iHeader.isSortIndicatorShown())
        return;
    iConfig.WriteInteger(iCategory, iSection, iPrefix + QStringLiteral("SortColumn"), iHeader.sortIndicatorSection());
    iConfig.WriteString(iCategory, iSection, iPrefix + QStringLiteral("SortDirection"),
                        iHeader.sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("Ascending")
                                                                           : QStringLiteral("Descending"));
}

// Returns false and leaves the header alone when no widths are stored. With stored captions the
// columns are matched by caption, so the layout survives columns that were added, removed or
// renumbered; without them the plain indexes count.
bool LoadTreeColumns(IConfiguration& iConfig, const QString& iCategory, const QString& iSection,
                     QHeaderView& ioHeader, const QString& iPrefix)
{
    const QString widthText = iConfig.ReadString(iCategory, iSection, iPrefix + QStringLiteral("ColumnWidths"), {});
    if (widthText.trimmed().isEmpty())
        return false;
    const QStringList widths = widthText.split(u',');
    const QStringList captions =
        SplitCommaText(iConfig.ReadString(iCategory, iSection, iPrefix + QStringLiteral("Columns"), {}));
    const QStringList order = iConfig.ReadString(iCategory, iSection, iPrefix + QStringLiteral("ColumnOrder"), {})
                                  .split(u',', Qt::SkipEmptyParts);
    const int count = ioHeader.count();
    // 0 hides the column, a positive width shows and sizes it, a negative one changes nothing.
    const auto applyWidth = [&](int iColumn, int iWidth) {
        if (iWidth == 0) {
            ioHeader.setSectionHidden(iColumn, true);
        } else if (iWidth > 0) {
            ioHeader.setSectionHidden(iColumn, false);
            ioHeader.resizeSection(iColumn, iWidth);
        }
    };

    if (!captions.isEmpty()) {
        // Saved position k -> current column, -1 when unmatched.
        QList<int> match(captions.size(), -1);
        // Each current column is matched once, so with two equal captions the first saved one
        // pairs with the first column and the second with the next.
        QList<bool> taken(count, false);
        for (int k = 0; k < captions.size(); ++k)
            for (int c = 0; c < count; ++c)
                if (!taken[c] && HeaderCaption(ioHeader, c) == captions.at(k)) {
                    match[k] = c;
                    taken[c] = true;
                    break;
                }
        // The lists may differ in length; captions without a width keep the column's present one.
        for (int k = 0; k < captions.size() && k < widths.size(); ++k) {
            int width = 0;
            if (match[k] >= 0 && ToInt(widths.at(k), width))
                applyWidth(match[k], width);
        }
        // The matched columns' new order: as the stored order names them,
        // then the matched ones it does not name in their current order.
        QList<int> wanted;
        // The entries are saved positions, not current columns, and go through match first.
        // Unreadable, out-of-range, unmatched and repeated ones are dropped, so wanted holds no
        // column twice.
        for (const QString& entry : order) {
            int saved = -1;
            if (ToInt(entry, saved) && saved >= 0 && saved < match.size() && match[saved] >= 0 &&
                !wanted.contains(match[saved]))
                wanted.append(match[saved]);
        }
        // The visual places now held by matched columns. Only these are dealt out again; a column
        // unknown to the stored layout keeps its place.
        QList<int> positions;
        for (int visual = 0; visual < count; ++visual) {
            const int column = ioHeader.logicalIndex(visual);
            if (!taken[column])
                continue;
            positions.append(visual);
            if (!wanted.contains(column))
                wanted.append(column);
        }
        // The whole new arrangement first, then placed from the left, so
        // moving one column never shifts one that keeps its position.
        QList<int> target;
        for (int visual = 0; visual < count; ++visual)
            target.append(ioHeader.logicalIndex(visual));
        // Example: the header shows A, X, B, C, X is new and the stored order is C, A, B. The
        // places are 0, 2 and 3, so the target is C, X, A, B.
        for (int i = 0; i < positions.size() && i < wanted.size(); ++i)
            target[positions.at(i)] = wanted.at(i);
        // Places left of visual are already final. The wanted column comes from visual or further
        // right, so the move shifts only places not yet settled.
        for (int visual = 0; visual < count; ++visual)
            ioHeader.moveSection(ioHeader.visualIndex(target.at(visual)), visual);
    } else {
        for (int i = 0; i < count && i < widths.size(); ++i) {
            int width = 0;
            if (!ToInt(widths.at(i), width)) {
                // Older data keeps the column's own width, shown; a hidden
                // section gets back the width it had before it was hidden.
                ioHeader.setSectionHidden(i, false);
                continue;
            }
            // A negative width becomes 1 here, so the column stays visible.
            applyWidth(i, width == 0 ? 0 : std::max(width, 1));
        }
        for (int p = 0; p < count && p < order.size(); ++p) {
            int column = -1;
            if (ToInt(order.at(p), column) && column >= 0 && column < count)
                ioHeader.moveSection(ioHeader.visualIndex(column), p);
        }
    }

    // A header without an indicator does not take over a stored sorting.
    if (ioHeader.isSortIndicatorShown()) {
        const int column = iConfig.ReadInteger(iCategory, iSection, iPrefix + QStringLiteral("SortColumn"),
                                               ioHeader.sortIndicatorSection());
        const QString direction =
            iConfig.ReadString(iCategory, iSection, iPrefix + QStringLiteral("SortDirection"), QStringLiteral("Descending"));
        // Only a text that is neither of the two words keeps the header's present order; a missing
        // entry reads as Descending.
        Qt::SortOrder sortOrder = ioHeader.sortIndicatorOrder();
        if (direction == QLatin1String("Ascending"))
            sortOrder = Qt::AscendingOrder;
        else if (direction == QLatin1String("Descending"))
            sortOrder = Qt::DescendingOrder;
        ioHeader.setSortIndicator(column, sortOrder);
    }
    // True says that a stored layout was found, not that every entry of it could be applied.
    return true;
}

// ---- drops ----

QString ShiftStateKey(Qt::KeyboardModifiers iModifiers)
{
    // The order Ctrl, Alt, Shift is fixed because the result is a configuration key: Shift and
    // Ctrl together always give "CtrlShift". No modifier gives an empty key.
    QString key;
    if (iModifiers.testFlag(Qt::ControlModifier))
        key += QStringLiteral("Ctrl");
    if (iModifiers.testFlag(Qt::AltModifier))
        key += QStringLiteral("Alt");
    if (iModifiers.testFlag(Qt::ShiftModifier))
        key += QStringLiteral("Shift");
    return key;
}

// Changes dropped items according to the keys held. A type configured for the key combination is
// set on every item; otherwise Shift alone packs the items into one container.
void ApplyDropShiftState(IInstanceData* iInstance, QList<TRef<IPlaylistItem>>& ioItems,
                         Qt::KeyboardModifiers iModifiers)
{
    const QString key = ShiftStateKey(iModifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    if (key.isEmpty() || !iInstance || ioItems.isEmpty())
        return;
    IConfiguration* config = iInstance->GetConfig();
    const QString value =
        config ? config->ReadString(QStringLiteral("gui"), QStringLiteral("ShiftStateItemTypes"), key, {}) : QString();
    // Any configured text ends the function here, even one that names no known type. A configured
    // "Shift" entry therefore replaces the container behaviour.
    if (!value.isEmpty()) {
        TPlaylistItemType type = pitUnknown;
        if (TEnum<TPlaylistItemType>::TryFromKey(value, type) && type != pitUnknown)
            for (const TRef<IPlaylistItem>& item : ioItems)
                item->SetItemType(type);
        return;
    }
    if (key != QLatin1String("Shift"))
        return;
    IFactory* factory = iInstance->GetFactory();
    if (!factory)
        return;
    // The container is built from a playlist, so the items are collected in a temporary one first.
    const TRef<IPlaylist> playlist = factory->CreateTemporaryPlaylist();
    for (const TRef<IPlaylistItem>& item : ioItems)
        playlist->Add(item.Get());
    const TRef<IContainerPlaylistItem> container = CreateContainerItem(iInstance, playlist.Get(), true);
    if (!container)
        return;
    // The list is replaced only once the container exists; after a failure the caller still has
    // the single items.
    ioItems = {TRef<IPlaylistItem>(Query<IPlaylistItem>(container))};
}

// ---- layouts ----

namespace {

// Arranges one level of nodes in ioPanel and calls itself for each Container. Nodes that give no
// control, through an unknown kind or name, are skipped.
void LayOut(QWidget& ioPanel, const QHash<QString, QWidget*>& iControlsByName, const QList<TRef<ISXMLNode>>& iNodes,
            QList<QWidget*>* ioCreatedPanels)
{
    auto* layout = new TAlignLayout;
    // QWidget::setLayout refuses a second layout, so the old one must go first. Its widgets are
    // not deleted with it.
    delete ioPanel.layout();
    ioPanel.setLayout(layout);
    // The index is the group number assigned below: left, right, top, bottom, client. The docks
    // array further down must keep the same order.
    QList<std::pair<QWidget*, QMargins>> groups[5];
    QList<std::pair<QWidget*, QMargins>> undocked;
    for (const TRef<ISXMLNode>& node : iNodes) {
        QWidget* control = nullptr;
        const QString kind = node->GetNodeName();
        if (kind == QLatin1String("Container")) {
            control = new QWidget(&ioPanel);
            // Added before the recursion, so an outer panel precedes its inner ones in the list.
            if (ioCreatedPanels)
                ioCreatedPanels->append(control);
            QList<TRef<ISXMLNode>> children;
            const TRef<ISXMLNodeList> list = node->GetChildNodes();
            for (int i = 0; list && i < list->GetCount(); ++i)
                if (const TRef<ISXMLNode> child = list->GetItem(i); child && !child->IsTextElement())
                    children.append(child);
            // Controls of the nested level become children of the new panel, not of ioPanel.
            LayOut(*control, iControlsByName, children, ioCreatedPanels);
        } else if (kind == QLatin1String("Object")) {
            control = iControlsByName.value(node->GetAttribute(QStringLiteral("Name")));
        }
        if (!control)
            continue;
        control->setParent(&ioPanel);
        const QRect current = control->geometry();
        // Attributes the node lacks keep the control's present value. For docked controls the size
        // matters as thickness: the height at top or bottom, the width at left or right.
        control->setGeometry(IntAttribute(*node, QStringLiteral("Left"), current.left()),
                             IntAttribute(*node, QStringLiteral("Top"), current.top()),
                             IntAttribute(*node, QStringLiteral("Width"), current.width()),
                             IntAttribute(*node, QStringLiteral("Height"), current.height()));
        // A label given neither width nor height takes the size of its text; with one of them set,
        // the other keeps its present value.
        if (auto* label = qobject_cast<QLabel*>(control);
            label && !node->HasAttribute(QStringLiteral("Width")) && !node->HasAttribute(QStringLiteral("Height")))
            label->adjustSize();
        // Margin is the default for all four sides: Margin 4 with MarginTop 0 gives left 4, top 0,
        // right 4, bottom 4.
        const int margin = IntAttribute(*node, QStringLiteral("Margin"), 0);
        const QMargins margins(IntAttribute(*node, QStringLiteral("MarginLeft"), margin),
                               IntAttribute(*node, QStringLiteral("MarginTop"), margin),
                               IntAttribute(*node, QStringLiteral("MarginRight"), margin),
                               IntAttribute(*node, QStringLiteral("MarginBottom"), margin));
        const QString align = node->GetAttribute(QStringLiteral("Align"));
        int group = -1;
        if (align == QLatin1String("Left"))
            group = 0;
        else if (align == QLatin1String("Right"))
            group = 1;
        else if (align == QLatin1String("Top"))
            group = 2;
        else if (align == QLatin1String("Bottom"))
            group = 3;
        else if (align == QLatin1String("Client") || align == QLatin1String("Fill"))
            group = 4;
        // Without a known Align the control stays at the geometry set above.
        if (group < 0)
            undocked.append({control, margins});
        else
            groups[group].append({control, margins});
        // Needed because setParent hides the widget, even when the parent does not change.
        control->setVisible(true);
    }
    // Left and top groups from the edge in document order; right and bottom
    // groups so that the document's last control sits at the edge.
    std::reverse(groups[1].begin(), groups[1].end());
    // With bottom controls A, B the group becomes B, A: B is docked first at the edge and A comes
    // to lie above it.
    std::reverse(groups[3].begin(), groups[3].end());
    const TAlignDock docks[5] = {TAlignDock::Left, TAlignDock::Right, TAlignDock::Top, TAlignDock::Bottom,
                                 TAlignDock::Client};
    // Only the order inside a group matters here; TAlignLayout itself decides which edge is served
    // first.
    for (int g = 0; g < 5; ++g)
        for (const auto& [control, margins] : groups[g])
            layout->AddWidget(control, docks[g], margins);
    for (const auto& [control, margins] : undocked)
        layout->AddWidget(control, TAlignDock::None, margins);
}

} // namespace

// Replaces ioPanel's layout. Controls that no node names are left as they are. ioCreatedPanels may
// be null; the panels listed there are children of the panel they were made for.
void BuildPanelLayout(QWidget& ioPanel, const QHash<QString, QWidget*>& iControlsByName,
                      const QList<TRef<ISXMLNode>>& iNodes, QList<QWidget*>* ioCreatedPanels)
{
    LayOut(ioPanel, iControlsByName, iNodes, ioCreatedPanels);
}

void ApplyZOrder(const QList<TZOrderEntry>& iEntries)
{
    QList<TZOrderEntry> entries = iEntries;
    // Raising from the lowest to the highest leaves the highest on top. The stable sort keeps
    // entries of equal order in list order, so the later one ends above.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TZOrderEntry& iA, const TZOrderEntry& iB) { return iA.ZOrder < iB.ZOrder; });
    for (const TZOrderEntry& entry : entries)
        if (entry.Control)
            entry.Control->raise();
}

void FillClassMenu(QMenu& ioMenu, const QList<TClassMenuEntry>& iClasses, const std::function<void(int)>& iOnClick)
{
    ioMenu.clear();
    QHash<QString, QMenu*> categories;
    // Submenus are made in a first pass, so they stand above the entries without a category, in
    // the order their categories first appear.
    for (const TClassMenuEntry& entry : iClasses)
        if (!entry.Category.isEmpty() && !categories.contains(entry.Category)) {
            QMenu* sub = ioMenu.addMenu(entry.Category);
            // -1 sets a submenu's action apart from the class entries, whose data is an index from
            // 0.
            sub->menuAction()->setData(-1);
            categories.insert(entry.Category, sub);
        }
    for (int i = 0; i < iClasses.size(); ++i) {
        const TClassMenuEntry& entry = iClasses.at(i);
        QMenu* parent = entry.Category.isEmpty() ? &ioMenu : categories.value(entry.Category);
        QAction* action = parent->addAction(entry.Description);
        // The index into iClasses, which iOnClick also receives; it is only meaningful while the
        // caller's list keeps its order.
        action->setData(i);
        // The handler is copied into the connection, so the caller's function object need not
        // outlive this call.
        if (iOnClick)
            QObject::connect(action, &QAction::triggered, action, [iOnClick, i] { iOnClick(i); });
    }
}

// ---- texts ----

QString ListCommandToString(TBrowserCommand iCommand)
{
    // The position in the list is the command's numeric value, so the words must follow the order
    // of TBrowserCommand. A value outside the list gives an empty string.
    static const QStringList cWords = {
        QStringLiteral("FOCUS"),         QStringLiteral("PREVIOUS"),      QStringLiteral("NEXT"),
        QStringLiteral("CURSOR UP"),     QStringLiteral("CURSOR DOWN"),   QStringLiteral("CURSOR LEFT"),
        QStringLiteral("CURSOR RIGHT"),  QStringLiteral("SELECT"),        QStringLiteral("DESELECT"),
        QStringLiteral("TOGGLE SELECT"), QStringLiteral("SHOW"),          QStringLiteral("HIDE"),
        QStringLiteral("SHOW/HIDE"),     QStringLiteral("RELOAD"),        QStringLiteral("INSERT"),
        QStringLiteral("INSERT CURSOR"), QStringLiteral("INSERT NEXT"),   QStringLiteral("INSERT TOP"),
        QStringLiteral("INSERT BOTTOM")};
    return cWords.value(static_cast<int>(iCommand));
}

void AddTimeFormats(QStringList& ioFormats)
{
    // Replaces whatever the list held before.
    ioFormats = {QStringLiteral("hh:n!n:ss"), QStringLiteral("hh:n!n:ss.u"), QStringLiteral("hh:n!n:ss.zzz"),
                 QStringLiteral("hh:nn:ss"),  QStringLiteral("nn:s!s"),      QStringLiteral("nn:s!s.u")};
}

void SetDefaultCustomColors(QStringList& ioColors)
{
    static constexpr TColor cColors[] = {0x3C4CE7, 0x227EE6, 0x0FC4F1, 0x71CC2E, 0x9CBC1A, 0xDB9834, 0xB6599B};
    // Appends to the list, each value as six upper-case hex digits with leading zeros kept: the
    // third entry is "ColorC=0FC4F1".
    for (int i = 0; i < 7; ++i)
        ioColors.append(QStringLiteral("Color%1=%2")
                            .arg(QChar(u'A' + i))
                            .arg(QStringLiteral("%1").arg(cColors[i], 6, 16, QLatin1Char('0')).toUpper()));
}

// ---- drawing and images ----

float GetColorBrightness(TColor iColor)
{
    // Red sits in the lowest byte and blue in the third, the reverse of QRgb.
    const TColor rgb = ColorToRGB(iColor);
    const double r = rgb & 0xFF;
    const double g = (rgb >> 8) & 0xFF;
    const double b = (rgb >> 16) & 0xFF;
    // The weights add up to 1, so the result runs from 0 for black to 255 for white. Pure green
    // gives about 195, as the eye sees it brighter than red or blue.
    return static_cast<float>(std::sqrt(0.299 * r * r + 0.587 * g * g + 0.114 * b * b));
}

// Integer division gives 0 for radii below 6, hence the lower limit of 1.
int BusyIndicatorPenWidth(int iRadius) { return std::max(1, iRadius / 6); }

// Draws twelve spokes in graded greys. Raising iPhase by one moves the shades one spoke
// anticlockwise, so a caller animates it by counting up and repainting.
void DrawBusyIndicator(QPainter& iPainter, QPoint iCentre, int iRadius, int iPhase)
{
    iPainter.save();
    for (int i = 0; i < 12; ++i) {
        // The angle falls as i rises, and the negated sine below allows for y growing downwards:
        // spoke 0 points right, spoke 3 down, spoke 6 left.
        const double angle = (12 - i) / 12.0 * 2 * std::numbers::pi;
        // The double modulo keeps negative phases in range: phase -1 at spoke 0 gives 11, so grey
        // 11 * 12 + 32 = 164. The greys run from 32 to 164.
        const int grey = (((iPhase + i) % 12 + 12) % 12) * 12 + 32;
        iPainter.setPen(QPen(QColor(grey, grey, grey), BusyIndicatorPenWidth(iRadius)));
        const QPointF direction(std::cos(angle), -std::sin(angle));
        iPainter.drawLine(iCentre + direction * (iRadius / 2.0), iCentre + direction * iRadius);
    }
    iPainter.restore();
}

void DrawCenteredText(QPainter& iPainter, const QRect& iRect, const QString& iText)
{
    const QFontMetrics metrics(iPainter.font());
    const int width = metrics.horizontalAdvance(iText);
    const int height = metrics.height();
    // Floor, not integer division, which would round towards zero. A text of 15 in a width of 10
    // starts 3 to the left, so text that is too wide sticks out on both sides.
    const int x = iRect.left() + static_cast<int>(std::floor((iRect.width() - width) / 2.0));
    const int y = iRect.top() + static_cast<int>(std::floor((iRect.height() - height) / 2.0));
    iPainter.drawText(QRect(x, y, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, iText);
}

QImage GrayScaled(const QImage& iImage)
{
    // The loop below reads each pixel as a QRgb with unmultiplied colours, which this format
    // guarantees. The alpha is carried over, so transparent edges stay.
    QImage image = iImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return image;
}

namespace {

// Only ever shrinks, keeping the proportions and adding no border: 400 x 200 with iSize 100
// becomes 100 x 50, while a smaller image comes back unchanged.
QImage FitCentred(const QImage& iImage, int iSize)
{
    if (iSize <= 0 || (iImage.width() <= iSize && iImage.height() <= iSize))
        return iImage;
    return iImage.scaled(iSize, iSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// Decodes an image under limits for both byte count and pixel count. oImage is written only on
// success.
bool LoadImageFromBytes(QImage& oImage, const QByteArray& iBytes, int iMaxSize)
{
    if (iBytes.isEmpty() || iBytes.size() > cMaxImageBytes)
        return false;
    QByteArray bytes = iBytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in megabytes at 4 bytes a pixel; the + 1 makes up for the division rounding
    // down. It also covers formats that do not tell their size in advance.
    reader.setAllocationLimit(static_cast<int>(cMaxImagePixels * 4 / (1024 * 1024)) + 1);
    // Asked before decoding, so an image with too many pixels is refused without its memory being
    // allocated. The product is formed in 64 bits, as it could overflow an int.
    const QSize size = reader.size();
    if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > cMaxImagePixels)
        return false;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    oImage = iMaxSize > 0 ? FitCentred(image, iMaxSize) : image;
    return true;
}

// Takes the embedded data, else the named file, else iFallbackData. The first source that is
// present decides: if it cannot be loaded the result is false, and the next one is not tried.
bool LoadItemIcon(IInstanceData* iInstance, QImage& oImage, const IPlaylistItem& iItem, bool iGray, int iSize,
                  const QByteArray& iFallbackData)
{
    try {
        const QByteArray embedded = iItem.GetIconData();
        const QString filename = iItem.GetIconFilename();
        QImage image;
        if (!embedded.isEmpty()) {
            if (!LoadImageFromBytes(image, embedded, 0))
                return false;
        } else if (!filename.isEmpty()) {
            // A relative name is taken from the instance's root folder; QDir::filePath leaves an
            // absolute one as it is.
            const QString path =
                QDir(iInstance ? iInstance->GetRootFolder() : QString()).filePath(filename);
            QFile file(path);
            // The size is checked before readAll, so an oversized file is not read into memory.
            if (!QFileInfo(path).isFile() || QFileInfo(path).size() > cMaxImageBytes || !file.open(QIODevice::ReadOnly))
                return false;
            if (!LoadImageFromBytes(image, file.readAll(), 0))
                return false;
        } else if (!iFallbackData.isEmpty()) {
            if (!LoadImageFromBytes(image, iFallbackData, 0))
                return false;
        } else {
            return false;
        }
        if (iGray)
            image = GrayScaled(image);
        // The result is always iSize x iSize with a transparent border. Unlike FitCentred, small
        // images are enlarged: 64 x 32 at size 32 becomes 32 x 16, drawn at (0, 8).
        QImage result(iSize, iSize, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        const QImage fitted = image.scaled(iSize, iSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&result);
        painter.drawImage((iSize - fitted.width()) / 2, (iSize - fitted.height()) / 2, fitted);
        // Painting must be finished before the image is handed out; copying it while a painter is
        // active would force a deep copy.
        painter.end();
        oImage = result;
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// ---- skin ----

TRef<ISkinManager> GetInstanceSkinManager(IInstanceData* iInstance)
{
    // Null when the instance, its module list, the GUI module or the manager is missing, so
    // callers must check.
    IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr;
    const TRef<ICoreGUIModule> gui = modules ? modules->Find<ICoreGUIModule>(false) : nullptr;
    return gui ? gui->GetSkinManager() : nullptr;
}

TRef<IConfigValues> GetSkinSectionValues(IInstanceData* iInstance, const QString& iSection)
{
    if (const TRef<ISkinManager> skins = GetInstanceSkinManager(iInstance))
        return skins->GetSectionValues(iSection);
    // Without a skin manager the caller gets a fresh value list instead of null.
    return MakeRef<TConfigStringList>();
}

// ---- small interactive commands ----

void SetOnAirInteractive(IInstanceData* iInstance, bool iOnAir, QWidget* iParent)
{
    if (!iInstance)
        return;
    if (iInstance->GetOptions().Contains(goOnAirConfirmation)) {
        const QString question = iOnAir ? Translated("Enter ON AIR mode?") : Translated("Leave ON AIR mode?");
        // Anything but Yes, including closing the box, leaves the mode as it is.
        if (QMessageBox::question(iParent, Translated("Confirmation"), question, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Yes) != QMessageBox::Yes)
            return;
    }
    iInstance->SetOnAir(iOnAir);
}

void IdentifyMonitors()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The boxes come one after another, as exec waits until each is closed. Numbers start at 1 and
    // follow Qt's order of the screens.
    for (int i = 0; i < screens.size(); ++i) {
        QMessageBox box(QMessageBox::Information, QString(), Translated("This is monitor %1.").arg(i + 1));
        box.setTextFormat(Qt::PlainText);
        // The box needs its final size before the next line, which centres it by half of that
        // size.
        box.adjustSize();
        box.move(screens.at(i)->geometry().center() - box.rect().center());
        box.exec();
    }
}

void CheckForUpdatesInteractive(IInstanceData*, QWidget* iParent)
{
    QMessageBox box(QMessageBox::Information, Translated("Check for updates"),
                    Translated("update checker not available"), QMessageBox::Ok, iParent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
