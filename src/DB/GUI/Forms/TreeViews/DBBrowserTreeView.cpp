/*
 * Shows the database as a tree whose levels are read on demand, and steers an item list by the
 * focused node. The node type held in each node's data decides its icon, what expanding it
 * requests, where the item list navigates and which drops it takes. A placeholder child gives an
 * unread node its expand button; expanding replaces it with real nodes, and collapsing usually
 * puts it back so that the next expansion reads afresh. Folder changes are sent to the database
 * first and shown in the tree afterwards, so a failed request leaves the nodes alone. The focused
 * node also stands for the source in drag and drop, so the focus must be right before a drop is
 * judged.
 */
#include "DB/GUI/Forms/TreeViews/DBBrowserTreeView.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBFolderConfigForm.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "DB/GUI/Forms/TreeViews/DatabaseIcons.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "modules/DBAdvertising/DBAdvertisingModuleIntf.h"

#include <QAction>
#include <QCoreApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QStandardItemModel>

#include <algorithm>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("TDBBrowserTreeView", iText);
}

// The drag format of a folder moved within one tree.
const QString cFolderDragFormat = QStringLiteral("application/x-kestrova-dbfolder");

// Compares enum positions, so the user levels must be declared in order of rising rights.
bool AtLeast(TDBUserLevel iLevel, TDBUserLevel iNeeded)
{
    return static_cast<int>(iLevel) >= static_cast<int>(iNeeded);
}

// Node types without an icon of their own, such as single artists or attribute values, fall back
// to the folder icon.
TDatabaseIcon IconOf(const TDBBrowserNodeData& iData)
{
    switch (iData.NodeType) {
    case cNodeDatabase:
        return diDatabase;
    case cNodeFolderRoot:
        return diFolderRoot;
    case cNodeFolder:
        return iData.IsSmartFolder ? diSmartFolder : diFolder;
    case cNodeArtistRoot:
        return diArtists;
    case cNodeItemTypeRoot:
        return diTypes;
    case cNodeAttributeRoot:
        return diAttributes;
    case cNodeStorageRoot:
        return diStorages;
    case cNodeAdvertisingRoot:
        return diAdvertising;
    case cNodeEverything:
        return diEverything;
    default:
        return diFolder;
    }
}

TDBBrowserNodeData Fixed(int iNodeType, const QString& iCaption, bool iExpectChildren)
{
    TDBBrowserNodeData data;
    data.NodeType = iNodeType;
    data.Caption = iCaption;
    data.ExpectChildren = iExpectChildren;
    return data;
}

// The children placeholder that gives a node its expand button.
constexpr int cNodePlaceholder = 0;

// The reply's objects in natural order of their "Name".
QList<TRef<IPersistentObject>> ObjectsByName(const IPersistentArray& iArray)
{
    QList<TRef<IPersistentObject>> objects;
    for (int index = 0; index < iArray.GetCount(); ++index)
        if (const TRef<IPersistentObject> object = iArray.GetItem(index)->AsObject())
            objects << object;
    // The sort is stable, so objects of equal name keep the order of the reply. Natural order puts
    // "Show 2" before "Show 10".
    std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) {
        return CompareTextNatural(a->FindString(QStringLiteral("Name"), {}), b->FindString(QStringLiteral("Name"), {})) < 0;
    });
    return objects;
}

void SortNatural(QStringList& ioValues)
{
    std::stable_sort(ioValues.begin(), ioValues.end(),
                     [](const QString& a, const QString& b) { return CompareTextNatural(a, b) < 0; });
}

} // namespace

// ---- nodes ----

TDBBrowserNode::TDBBrowserNode(TDBBrowserNodeData iData)
    : QStandardItem(iData.Caption)
    , Data(std::move(iData))
{
    // Editing is off by default; AddFolders and NewFolder switch it on for folders the user may
    // rename.
    setEditable(false);
    setDragEnabled(Data.NodeType == cNodeFolder);
    setDropEnabled(true);
}

TDBBrowserNode* TDBBrowserNode::ParentNode() const
{
    // The cast relies on the model holding nothing but TDBBrowserNode items. Top-level items have
    // a null parent, which ends walks up the tree such as the one in IsInside.
    return static_cast<TDBBrowserNode*>(parent());
}

TDBBrowserNode* TDBBrowserNode::Child(int iRow) const
{
    return static_cast<TDBBrowserNode*>(child(iRow));
}

// ---- the base ----

TDBBaseBrowserTreeView::TDBBaseBrowserTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iAccess,
                                               const QString& iStation)
    : TDBTreeView(iOwner, iInstance, iAccess, iStation)
    , fModel(new QStandardItemModel(this))
    , fImages(CreateDatabaseIconImageList(this, 16, QStringLiteral("database")))
{
    fModel->setHorizontalHeaderLabels({Tr("Item")});
    setModel(fModel);
    setIconSize(QSize(16, 16));
    header()->setVisible(true);
    header()->setStretchLastSection(true);
    header()->setSortIndicatorShown(true);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would stay silent.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& iCurrent, const QModelIndex&) { DoFocusChange(NodeAt(iCurrent)); });
}

TDBBaseBrowserTreeView::~TDBBaseBrowserTreeView() = default;

TDBBrowserNode* TDBBaseBrowserTreeView::NodeAt(const QModelIndex& iIndex) const
{
    return iIndex.isValid() ? static_cast<TDBBrowserNode*>(fModel->itemFromIndex(iIndex.siblingAtColumn(0))) : nullptr;
}

TDBBrowserNode* TDBBaseBrowserTreeView::FocusedNode() const
{
    return NodeAt(currentIndex());
}

