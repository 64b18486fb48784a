/*
 * Builds the configuration pages of the Ember+ consumer remotes and feeds their parameter tree and
 * monitor list from one of two links. DoLoad decides which: a running remote lends its consumer
 * and reports changes through the message queue, otherwise ticking the monitor box opens a socket
 * and a consumer owned by the form, driven by a timer. Both ways meet in AddTreeItem and
 * AddMonitorLine, and fShared tells the other methods which one applies. Rules and player settings
 * are edited on copies and reach the remote in DoSave.
 */
#include "modules/EmberPlus/Forms/EmberPlusConsumerRemoteConfigForms.h"

#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Forms/OptionsCheckList.h"
#include "modules/EmberPlus/EmberPlusCommand.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QTcpSocket>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

LinkToAttribute Link(const char* iField)
{
    return LinkToAttribute(QString::fromLatin1(iField), QString(), 0);
}

// Upper limit for the blocking connect in StartOwnLink; the GUI thread waits in that call until
// the socket connects or fails.
constexpr int cConnectTimeoutMs = 5000;
constexpr int cPollIntervalMs = 10;

// Cuts the last segment: "a/b/c" gives "a/b", while "a" has no slash and gives an empty string,
// for which AddTreeItem finds no parent and makes a top-level item.
QString ParentPath(const QString& iIdentifierPath)
{
    const qsizetype slash = iIdentifierPath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : iIdentifierPath.left(slash);
}

// Each rule copied, so the form edits its own until it saves.
TRef<IEmberPlusCommandList> CopyRules(IInstanceData* iInstance, IEmberPlusCommandList* iRules)
{
    // A null iRules skips the loop and gives an empty list, so callers get a usable list either
    // way. Used on load and on save, so the editor and the remote do not share rule objects.
    const TRef<TEmberPlusCommandList> copy = MakeInstanceObject<TEmberPlusCommandList>(iInstance, true);
    for (int index = 0; iRules && index < iRules->GetCount(); ++index) {
        const TRef<TEmberPlusCommand> rule = MakeInstanceObject<TEmberPlusCommand>(iInstance);
        rule->SetConfig(iRules->GetItem(index)->GetConfig().Get());
        copy->Add(static_cast<IEmberPlusCommand*>(rule.Get()));
    }
    return TRef<IEmberPlusCommandList>(copy.Get());
}

} // namespace

// ---- TBaseEmberPlusConsumerRemoteConfigForm ----

KV_DEFINE_CLASS(TBaseEmberPlusConsumerRemoteConfigForm, [](TClassInfoBuilder<TBaseEmberPlusConsumerRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseEmberPlusConsumerRemote::InterfaceID()));
    // The link ties the edit to the remote's KeepaliveInterval; DoLoad and DoSave of this class do
    // not touch the edit themselves.
    b.Field("fKeepaliveIntervalEdit", &TBaseEmberPlusConsumerRemoteConfigForm::fKeepaliveIntervalEdit,
            Link("KeepaliveInterval"));
})