void TDBBaseBrowserTreeView::SetFocusedNode(TDBBrowserNode* iNode)
{
    if (!iNode) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    // Changing the current index emits currentChanged, and that leads to DoFocusChange. Setting
    // the node that is already current emits nothing, so a caller that needs the effect again has
    // to call DoFocusChange itself.
    selectionModel()->setCurrentIndex(iNode->index(), QItemSelectionModel::ClearAndSelect);
}

void TDBBaseBrowserTreeView::DoFocusChange(TDBBrowserNode* iNode)
{
    // Type and ID are stored before the callback runs, so the callback already reads the new
    // focus.
    fFocusedNodeType = iNode ? iNode->Data.NodeType : 0;
    fFocusedID = iNode ? iNode->Data.id : QString();
    if (OnFocusChanged)
        OnFocusChanged(this);
}

TDBBrowserNode* TDBBaseBrowserTreeView::AddNode(QStandardItem* iParent, TDBBrowserNodeData iData, int iRow)
{
    auto* node = new TDBBrowserNode(std::move(iData));
    node->setIcon(fImages->Icon(IconOf(node->Data)));
    // A negative row or one at or past the end appends. With 3 children, row 1 inserts before the
    // second, while 3 and -1 both append.
    if (iRow < 0 || iRow >= iParent->rowCount())
        iParent->appendRow(node);
    else
        iParent->insertRow(iRow, node);
    UpdateExpandButton(node);
    return node;
}

void TDBBaseBrowserTreeView::UpdateExpandButton(TDBBrowserNode* iNode)
{
    // The placeholder goes into empty nodes alone, so repeated calls do not pile up and loaded
    // children are not mixed with it.
    if (iNode->Data.ExpectChildren && iNode->rowCount() == 0)
        iNode->appendRow(new TDBBrowserNode(TDBBrowserNodeData{cNodePlaceholder}));
}

// ---- the tree ----

TDBBrowserTreeView::TDBBrowserTreeView(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iAccess,
                                       const QString& iStation, TDBItemTreeView* iItemTreeView)
    : TDBBaseBrowserTreeView(iOwner, iInstance, iAccess, iStation)
    , fFacade(QueryForced<TDBAccess>(iAccess).Get())
    , fItemTreeView(iItemTreeView)
{
    const TEnumTable& types = EnumTable(EnumTypeInfo<TPlaylistItemType>());
    IConfiguration* config = iInstance->GetConfig();
    // The captions are looked up by enum value later on; the user's own captions apply when there
    // is a configuration to read them from.
    fPlaylistItemTypeCaptions =
        config ? ReadEnumCustomCaptions(types, config, QStringLiteral("gui"), QStringLiteral("PlaylistItemTypeCaptions"))
               : types.Captions({});
    fStandardAttributes = GetCombinedStandardAttributes(iInstance, iAccess);
    if (IModuleList* modules = iInstance->GetModules())
        fHasAdvertisingModule = static_cast<bool>(modules->Find<IDBAdvertisingModule>(false));
    try {
        if (const TRef<IDBPermissions> permissions = iAccess->GetPermissions())
            fUserLevel = permissions->GetUserLevel();
    } catch (const Exception&) {
        // Without permissions the tree only browses.
    }
    fDBRoot = AddNode(fModel->invisibleRootItem(), Fixed(cNodeDatabase, iAccess->GetDatabaseCaption(), true));
    fFolderPropertiesAction = new QAction(Tr("Folder Properties"), this);
    fFolderPropertiesAction->setVisible(false);
    addAction(fFolderPropertiesAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(fFolderPropertiesAction, &QAction::triggered, this, [this] { ShowFolderProperties(); });
    // ExpandNode reports whether the node has children. One that turns out empty is closed again
    // right away.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& iIndex) {
        if (TDBBrowserNode* node = NodeAt(iIndex); node && !ExpandNode(node))
            collapse(iIndex);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& iIndex) {
        if (TDBBrowserNode* node = NodeAt(iIndex))
            CollapseNode(node);
    });
    // This signal also arrives for changes of icon or flags, hence the comparison of text and
    // caption. The flag keeps the handler from reacting to texts set by the code itself.
    connect(fModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* iItem) {
        auto* node = static_cast<TDBBrowserNode*>(iItem);
        if (fRenaming || node->Data.NodeType != cNodeFolder || node->text() == node->Data.Caption)
            return;
        const QString wanted = node->text();
        const QScopedValueRollback guard(fRenaming, true);
        // The old name goes back before the request is sent, and RenameFolder sets the new one
        // after success. Changing "News" to "Sport" therefore shows "News" again if the request
        // fails.
        node->setText(node->Data.Caption);
        try {
            RenameFolder(node, wanted);
        } catch (const Exception& e) {
            qWarning("%s", qPrintable(e.Message()));
        }
    });
}

TDBBrowserTreeView::~TDBBrowserTreeView() = default;

void TDBBrowserTreeView::SetRecursiveFolders(bool iValue)
{
    if (fRecursiveFolders == iValue)
        return;
    fRecursiveFolders = iValue;
    // The focused node stays the same, so no signal comes; the direct call makes the item list
    // load the folder again with the new setting. Other node types do not depend on it.
    if (TDBBrowserNode* node = FocusedNode(); node && node->Data.NodeType == cNodeFolder)
        DoFocusChange(node);
}

TRef<IPersistentArray> TDBBrowserTreeView::Get(const QString& iURL, IStrings* iParameters) const
{
    const TRef<IPersistentStorage> reply =
        DBAccess()->ProcessRequestForStation(QStringLiteral("GET"), iURL, GetStation(), iParameters, nullptr, nullptr);
    const TRef<IPersistentArray> array = reply ? reply->AsArray() : TRef<IPersistentArray>();
    // Throwing here lets callers dereference the result without a check of their own.
    if (!array)
        throw EMessage(QStringLiteral("The reply is no list"));
    return array;
}

void TDBBrowserTreeView::AddFolders(TDBBrowserNode* iParent, const QString& iParentID)
{
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    parameters->SetValue(QStringLiteral("parent"), iParentID);
    for (const TRef<IPersistentObject>& object : ObjectsByName(*Get(QStringLiteral("/folders"), parameters.Get()))) {
        TDBBrowserNodeData data;
        data.NodeType = cNodeFolder;
        data.id = object->FindString(QStringLiteral("ID"), {});
        data.Caption = object->FindString(QStringLiteral("Name"), {});
        data.IsSmartFolder = object->FindBoolean(QStringLiteral("Smart"), false);
        // The number of subfolders comes with the reply, so a folder without any gets no expand
        // button and needs no request to find that out.
        data.ExpectChildren = object->FindInteger(QStringLiteral("SubfolderCount"), 0) > 0;
        TDBBrowserNode* node = AddNode(iParent, data);
        node->setEditable(CanRename(node));
    }
}

void TDBBrowserTreeView::InsertGroup(TDBBrowserNode* iParent, const QString& iCaption, TDBBrowserNodeData iData)
{
    // The caption identifies a group, so many values of one year make one node. For 2022-01-05,
    // 2023-03-01 and 2023-07-09 the first two create 2022 and, above it, 2023; the third finds
    // 2023 and adds nothing.
    for (int row = 0; row < iParent->rowCount(); ++row)
        if (iParent->Child(row)->Data.Caption == iCaption)
            return;
    iData.Caption = iCaption;
    // Each new group goes first: ascending values give the newest first.
    AddNode(iParent, std::move(iData), 0);
}

namespace {

// The pattern of a range node's sub type with the prefix in it, and the
// sub type of the range nodes it makes (-1: value nodes).
struct TRangePattern
{
    QString Pattern;
    int Creates;
};

// In each pattern the first capture is the prefix handed to the next level and the second is the
// caption. For dates, sub type 0 with prefix "2023-" turns 2023-07-09 into the month node
// "2023-07" with prefix "2023-07-"; sub type 1 then yields the value node "2023-07-09". For dates
// with time, 2 gives months, 3 gives days with a prefix such as "2023-07-09T", and the last level
// shows the time alone.
TRangePattern RangePattern(int iSubType, const QString& iPrefix)
{
    // The prefix is escaped so that its characters match literally and cannot act as pattern
    // syntax.
    const QString prefix = QRegularExpression::escape(iPrefix);
    switch (iSubType) {
    case 0:
        return {QStringLiteral("^((%1\\d\\d)-)\\d\\d$").arg(prefix), 1};
    case 1:
        return {QStringLiteral("^((%1\\d\\d))$").arg(prefix), -1};
    case 2:
        return {QStringLiteral("^((%1\\d\\d)-)\\d\\dT\\d\\d:\\d\\d:\\d\\d$").arg(prefix), 3};
    case 3:
        return {QStringLiteral("^((%1\\d\\d)T)\\d\\d:\\d\\d:\\d\\d$").arg(prefix), 4};
    default:
        return {QStringLiteral("^(%1)(\\d\\d:\\d\\d:\\d\\d)$").arg(prefix), -1};
    }
}

} // namespace

void TDBBrowserTreeView::AddAttributeValues(TDBBrowserNode* iParent, QStringList iValues, bool iDateTime)
{
    // The ascending sort matters beyond looks: InsertGroup puts each new group in front, so this
    // order is what brings the latest year to the top.
    SortNatural(iValues);
    static const QRegularExpression cDate(QStringLiteral("^((\\d\\d\\d\\d)-)\\d\\d-\\d\\d$"));
    static const QRegularExpression cDateTime(QStringLiteral("^((\\d\\d\\d\\d)-)\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"));
    const QString attribute = iParent->Data.Caption;
    QStringList rest;
    for (const QString& value : iValues) {
        const QRegularExpressionMatch match = (iDateTime ? cDateTime : cDate).match(value);
        // Values that do not have the expected date form are set aside and listed as plain values
        // behind the year groups, so badly formed entries stay reachable.
        if (!match.hasMatch()) {
            rest << value;
            continue;
        }
        TDBBrowserNodeData range;
        range.NodeType = cNodeAttributeRange;
        // The sub type starts the chain in RangePattern: 0 leads through months to dates, 2
        // through months and days to times.
        range.SubType = iDateTime ? 2 : 0;
        range.ExpectChildren = true;
        range.AttributeName = attribute;
        // For 2023-07-09 the first capture is "2023-", which limits the next request, and the
        // second is the caption "2023".
        range.Prefix = match.captured(1);
        InsertGroup(iParent, match.captured(2), range);
    }
    for (const QString& value : rest) {
        TDBBrowserNodeData data;
        data.NodeType = cNodeAttributeValue;
        data.Caption = value;
        data.AttributeName = attribute;
        data.AttributeValue = value;
        AddNode(iParent, data);
    }
}