TBaseEmberPlusConsumerRemoteConfigForm::TBaseEmberPlusConsumerRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                               IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
    , fErrorReporter([](QWidget* iOwner, const QString& iMessage) { QMessageBox::warning(iOwner, QString(), iMessage); })
{
    fKeepaliveIntervalEdit = new QLineEdit(ParametersGroup());
    fKeepaliveIntervalEdit->setValidator(new QIntValidator(0, 3600, fKeepaliveIntervalEdit));
    ParametersLayout()->addRow(Translated("Keepalive Interval:"), fKeepaliveIntervalEdit);

    // The cast is unchecked, so the connection tab must keep a QVBoxLayout as its layout.
    auto* connectionLayout = static_cast<QVBoxLayout*>(ConnectionTab()->layout());
    auto* monitor = new QGroupBox(Translated("Monitor"), ConnectionTab());
    auto* monitorLayout = new QVBoxLayout(monitor);
    fEnableMonitorCheck = new QCheckBox(Translated("Enable Monitor"), monitor);
    monitorLayout->addWidget(fEnableMonitorCheck);
    monitorLayout->addWidget(new QLabel(Translated("Double-click a parameter to add it to the command list."), monitor));
    fMonitorList = new QTreeWidget(monitor);
    fMonitorList->setRootIsDecorated(false);
    fMonitorList->setHeaderLabels({Translated("Parameter"), Translated("Value")});
    monitorLayout->addWidget(fMonitorList);
    connectionLayout->addWidget(monitor);
    // The toggled signal also fires when code changes the box, which is why DoLoad and
    // SetMonitorEnabled block signals around setChecked.
    connect(fEnableMonitorCheck, &QCheckBox::toggled, this, [this](bool iChecked) { SetMonitorEnabled(iChecked); });
    connect(fMonitorList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* iItem) { MonitorLineDoubleClicked(iItem); });

    auto* commands = new QWidget(MainTabs());
    fCommandsEditor = new TEmberPlusCommandListEditor(iInstance, commands);
    (new QVBoxLayout(commands))->addWidget(fCommandsEditor);
    MainTabs()->addTab(commands, Translated("Commands"));

    auto* treePage = new QWidget(MainTabs());
    fParameterTree = new QTreeWidget(treePage);
    fParameterTree->setHeaderLabels({Translated("Parameter"), Translated("Value")});
    // Sorted insertion makes the order independent of arrival. Rows can therefore move, so items
    // are found through fTreeItems and not by row number.
    fParameterTree->setSortingEnabled(true);
    fParameterTree->sortByColumn(0, Qt::AscendingOrder);
    (new QVBoxLayout(treePage))->addWidget(fParameterTree);
    MainTabs()->addTab(treePage, Translated("Parameter Tree"));
    connect(fParameterTree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* iItem) { NodeExpanded(iItem); });
    connect(fParameterTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* iItem) { TreeItemDoubleClicked(iItem); });

    // Only configured here; StartOwnLink starts the timer and StopOwnLink stops it, so a form on a
    // shared link does not poll.
    fPollTimer.setInterval(cPollIntervalMs);
    connect(&fPollTimer, &QTimer::timeout, this, [this] { Poll(); });
    // Without a dispatcher fQueue stays null. A shared form then still shows the tree as it was at
    // load, but gets no later changes.
    if (iInstance && iInstance->GetMessageDispatcher())
        fQueue = std::make_unique<TVCLMessageQueue>(
            iInstance, QStringLiteral("TBaseEmberPlusConsumerRemoteConfigForm"), false, false,
            [this](const TMessageRec& iMessage) { HandleMessage(iMessage); }, TMessageExEvent());
}

TBaseEmberPlusConsumerRemoteConfigForm::~TBaseEmberPlusConsumerRemoteConfigForm()
{
    // Has to run in the destructor body, because it still uses the tree and the edits, which Qt
    // deletes later with the base widget.
    StopOwnLink();
    // Ends the observation begun in DoLoad; fObserved holds a reference, so the object still
    // exists at this point.
    if (fQueue && fObserved)
        if (const TRef<IObservable> observable = Query<IObservable>(fObserved))
            fQueue->EndObserve(observable.Get());
}

void TBaseEmberPlusConsumerRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoLoad(iObject);
    const TRef<IBaseEmberPlusConsumerRemote> remote = QueryForced<IBaseEmberPlusConsumerRemote>(iObject);
    fCommandsEditor->SetRules(CopyRules(Instance(), remote->GetCommands().Get()));
    const TRef<IConfigObject> object = Query<IConfigObject>(iObject);
    // Only a remote that is both active and enabled lends its link. The form holds it by shared
    // pointer, so the consumer lives at least as long as the form refers to it.
    fSharedLink = object && object->GetActive() && object->GetEnabled() ? remote->Consumer() : nullptr;
    // Must be set before RebuildTree, since AddTreeItem reads it to decide whether nodes get a
    // forced expand arrow.
    fShared = fSharedLink != nullptr;
    if (!fShared)
        return;
    HostEdit()->setEnabled(false);
    PortEdit()->setEnabled(false);
    {
        const QSignalBlocker blocker(fEnableMonitorCheck);
        fEnableMonitorCheck->setChecked(true);
    }
    fEnableMonitorCheck->setEnabled(false);
    // The fObserved test keeps a second load from registering twice. Observing begins before the
    // first tree build, so an element reported between the two still leads to a rebuild.
    if (const TRef<IObservable> observable = Query<IObservable>(iObject); fQueue && observable && !fObserved) {
        fQueue->BeginObserve(observable.Get());
        fObserved = TRef<IInterface>(iObject);
    }
    TEmberPlusTreeLock tree(*fSharedLink);
    RebuildTree(*tree);
}

void TBaseEmberPlusConsumerRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseTCPRemoteConfigForm::DoSave(iObject);
    const TRef<IEmberPlusCommandList> rules = QueryForced<IBaseEmberPlusConsumerRemote>(iObject)->GetCommands();
    // Copied again on the way out, so editing on in the open form after a save does not alter the
    // rules the remote now has. The remote keeps its own list object; only the contents are
    // replaced.
    const TRef<IEmberPlusCommandList> copy = CopyRules(Instance(), fCommandsEditor->Rules());
    rules->Clear();
    for (int index = 0; index < copy->GetCount(); ++index)
        rules->Add(copy->GetItem(index).Get());
}

QTreeWidgetItem* TBaseEmberPlusConsumerRemoteConfigForm::TreeItem(const QString& iIdentifierPath) const
{
    return fTreeItems.value(iIdentifierPath);
}

void TBaseEmberPlusConsumerRemoteConfigForm::SetMonitorEnabled(bool iEnabled)
{
    // On a shared link the connection belongs to the remote, so the box must neither open nor
    // close anything.
    if (fShared)
        return;
    if (!iEnabled) {
        StopOwnLink();
        return;
    }
    try {
        StartOwnLink();
    } catch (const std::exception& e) {
        // StartOwnLink can throw with the socket already created, so the partial state is removed
        // first. The box is then cleared with signals blocked, otherwise its handler would call
        // this method again.
        StopOwnLink();
        const QSignalBlocker blocker(fEnableMonitorCheck);
        fEnableMonitorCheck->setChecked(false);
        fErrorReporter(this, QString::fromUtf8(e.what()));
    }
}

void TBaseEmberPlusConsumerRemoteConfigForm::StartOwnLink()
{
    fSocket = std::make_unique<QTcpSocket>();
    fSocket->connectToHost(HostEdit()->text().trimmed(), quint16(PortEdit()->text().toUInt()));
    // On failure the exception leaves before fOwnLink is created and before host and port are
    // locked; SetMonitorEnabled catches it and shows the text.
    if (!fSocket->waitForConnected(cConnectTimeoutMs))
        throw Exception(Translated("Unable to connect to %1:%2: %3")
                            .arg(HostEdit()->text().trimmed(), PortEdit()->text(), fSocket->errorString()));
    fOwnLink = std::make_unique<TEmberPlusConsumer>();
    // Directories are read as the user expands the nodes.
    fOwnLink->SetDefaultEnumerateNode(false);
    fOwnLink->SetDefaultEnumerateMatrix(false);
    // The callbacks are set before StartConnection, so whatever the link sends or reports from its
    // start on finds its handler.
    fOwnLink->OnSendBytes = [this](TEmberPlusConsumer*, const QByteArray& iBytes) {
        if (fSocket)
            fSocket->write(iBytes);
    };
    fOwnLink->OnElementReceived = [this](TEmberPlusConsumer*, TGlowTreeElement* iElement, GlowFieldFlags, bool iIsNew) {
        if (iIsNew)
            AddTreeItem(iElement);
    };
    // The tree shows each reported value, but the monitor lists changes only: a parameter seen for
    // the first time, or a report without the value field, adds no line. Reading a directory with
    // 50 new parameters thus leaves the monitor list as it was.
    fOwnLink->OnParameterReceived = [this](TEmberPlusConsumer*, TGlowTreeParameter* iParameter, GlowFieldFlags iFields,
                                           bool iIsNew) {
        if (QTreeWidgetItem* item = TreeItem(iParameter->IdentifierPath()))
            item->setText(1, iParameter->Value().ToString());
        if (!iIsNew && (iFields & GlowField::cValue) != 0)
            AddMonitorLine(iParameter->IdentifierPath(), iParameter->Value().ToString());
    };
    // Deliberately empty handler: errors the link reports about received data are not shown to the
    // user.
    fOwnLink->OnDataReceivedException = [](TEmberPlusConsumer*, const QString&, const std::exception&) {};
    HostEdit()->setEnabled(false);
    PortEdit()->setEnabled(false);
    fPollTimer.start();
    fOwnLink->StartConnection();
    // Automatic enumeration is off, so the top level has to be asked for here; NodeExpanded asks
    // for the deeper ones.
    fOwnLink->EnumerateRoot();
}