void TDBBrowserTreeView::AddRangeValues(TDBBrowserNode* iParent, const QStringList& iValues)
{
    QStringList values = iValues;
    SortNatural(values);
    const TRangePattern pattern = RangePattern(iParent->Data.SubType, iParent->Data.Prefix);
    const QRegularExpression expression(pattern.Pattern);
    QStringList rest;
    for (const QString& value : values) {
        const QRegularExpressionMatch match = expression.match(value);
        if (!match.hasMatch()) {
            rest << value;
            continue;
        }
        TDBBrowserNodeData data;
        data.AttributeName = iParent->Data.AttributeName;
        // A negative value marks the last level. Its node keeps the full value for the query
        // though the caption may be shorter: "14:30:00" stands for 2023-07-09T14:30:00.
        if (pattern.Creates < 0) {
            data.NodeType = cNodeAttributeValue;
            data.AttributeValue = value;
        } else {
            data.NodeType = cNodeAttributeRange;
            data.SubType = pattern.Creates;
            data.ExpectChildren = true;
            data.Prefix = match.captured(1);
        }
        InsertGroup(iParent, match.captured(2), data);
    }
    // Values under the prefix that do not fit the pattern follow the groups with their full text
    // as caption.
    for (const QString& value : rest) {
        TDBBrowserNodeData data;
        data.NodeType = cNodeAttributeValue;
        data.Caption = value;
        data.AttributeName = iParent->Data.AttributeName;
        data.AttributeValue = value;
        AddNode(iParent, data);
    }
}

bool TDBBrowserTreeView::ExpandNode(TDBBrowserNode* iNode)
{
    setUpdatesEnabled(false);
    // The destructor turns painting back on at every way out, including the early returns and
    // exceptions from a request.
    struct TEnd
    {
        QWidget* View;
        ~TEnd() { View->setUpdatesEnabled(true); }
    } end{this};
    // The loaded level replaces what it had (the placeholder).
    const auto replaceChildren = [&] { iNode->removeRows(0, iNode->rowCount()); };
    const auto strings = [](const IPersistentArray& iArray) {
        QStringList values;
        for (int index = 0; index < iArray.GetCount(); ++index)
            if (const TRef<IPersistentString> text = iArray.GetItem(index)->AsString())
                values << text->GetValue();
        return values;
    };
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    switch (iNode->Data.NodeType) {
    case cNodeDatabase:
        // This level is built once and kept, matching CollapseNode, which leaves the database node
        // alone. That also keeps fFolderRoot valid, as it points to one of these children.
        if (iNode->rowCount() > 0 && iNode->Child(0)->Data.NodeType != cNodePlaceholder)
            return true;
        replaceChildren();
        fFolderRoot = AddNode(iNode, Fixed(cNodeFolderRoot, Tr("Folders"), true));
        AddNode(iNode, Fixed(cNodeArtistRoot, Tr("Artists"), true));
        AddNode(iNode, Fixed(cNodeItemTypeRoot, Tr("Types"), true));
        AddNode(iNode, Fixed(cNodeAttributeRoot, Tr("Attributes"), true));
        AddNode(iNode, Fixed(cNodeStorageRoot, Tr("Storages"), true));
        if (fHasAdvertisingModule)
            AddNode(iNode, Fixed(cNodeAdvertisingRoot, Tr("Advertising"), true));
        AddNode(iNode, Fixed(cNodeEverything, Tr("Everything"), false));
        break;
    case cNodeFolderRoot: {
        replaceChildren();
        AddFolders(iNode, cDBFolderTreeRootID);
        // "Unsorted" has to stay the last row: NewFolder inserts one row before the end, and
        // DropFolder stops its search at this node.
        AddNode(iNode, Fixed(cNodeUnsorted, Tr("Unsorted"), false));
        break;
    }
    case cNodeFolder: {
        // The request first: a failed one leaves the level as it was.
        replaceChildren();
        AddFolders(iNode, iNode->Data.id);
        break;
    }
    case cNodeAttributeRoot: {
        parameters->Add(QStringLiteral("attributes"));
        QStringList names = strings(*Get(QStringLiteral("/items"), parameters.Get()));
        SortNatural(names);
        // The old level is removed after the reply has arrived, so a failed request leaves the
        // node as it was and still expandable.
        replaceChildren();
        for (const QString& name : names) {
            TDBBrowserNodeData data = Fixed(cNodeAttribute, name, true);
            data.AttributeName = name;
            AddNode(iNode, data);
        }
        break;
    }
    case cNodeAttribute: {
        parameters->Add(QStringLiteral("attributevalues"));
        parameters->SetValue(QStringLiteral("name"), iNode->Data.Caption);
        const QStringList values = strings(*Get(QStringLiteral("/items"), parameters.Get()));
        replaceChildren();
        const TRef<IStandardAttribute> attribute =
            fStandardAttributes ? fStandardAttributes->FindByName(iNode->Data.Caption) : TRef<IStandardAttribute>();
        // An attribute unknown to the standard list counts as single-line text and gets a flat
        // list of values. Just the two date kinds are grouped by year.
        const TAttributeKind kind = attribute ? attribute->GetKind() : akSingleLine;
        if (kind == akDate || kind == akDateTime) {
            AddAttributeValues(iNode, values, kind == akDateTime);
        } else {
            QStringList sorted = values;
            SortNatural(sorted);
            for (const QString& value : sorted) {
                TDBBrowserNodeData data = Fixed(cNodeAttributeValue, value, false);
                data.AttributeName = iNode->Data.Caption;
                data.AttributeValue = value;
                AddNode(iNode, data);
            }
        }
        break;
    }
    case cNodeAttributeRange: {
        // A range already loaded is shown again without a request, since CollapseNode keeps its
        // children.
        if (iNode->rowCount() > 0 && iNode->Child(0)->Data.NodeType != cNodePlaceholder)
            return true;
        parameters->Add(QStringLiteral("attributevalues"));
        parameters->SetValue(QStringLiteral("name"), iNode->Data.AttributeName);
        // The prefix narrows the reply to this branch; a month node asks with one like "2023-07-".
        parameters->SetValue(QStringLiteral("prefix"), iNode->Data.Prefix);
        const QStringList values = strings(*Get(QStringLiteral("/items"), parameters.Get()));
        replaceChildren();
        AddRangeValues(iNode, values);
        break;
    }
    case cNodeStorageRoot: {
        const TRef<IPersistentArray> storages = Get(QStringLiteral("/storages"), nullptr);
        replaceChildren();
        for (const TRef<IPersistentObject>& object : ObjectsByName(*storages)) {
            TDBBrowserNodeData data = Fixed(cNodeStorage, object->FindString(QStringLiteral("Name"), {}), false);
            data.id = object->FindString(QStringLiteral("ID"), {});
            AddNode(iNode, data);
        }
        break;
    }
    case cNodeArtistRoot: {
        parameters->Add(QStringLiteral("artists"));
        const TRef<IPersistentArray> artists = Get(QStringLiteral("/items"), parameters.Get());
        replaceChildren();
        QStringList names;
        for (int index = 0; index < artists->GetCount(); ++index)
            if (const TRef<IPersistentObject> object = artists->GetItem(index)->AsObject())
                names << object->FindString(QStringLiteral("Name"), {});
        SortNatural(names);
        // Items without an artist come back under an empty name. They get a node type of their
        // own, because DoFocusChange filters for them differently than for a named artist.
        for (const QString& name : names)
            AddNode(iNode, name.isEmpty() ? Fixed(cNodeArtistNotSet, Tr("(not set)"), false)
                                          : Fixed(cNodeArtist, name, false));
        break;
    }
    case cNodeItemTypeRoot:
        replaceChildren();
        // The loop covers the enum values from 0 to pitCustom3 without gaps and uses them as index
        // into the captions. A type without a caption there gets an empty one.
        for (int type = 0; type <= pitCustom3; ++type) {
            const QString caption =
                type == pitUnknown ? Tr("(not set)") : fPlaylistItemTypeCaptions.value(type, QString());
            TDBBrowserNodeData data = Fixed(cNodeItemType, caption, false);
            data.ItemType = static_cast<TPlaylistItemType>(type);
            AddNode(iNode, data);
        }
        break;
    case cNodeAdvertisingRoot: {
        replaceChildren();
        AddNode(iNode, Fixed(cNodeCurrentCampaigns, Tr("Current campaigns"), false));
        AddNode(iNode, Fixed(cNodeAllCampaigns, Tr("All campaigns"), false));
        // This is an ordinary item type node under another caption, so focusing it lists items of
        // the advertising type and dropping items on it sets that type.
        TDBBrowserNodeData spots = Fixed(cNodeItemType, Tr("Available spots"), false);
        spots.ItemType = pitAdvertising;
        AddNode(iNode, spots);
        break;
    }
    default:
        break;
    }
    // Leaf types load nothing and return false here, which makes the expanded handler close them
    // again.
    return iNode->rowCount() > 0;
}

void TDBBrowserTreeView::CollapseNode(TDBBrowserNode* iNode)
{
    // These two levels are kept loaded, and ExpandNode returns early for them. Discarding the
    // database level would leave fFolderRoot dangling.
    if (iNode->Data.NodeType == cNodeAttributeRange || iNode->Data.NodeType == cNodeDatabase)
        return;
    if (iNode->rowCount() == 0)
        return;
    // A focus inside the branch moves to the collapsing node before the rows are deleted, so the
    // item list follows to a node that still exists.
    if (TDBBrowserNode* focused = FocusedNode(); focused && IsInside(focused, iNode))
        SetFocusedNode(iNode);
    // Removal must come first, as UpdateExpandButton adds the placeholder to an empty node alone.
    // The flag is set because the node had children, whatever it said before.
    iNode->removeRows(0, iNode->rowCount());
    iNode->Data.ExpectChildren = true;
    UpdateExpandButton(iNode);
}

TDBBrowserNode* TDBBrowserTreeView::FindChild(TDBBrowserNode* iParent, int iNodeType, const QString& iIDOrCaption) const
{
    if (!iParent)
        return nullptr;
    for (int row = 0; row < iParent->rowCount(); ++row) {
        TDBBrowserNode* child = iParent->Child(row);
        if (child->Data.NodeType != iNodeType)
            continue;
        // An empty search text matches the first child of the type. The caption counts just for
        // nodes without an ID, so a folder named "42" is not mistaken for the folder whose ID is
        // 42.
        if (iIDOrCaption.isEmpty() || child->Data.id == iIDOrCaption ||
            (child->Data.id.isEmpty() && child->Data.Caption == iIDOrCaption))
            return child;
    }
    return nullptr;
}

bool TDBBrowserTreeView::IsInside(TDBBrowserNode* iNode, TDBBrowserNode* iAncestor) const
{
    // The walk starts at the parent, so a node does not count as inside itself. A null node is
    // inside nothing.
    for (TDBBrowserNode* node = iNode ? iNode->ParentNode() : nullptr; node; node = node->ParentNode())
        if (node == iAncestor)
            return true;
    return false;
}

void TDBBrowserTreeView::ShowFolderProperties()
{
    TDBBrowserNode* node = FocusedNode();
    if (!node || node->Data.NodeType != cNodeFolder || !AtLeast(fUserLevel, dbulManager))
        return;
    bool changed = false;
    bool smart = false;
    const bool accepted = RunFolderProperties
                              ? RunFolderProperties(node->Data.id, changed, smart)
                              : EditDBFolderProperties(this, Instance(), Context(), DBAccess(), node->Data.id,
                                                       GetStation(), changed, smart);
    if (!accepted)
        return;
    // A changed folder may have become smart or stopped being so, which affects its icon, and its
    // items may differ now, so the list is reloaded.
    if (changed) {
        node->Data.IsSmartFolder = smart;
        node->setIcon(fImages->Icon(IconOf(node->Data)));
        if (fItemTreeView)
            fItemTreeView->Reload(false);
    }
    // Cached folder settings are dropped after every accepted dialog, whether or not it reported a
    // change.
    DBAccess()->InvalidateConfigCache(TDBAccessCachedConfigParts{ccpFolderConfig});
}