// Also works on a half-built or absent link, as the failure path and the destructor need. The link
// goes before the socket, because its send callback writes to that socket.
void TBaseEmberPlusConsumerRemoteConfigForm::StopOwnLink()
{
    fPollTimer.stop();
    fParameterTree->clear();
    // The hash only borrows the items that clear() has just deleted, so both must be emptied
    // together.
    fTreeItems.clear();
    fOwnLink.reset();
    if (fSocket)
        fSocket->abort();
    fSocket.reset();
    // With a shared link the two edits stay locked, as DoLoad left them.
    if (!fShared) {
        HostEdit()->setEnabled(true);
        PortEdit()->setEnabled(true);
    }
}

void TBaseEmberPlusConsumerRemoteConfigForm::Poll()
{
    if (!fSocket || !fOwnLink)
        return;
    // A timeout of 0 picks up what has arrived without waiting, so a tick does not stall the GUI.
    // A tick without data is passed on as well, through NoDataReceived.
    fSocket->waitForReadyRead(0);
    const QByteArray data = fSocket->readAll();
    if (!data.isEmpty())
        fOwnLink->DataReceived(data);
    else
        fOwnLink->NoDataReceived();
}

void TBaseEmberPlusConsumerRemoteConfigForm::HandleMessage(const TMessageRec& iMessage)
{
    if (iMessage.MessageType == MSG_EMBERPLUS_TREECHANGED && fSharedLink) {
        // The lock is held for the whole rebuild, because the walk reads the elements of the
        // remote's live tree.
        TEmberPlusTreeLock tree(*fSharedLink);
        RebuildTree(*tree);
    } else if (iMessage.MessageType == MSG_EMBERPLUS_PARAMETERCHANGED) {
        const QString path = iMessage.Data.value(0).toString();
        const QString value = iMessage.Data.value(1).toString();
        if (QTreeWidgetItem* item = TreeItem(path))
            item->setText(1, value);
        AddMonitorLine(path, value);
    }
}

// The caller must hold the tree lock. The items are made anew, so expansion and selection are
// lost. A parent is added before its children, which AddTreeItem needs to nest them, and the root
// itself gets no item.
void TBaseEmberPlusConsumerRemoteConfigForm::RebuildTree(TGlowTree& iTree)
{
    fParameterTree->clear();
    fTreeItems.clear();
    std::function<void(TGlowTreeNode*)> walk = [&](TGlowTreeNode* iNode) {
        for (TGlowTreeElement* child : iNode->GetChildren()) {
            AddTreeItem(child);
            if (auto* node = dynamic_cast<TGlowTreeNode*>(child))
                walk(node);
        }
    };
    walk(iTree.RootNode());
}

QTreeWidgetItem* TBaseEmberPlusConsumerRemoteConfigForm::AddTreeItem(TGlowTreeElement* iElement)
{
    const QString path = iElement->IdentifierPath();
    // An element reported again keeps its item unchanged, so there is one item per path.
    if (QTreeWidgetItem* existing = TreeItem(path))
        return existing;
    QTreeWidgetItem* parent = TreeItem(ParentPath(path));
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(fParameterTree);
    item->setText(0, iElement->Identifier());
    // Column 0 shows only the last identifier, so the full path is kept on the item for later
    // lookups.
    item->setData(0, cPathRole, path);
    const auto* parameter = dynamic_cast<const TGlowTreeParameter*>(iElement);
    item->setData(0, cParameterRole, parameter != nullptr);
    if (parameter) {
        item->setText(1, parameter->Value().ToString());
        item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_FileIcon));
    } else {
        item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DirIcon));
        // Its children come when the node is expanded (own link).
        if (!fShared)
            item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    fTreeItems.insert(path, item);
    return item;
}