void TDBBrowserTreeView::DoFocusChange(TDBBrowserNode* iNode)
{
    if (fFolderPropertiesAction)
        fFolderPropertiesAction->setVisible(iNode && iNode->Data.NodeType == cNodeFolder &&
                                            AtLeast(fUserLevel, dbulManager));
    // A cleared focus leaves the item list as it stands. Nodes that group others, such as the
    // database or the "Artists" root, take the default branch and empty the navigation.
    if (fItemTreeView && iNode) {
        const TDBBrowserNodeData& data = iNode->Data;
        switch (data.NodeType) {
        case cNodeUnsorted:
            fItemTreeView->NavigateToUnsorted();
            break;
        case cNodeFolder:
            fItemTreeView->NavigateToFolder(data.id, fRecursiveFolders);
            break;
        case cNodeAttribute:
            fItemTreeView->NavigateToAttribute(data.Caption);
            break;
        case cNodeAttributeValue:
            fItemTreeView->NavigateToAttributeValue(data.AttributeName, data.AttributeValue);
            break;
        case cNodeStorage:
            fItemTreeView->NavigateToStorage(data.id);
            break;
        case cNodeArtist:
            fItemTreeView->NavigateToArtist(data.Caption);
            break;
        case cNodeArtistNotSet: {
            const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
            parameters->Add(QStringLiteral("artist="));
            fItemTreeView->SetItemFilter(parameters.Get(), QStringLiteral("/items"));
            break;
        }
        case cNodeItemType:
            fItemTreeView->NavigateToItemType(data.ItemType);
            break;
        case cNodeAttributeRange:
            fItemTreeView->NavigateToAttributeRange(data.AttributeName, data.Prefix);
            break;
        case cNodeCurrentCampaigns:
            fItemTreeView->NavigateToCurrentCampaigns();
            break;
        case cNodeAllCampaigns:
            fItemTreeView->NavigateToAllCampaigns();
            break;
        case cNodeEverything:
            fItemTreeView->NavigateToEverything();
            break;
        default:
            fItemTreeView->NavigateNowhere();
            break;
        }
    }
    // The base class goes last, so OnFocusChanged runs when the item list has already been sent to
    // its new place.
    TDBBaseBrowserTreeView::DoFocusChange(iNode);
}

// ---- folders ----

bool TDBBrowserTreeView::CanRename(TDBBrowserNode* iNode) const
{
    return iNode && iNode->Data.NodeType == cNodeFolder && AtLeast(fUserLevel, dbulFolderManager);
}

void TDBBrowserTreeView::RenameFolder(TDBBrowserNode* iNode, const QString& iNewName)
{
    if (!CanRename(iNode))
        throw EMessage(Tr("This node cannot be renamed."));
    const TRef<IPersistentObject> document = CreatePersistentObject();
    document->SetString(QStringLiteral("Name"), iNewName);
    // The request goes out before the node is touched; if it throws, caption, text and caches stay
    // as they were.
    DBAccess()->ProcessRequestForStation(QStringLiteral("PUT"), QStringLiteral("/folders/%1").arg(iNode->Data.id),
                                         GetStation(), nullptr, document.Get(), nullptr);
    DBAccess()->InvalidateConfigCache(TDBAccessCachedConfigParts{ccpFolders, ccpFolderConfig});
    // Setting the text emits itemChanged, which must not start another rename. The guard restores
    // the value it found, so it also nests within the one in the itemChanged handler.
    const QScopedValueRollback guard(fRenaming, true);
    iNode->Data.Caption = iNewName;
    iNode->setText(iNewName);
}

TDBBrowserNode* TDBBrowserTreeView::NewFolder()
{
    TDBBrowserNode* focused = FocusedNode();
    const bool inFolder = focused && focused->Data.NodeType == cNodeFolder;
    // The folder root does not exist until the database level has been loaded, so it is loaded
    // here when the new folder is to go there.
    if (!inFolder && !fFolderRoot)
        ExpandNode(fDBRoot);
    TDBBrowserNode* parent = inFolder ? focused : fFolderRoot;
    const QString name = Tr("New Folder");
    const QString id = fFacade->CreateFolder(name, inFolder ? focused->Data.id : cDBFolderTreeRootID);
    parent->Data.ExpectChildren = true;
    TDBBrowserNode* node = nullptr;
    // Loaded means the real children are in the tree: the parent is open and its first child is
    // not the placeholder. An open parent without any children counts as loaded too.
    const bool loaded = isExpanded(parent->index()) && !(parent->rowCount() > 0 &&
                                                         parent->Child(0)->Data.NodeType == cNodePlaceholder);
    if (loaded) {
        TDBBrowserNodeData data = Fixed(cNodeFolder, name, false);
        data.id = id;
        // Under the folder root the new node goes in front of "Unsorted": with 5 rows it is
        // inserted at row 4. Elsewhere it is appended.
        node = AddNode(parent, data, parent == fFolderRoot ? parent->rowCount() - 1 : -1);
    } else {
        // Here the level is read from the database, which already has the new folder. Adding a
        // node by hand as well would list it twice.
        UpdateExpandButton(parent);
        expand(parent->index());
        // Normally expand emits the signal that loads the level. If the view did not open the
        // node, the level is loaded directly so that the search below has something to find.
        if (!isExpanded(parent->index()))
            ExpandNode(parent);
        // The search goes by ID, since several folders may bear the name "New Folder".
        node = FindChild(parent, cNodeFolder, id);
    }
    if (!node)
        throw EMessage(QStringLiteral("The new folder is not listed"));
    SetFocusedNode(node);
    if (CanRename(node)) {
        node->setEditable(true);
        // The folder already exists under its default name; what the user types in the editor goes
        // through the itemChanged handler as a rename. Cancelling the editor keeps the default
        // name.
        edit(node->index());
    }
    return node;
}

void TDBBrowserTreeView::DeleteFolder()
{
    TDBBrowserNode* node = FocusedNode();
    if (!node || node->Data.NodeType != cNodeFolder || node->Data.id.isEmpty())
        return;
    DBAccess()->ProcessRequestForStation(QStringLiteral("DELETE"), QStringLiteral("/folders/%1").arg(node->Data.id),
                                         GetStation(), nullptr, nullptr, nullptr);
    DBAccess()->InvalidateConfigCache(TDBAccessCachedConfigParts{ccpFolders, ccpFolderConfig});
    TDBBrowserNode* parent = node->ParentNode();
    const int row = node->row();
    // The next focus is the following sibling, else the preceding one, else the parent. Of 3 rows,
    // deleting row 1 moves to row 2, and deleting row 2 moves back to row 1.
    TDBBrowserNode* next = row + 1 < parent->rowCount() ? parent->Child(row + 1)
                                                          : (row > 0 ? parent->Child(row - 1) : parent);
    // The focus moves away before the row is removed, so the current node is not one about to be
    // deleted.
    SetFocusedNode(next);
    parent->removeRow(row);
}

// ---- drag and drop ----

bool TDBBrowserTreeView::CanDrop(TDragSource iSource, TDBBrowserNode* iTarget, bool iCtrl) const
{
    // The focused node is the dragged folder for a tree drag and the origin of the items for a
    // list drag, so without a focus nothing can be judged. Dropping onto the origin itself is
    // refused.
    TDBBrowserNode* focused = FocusedNode();
    if (!iTarget || !focused || iTarget == focused)
        return false;
    const int target = iTarget->Data.NodeType;
    switch (iSource) {
    case TDragSource::Tree:
        // Moving a folder to its present parent would change nothing, and moving it into its own
        // subtree would cut that branch off from the root, so both are refused.
        return focused->Data.NodeType == cNodeFolder && (target == cNodeFolderRoot || target == cNodeFolder) &&
               AtLeast(fUserLevel, dbulManager) && iTarget != focused->ParentNode() && !IsInside(iTarget, focused);
    case TDragSource::ItemList: {
        // Smart folders take no part in moving items, neither as source nor as target folder.
        // Setting an item type from a smart folder remains possible.
        const bool smartSource = focused->Data.NodeType == cNodeFolder && focused->Data.IsSmartFolder;
        if (target == cNodeFolder)
            return !smartSource && !iTarget->Data.IsSmartFolder && AtLeast(fUserLevel, dbulFolderManager);
        // Dropping on "Unsorted" takes items out of all folders, which has no copying counterpart,
        // so it is refused while Ctrl is held.
        if (target == cNodeUnsorted)
            return !smartSource && AtLeast(fUserLevel, dbulFolderManager) && !iCtrl;
        if (target == cNodeItemType)
            return AtLeast(fUserLevel, dbulManager);
        return false;
    }
    case TDragSource::Other:
        break;
    }
    return false;
}

void TDBBrowserTreeView::DropItems(const QStringList& iIDs, TDBBrowserNode* iTarget, bool iCtrl)
{
    if (!CanDrop(TDragSource::ItemList, iTarget, iCtrl))
        return;
    TDBBrowserNode* focused = FocusedNode();
    const int focusedType = focused ? focused->Data.NodeType : 0;
    const TRef<IPersistentArray> ids = CreatePersistentArray();
    for (const QString& id : iIDs)
        ids->Add(CreatePersistentString(id));
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    QString url;
    bool removeRows = false;
    switch (iTarget->Data.NodeType) {
    case cNodeFolder:
        url = QStringLiteral("/folders/%1/items").arg(iTarget->Data.id);
        // Ctrl adds the items and leaves their other folders alone. Without it, dragging from
        // folder 5 to folder 8 posts to "/folders/8/items" with movefrom set to 5, so the source
        // is named and its rows leave the list. From a view that is no folder, a plain move is
        // requested.
        if (iCtrl) {
            parameters->Add(QStringLiteral("add"));
        } else if (focusedType == cNodeFolder) {
            parameters->SetValue(QStringLiteral("movefrom"), focused->Data.id);
            removeRows = true;
        } else {
            parameters->Add(QStringLiteral("move"));
            // Rows disappear when the items no longer belong in the view shown. A list of an
            // artist's items still fits after the move and keeps its rows.
            removeRows = focusedType == cNodeUnsorted;
        }
        break;
    case cNodeUnsorted:
        url = QStringLiteral("/items");
        parameters->Add(QStringLiteral("deletefromallfolders"));
        removeRows = focusedType == cNodeUnsorted || focusedType == cNodeFolder;
        break;
    case cNodeItemType:
        url = QStringLiteral("/items");
        parameters->SetValue(QStringLiteral("settype"), TEnum<TPlaylistItemType>::ToKey(iTarget->Data.ItemType));
        // Items leave a type list when their type really changes; dropping on a node of the same
        // type keeps the rows.
        removeRows = focusedType == cNodeItemType && focused->Data.ItemType != iTarget->Data.ItemType;
        break;
    default:
        throw EMessage(Tr("Invalid node type"));
    }
    DBAccess()->ProcessRequestForStation(QStringLiteral("POST"), url, GetStation(), parameters.Get(), ids.Get(),
                                         nullptr);
    // Rows go after the request has succeeded. Each one is looked up by ID just before its
    // removal, because earlier removals shift the row numbers.
    if (removeRows && fItemTreeView)
        for (const QString& id : iIDs)
            if (const int row = fItemTreeView->NodeOfID(id); row >= 0)
                fItemTreeView->RemoveRow(row);
}