void TBaseEmberPlusConsumerRemoteConfigForm::NodeExpanded(QTreeWidgetItem* iItem)
{
    if (fShared || !fOwnLink || iItem->data(0, cEnumeratedRole).toBool())
        return;
    // Once per node.
    iItem->setData(0, cEnumeratedRole, true);
    // The arrow was forced while the content was unknown. From now on it shows only if children
    // really arrive, so an empty directory loses it.
    iItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    TGlowTreeElement* element = nullptr;
    {
        TEmberPlusTreeLock tree(*fOwnLink);
        // The item knows the identifier path, but EnumeratePath takes the element's own Path,
        // hence the lookup. If the element is no longer in the tree, nothing is requested.
        element = tree->TryFindElementByIdentifierPath(iItem->data(0, cPathRole).toString());
    }
    if (element)
        fOwnLink->EnumeratePath(element->Path());
}

// With 100 lines shown, the oldest is taken out and deleted, leaving 99, and the new one makes 100
// again. takeTopLevelItem hands over ownership, hence the delete.
void TBaseEmberPlusConsumerRemoteConfigForm::AddMonitorLine(const QString& iPath, const QString& iValue)
{
    // At most cMonitorLines with the new one.
    while (fMonitorList->topLevelItemCount() >= cMonitorLines)
        delete fMonitorList->takeTopLevelItem(0);
    auto* line = new QTreeWidgetItem(fMonitorList, {iPath, iValue});
    fMonitorList->scrollToItem(line);
}

void TBaseEmberPlusConsumerRemoteConfigForm::MonitorLineDoubleClicked(QTreeWidgetItem* iLine)
{
    // A rule the user cancels leaves the line unmarked. The mark does not block a repeat: another
    // double click offers a further rule.
    if (!iLine || !fCommandsEditor->AddRule(iLine->text(0), iLine->text(1)))
        return;
    iLine->setData(0, cAddedRole, true);
    QFont font = iLine->font(0);
    font.setBold(true);
    iLine->setFont(0, font);
    iLine->setFont(1, font);
}

void TBaseEmberPlusConsumerRemoteConfigForm::TreeItemDoubleClicked(QTreeWidgetItem* iItem)
{
    if (!iItem || !iItem->data(0, cParameterRole).toBool())
        return;
    const QString path = iItem->data(0, cPathRole).toString();
    // The lambda limits the lock to the lookup, so it is released before AddRule runs the rule
    // editor. The result is only tested for null; the rule's value comes from the item's text.
    const auto* parameter = [&]() -> const TGlowTreeParameter* {
        TEmberPlusConsumer* link = fShared ? fSharedLink.get() : fOwnLink.get();
        if (!link)
            return nullptr;
        TEmberPlusTreeLock tree(*link);
        return dynamic_cast<const TGlowTreeParameter*>(tree->TryFindElementByIdentifierPath(path));
    }();
    if (parameter)
        fCommandsEditor->AddRule(path, iItem->text(1));
}

TEmberPlusConsumerRemoteConfigForm::~TEmberPlusConsumerRemoteConfigForm() = default;

KV_DEFINE_CLASS(TEmberPlusConsumerRemoteConfigForm, [](TClassInfoBuilder<TEmberPlusConsumerRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IEmberPlusConsumerRemote::InterfaceID()));
})

// ---- TLawoEmberPlusConsumerRemoteConfigForm ----

KV_DEFINE_CLASS(TLawoEmberPlusConsumerRemoteConfigForm, [](TClassInfoBuilder<TLawoEmberPlusConsumerRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ILawoEmberPlusConsumerRemote::InterfaceID()));
})