void TDBBrowserTreeView::DropFolder(TDBBrowserNode* iFolder, TDBBrowserNode* iTarget)
{
    // CanDrop judges the focused node, so the folder passed in must be that very node for the
    // answer to apply to it.
    if (iFolder != FocusedNode() || !CanDrop(TDragSource::Tree, iTarget, false))
        return;
    const TRef<IPersistentObject> document = CreatePersistentObject();
    document->SetString(QStringLiteral("Parent"),
                        iTarget->Data.NodeType == cNodeFolderRoot ? cDBFolderTreeRootID : iTarget->Data.id);
    DBAccess()->ProcessRequestForStation(QStringLiteral("PUT"), QStringLiteral("/folders/%1").arg(iFolder->Data.id),
                                         GetStation(), nullptr, document.Get(), nullptr);
    TDBBrowserNode* oldParent = iFolder->ParentNode();
    const bool loaded = isExpanded(iTarget->index()) && !(iTarget->rowCount() > 0 &&
                                                          iTarget->Child(0)->Data.NodeType == cNodePlaceholder);
    // A target whose children are not in the tree gets no node. The folder's row is dropped, the
    // target receives an expand button, and the next expansion reads the folder from the database
    // at its new place.
    if (!loaded) {
        SetFocusedNode(oldParent);
        oldParent->removeRow(iFolder->row());
        iTarget->Data.ExpectChildren = true;
        UpdateExpandButton(iTarget);
        return;
    }
    TDBBrowserNodeData data = iFolder->Data;
    // takeRow hands over the node without deleting it, so its loaded subtree survives the move.
    // The target owns it again from insertRow on.
    const QList<QStandardItem*> taken = oldParent->takeRow(iFolder->row());
    int row = 0;
    // The search stops at the first caption that sorts behind the folder's, ignoring case, or at
    // "Unsorted". Among "Alpha", "Gamma" and "Unsorted", the folder "beta" lands at row 1.
    while (row < iTarget->rowCount()) {
        TDBBrowserNode* child = iTarget->Child(row);
        if (child->Data.NodeType == cNodeUnsorted ||
            child->Data.Caption.compare(data.Caption, Qt::CaseInsensitive) > 0)
            break;
        ++row;
    }
    iTarget->insertRow(row, taken);
    // Taking the row out moved the current index elsewhere, so the folder is focused again.
    SetFocusedNode(static_cast<TDBBrowserNode*>(taken.value(0)));
}

TDBBrowserTreeView::TDragSource TDBBrowserTreeView::SourceOf(const QMimeData* iMime, const QObject* iSource) const
{
    if (!iMime)
        return TDragSource::Other;
    // Both the sending widget and the format have to match. A folder dragged from another tree has
    // the right format but counts as Other, since CanDrop would compare it with this tree's focus.
    if (iSource == this && iMime->hasFormat(cFolderDragFormat))
        return TDragSource::Tree;
    if (fItemTreeView && iSource == fItemTreeView && iMime->hasFormat(fItemTreeView->ClipboardFormat()))
        return TDragSource::ItemList;
    return TDragSource::Other;
}

void TDBBrowserTreeView::startDrag(Qt::DropActions)
{
    TDBBrowserNode* node = FocusedNode();
    if (!node || node->Data.NodeType != cNodeFolder)
        return;
    auto* mime = new QMimeData;
    // The ID makes up the drag data, but a drop within the tree works with the focused node and
    // does not read it back.
    mime->setData(cFolderDragFormat, node->Data.id.toUtf8());
    auto* drag = new QDrag(this);
    // The drag object takes ownership of the data, and exec returns when the drag has ended.
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void TDBBrowserTreeView::dragEnterEvent(QDragEnterEvent* iEvent)
{
    // Just the source is checked on entering; whether a node takes the drop is decided in
    // dragMoveEvent as the pointer moves.
    if (SourceOf(iEvent->mimeData(), iEvent->source()) == TDragSource::Other) {
        iEvent->ignore();
        return;
    }
    iEvent->accept();
}

void TDBBrowserTreeView::dragMoveEvent(QDragMoveEvent* iEvent)
{
    const TDragSource source = SourceOf(iEvent->mimeData(), iEvent->source());
    TDBBrowserNode* target = NodeAt(indexAt(iEvent->position().toPoint()));
    const bool ctrl = iEvent->modifiers().testFlag(Qt::ControlModifier);
    if (source == TDragSource::Other || !CanDrop(source, target, ctrl)) {
        iEvent->ignore();
        return;
    }
    // The action sets the pointer's look: copy for list items with Ctrl, move otherwise. Ctrl
    // makes no difference to a folder drag.
    iEvent->setDropAction(source == TDragSource::ItemList && ctrl ? Qt::CopyAction : Qt::MoveAction);
    iEvent->accept();
}

void TDBBrowserTreeView::dropEvent(QDropEvent* iEvent)
{
    const TDragSource source = SourceOf(iEvent->mimeData(), iEvent->source());
    TDBBrowserNode* target = NodeAt(indexAt(iEvent->position().toPoint()));
    const bool ctrl = iEvent->modifiers().testFlag(Qt::ControlModifier);
    // The changes go through the connection; the drag itself moves nothing.
    iEvent->setDropAction(Qt::IgnoreAction);
    iEvent->accept();
    // A drop beside the nodes gives a null target, which CanDrop refuses in both functions. They
    // repeat the check because the target or the Ctrl key may differ from the last move event.
    if (source == TDragSource::Tree)
        DropFolder(FocusedNode(), target);
    else if (source == TDragSource::ItemList)
        DropItems(fItemTreeView->GetSelectedIDs(), target, ctrl);
}