TLawoEmberPlusConsumerRemoteConfigForm::TLawoEmberPlusConsumerRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                               IInstanceData* iInstance)
    : TBaseEmberPlusConsumerRemoteConfigForm(iOwner, iContext, iInstance)
{
    fProductIDBox = new QComboBox(ParametersGroup());
    // Editable, so a stored ID outside these three is still shown by setCurrentText and others can
    // be typed.
    fProductIDBox->setEditable(true);
    fProductIDBox->addItems({QStringLiteral("Ruby"), QStringLiteral("SapphireCompact"), QStringLiteral("Crystal")});
    ParametersLayout()->addRow(Translated("Product ID:"), fProductIDBox);

    SetPlayersTabWanted(true);
    auto* playerPage = new QWidget(PlayersTab());
    auto* playerLayout = new QVBoxLayout(playerPage);
    auto* source = new QGroupBox(Translated("Assignment"), playerPage);
    auto* sourceForm = new QFormLayout(source);
    fSourceNameEdit = new QLineEdit(source);
    sourceForm->addRow(Translated("Source name:"), fSourceNameEdit);
    sourceForm->addRow(new QLabel(Translated("Leave empty to disable."), source));
    playerLayout->addWidget(source);
    auto* options = new QGroupBox(Translated("Options"), playerPage);
    fOptionsList = NewOptionsCheckList(TEnumSet<TLawoEmberPlusConsumerPlayerOptions>::GetCaptions(), options);
    (new QVBoxLayout(options))->addWidget(fOptionsList);
    playerLayout->addWidget(options);
    playerLayout->addStretch();
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(playerPage);
    // Both signals also fire while DoPlayerTabChange fills the controls; fShowing tells
    // StorePlayer to ignore those.
    connect(fSourceNameEdit, &QLineEdit::textChanged, this, [this] { StorePlayer(); });
    connect(fOptionsList, &QListWidget::itemChanged, this, [this] { StorePlayer(); });
}

TLawoEmberPlusConsumerRemoteConfigForm::~TLawoEmberPlusConsumerRemoteConfigForm() = default;

void TLawoEmberPlusConsumerRemoteConfigForm::DoLoad(IInterface* iObject)
{
    // Filled before the base load, so a player tab change during that load would already read the
    // new record.
    fData = QueryForced<ILawoEmberPlusConsumerRemote>(iObject)->GetConfigData();
    fProductIDBox->setCurrentText(fData.ProductID);
    TBaseEmberPlusConsumerRemoteConfigForm::DoLoad(iObject);
}

void TLawoEmberPlusConsumerRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseEmberPlusConsumerRemoteConfigForm::DoSave(iObject);
    fData.ProductID = fProductIDBox->currentText().trimmed();
    // Writes the whole record. The player entries are already in fData, because StorePlayer
    // updates them with each edit.
    QueryForced<ILawoEmberPlusConsumerRemote>(iObject)->SetConfigData(fData);
}

void TLawoEmberPlusConsumerRemoteConfigForm::DoPlayerTabChange()
{
    // At is called only for a selection the array holds; otherwise the controls keep what they
    // show.
    if (!TPlayerConfigArray<TLawoEmberPlusConsumerPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    const TLawoEmberPlusConsumerPlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    // Without the flag, setText would run StorePlayer while the list still shows the previous
    // player's options. Going from a player with mask 3 to one with mask 0 would store 3 in the
    // new player, and the next line would then show 3.
    fShowing = true;
    fSourceNameEdit->setText(player.SourceName);
    SetCheckedOptions(fOptionsList, player.Options.Mask());
    fShowing = false;
}

// Stores name and options together, whichever changed. The change stays in fData until DoSave, so
// closing without saving leaves the remote's settings alone.
void TLawoEmberPlusConsumerRemoteConfigForm::StorePlayer()
{
    if (fShowing || !TPlayerConfigArray<TLawoEmberPlusConsumerPlayerConfig>::Holds(SelectedPlaylist(), SelectedPlayer()))
        return;
    TLawoEmberPlusConsumerPlayerConfig& player = fData.PlayerConfig.At(SelectedPlaylist(), SelectedPlayer());
    player.SourceName = fSourceNameEdit->text();
    player.Options = TLawoEmberPlusConsumerPlayerOptions::FromMask(CheckedOptions(fOptionsList));
}
