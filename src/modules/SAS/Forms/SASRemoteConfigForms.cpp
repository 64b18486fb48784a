/*
 * Edits a SAS remote's configuration and shows its live traffic. DoLoad takes a working copy into
 * fConfigData and fills the tabs from it; DoSave reads most widgets back and passes the whole copy
 * to the remote. The player fields differ, since one set of widgets serves whichever player is
 * selected and each edit goes into the copy at once. Messages reach the monitor through a
 * dispatcher queue that observes the loaded remote and forwards them to the form's thread. The
 * serial and TCP forms add their connection fields to the communication page.
 */
#include "modules/SAS/Forms/SASRemoteConfigForms.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "modules/SAS/SASEnumerationTables.h"
#include "modules/SAS/SASRemoteIntf.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The row order matters: ShowSet and CheckedSet take the row number as the element's ordinal, so
// the captions must come in the order of the enumeration.
QListWidget* CheckList(const QStringList& iCaptions, QWidget* iParent)
{
    auto* list = new QListWidget(iParent);
    for (const QString& caption : iCaptions) {
        auto* item = new QListWidgetItem(caption, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows its check box only once it has a check state, so the unchecked state is
        // set explicitly.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

// Row 0 shows the element with ordinal 0, row 1 the next, and so on. Changing a mark makes the
// list send itemChanged, just as a click does, so a caller that listens to it must tell the two
// apart.
template <class S>
void ShowSet(QListWidget* iList, S iValue)
{
    for (int row = 0; row < iList->count(); ++row)
        iList->item(row)->setCheckState(iValue.Contains(typename S::TElement(row)) ? Qt::Checked : Qt::Unchecked);
}

// The reverse of ShowSet. The set is built up from empty, so an element without a row is not in
// the result.
template <class S>
S CheckedSet(const QListWidget* iList)
{
    S result;
    for (int row = 0; row < iList->count(); ++row)
        if (iList->item(row)->checkState() == Qt::Checked)
            result.Include(typename S::TElement(row));
    return result;
}

// "Source name:" with its note, in a group "Assignment".
QLineEdit* AssignmentGroup(QWidget* iPage, QVBoxLayout* iLayout)
{
    auto* group = new QGroupBox(Translated("Assignment"), iPage);
    auto* form = new QFormLayout(group);
    auto* edit = new QLineEdit(group);
    form->addRow(Translated("Source name:"), edit);
    form->addRow(new QLabel(Translated("Leave empty to disable."), group));
    iLayout->addWidget(group);
    return edit;
}

QListWidget* OptionsGroup(QWidget* iPage, QVBoxLayout* iLayout, const QStringList& iCaptions)
{
    auto* group = new QGroupBox(Translated("Options"), iPage);
    auto* list = CheckList(iCaptions, group);
    (new QVBoxLayout(group))->addWidget(list);
    iLayout->addWidget(group);
    return list;
}

// The bytes 0x0A 0xFF become "0A FF", and an empty array becomes an empty text.
QString HexBytes(const QByteArray& iBytes)
{
    return QString::fromLatin1(iBytes.toHex(' ').toUpper());
}

// Pads with zeros on the left but never cuts: code 5 with two digits gives "05", while 0x123 with
// two digits stays "123".
QString HexCode(uint iCode, int iDigits)
{
    return QString::number(iCode, 16).toUpper().rightJustified(iDigits, QLatin1Char('0'));
}

} // namespace

// ---- TBaseSASRemoteConfigForm ----

KV_DEFINE_CLASS(TBaseSASRemoteConfigForm, [](TClassInfoBuilder<TBaseSASRemoteConfigForm>&) {})

TBaseSASRemoteConfigForm::TBaseSASRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    RegisterSASEnumerationTables();
    setWindowTitle(Translated("SAS Configuration"));
    SetPlayersTabWanted(true);

    // Only the page and its layout are made here; the derived constructors put their group in it.
    // They cast the layout to QVBoxLayout unchecked, so its type must stay the same.
    fCommunicationPage = new QWidget(MainTabs());
    new QVBoxLayout(fCommunicationPage);
    MainTabs()->insertTab(0, fCommunicationPage, Translated("Communication"));

    // The players' settings sit below the player tabs of the base.
    auto* playerPanel = new QWidget(PlayersTab());
    auto* playerLayout = new QVBoxLayout(playerPanel);
    fPlayerSourceEdit = AssignmentGroup(playerPanel, playerLayout);
    fPlayerOptionList = OptionsGroup(playerPanel, playerLayout, TEnumSet<TSASPlayerOptions>::GetCaptions());
    static_cast<QVBoxLayout*>(PlayersTab()->layout())->addWidget(playerPanel);
    // textEdited is sent for typing but not for setText, whereas itemChanged is also sent when
    // ShowSet sets the marks. The fShowingPlayer flag exists to filter out the latter.
    connect(fPlayerSourceEdit, &QLineEdit::textEdited, this, [this] { PlayerEdited(); });
    connect(fPlayerOptionList, &QListWidget::itemChanged, this, [this] { PlayerEdited(); });

    auto* cartwall = new QWidget(MainTabs());
    auto* cartwallLayout = new QVBoxLayout(cartwall);
    fCartwallSourceEdit = AssignmentGroup(cartwall, cartwallLayout);
    fCartwallOptionList = OptionsGroup(cartwall, cartwallLayout, TEnumSet<TSASCartwallOptions>::GetCaptions());
    MainTabs()->addTab(cartwall, Translated("Cartwall"));

    auto* vt = new QWidget(MainTabs());
    auto* vtForm = new QFormLayout(vt);
    // The captions must follow the order of the enumeration, because VTSourceEdit finds an edit
    // again by the source's ordinal minus 1.
    const char* const vtCaptions[] = {"Source for Player A:", "Source for Player B:", "Source for Microphone:"};
    for (int source = 0; source < 3; ++source)
        vtForm->addRow(Translated(vtCaptions[source]), fVTSourceEdits[source] = new QLineEdit(vt));
    MainTabs()->addTab(vt, Translated("Voice Tracking"));

    auto* other = new QWidget(MainTabs());
    auto* otherLayout = new QVBoxLayout(other);
    auto* otherNote = new QLabel(Translated("Enter the names of other mixer sources (not bound to a player) that you "
                                            "want to use in actions or scripting. Enter one mixer source name per line."),
                                 other);
    otherNote->setWordWrap(true);
    otherLayout->addWidget(otherNote);
    otherLayout->addWidget(fOtherSourcesMemo = new QPlainTextEdit(other));
    MainTabs()->addTab(other, Translated("Other Sources"));

    auto* gpi = new QWidget(MainTabs());
    fGPIGrid = new QTableWidget(SAS_MAX_GPI, 3, gpi);
    fGPIGrid->setHorizontalHeaderLabels({Translated("GPI#"), Translated("On"), Translated("Off")});
    fGPIGrid->verticalHeader()->hide();
    fGPIGrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    fGPIGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Without a command list the boxes offer no choices, but a command can still be typed in.
    const QStringList commands = CommandList() ? CommandList()->ToStringArray() : QStringList();
    for (int row = 0; row < SAS_MAX_GPI; ++row) {
        auto* number = new QTableWidgetItem(QString::number(row + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        fGPIGrid->setItem(row, 0, number);
        // Column 1 holds the On command and column 2 the Off command; GPICommandBox relies on
        // this.
        for (const int column : {1, 2}) {
            auto* command = new QComboBox(fGPIGrid);
            command->setEditable(true);
            command->setMaxVisibleItems(16);
            command->addItems(commands);
            // Adding items to an empty box selects the first one. Clearing the text keeps a GPI
            // without a command from showing that entry.
            command->setCurrentText(QString());
            fGPIGrid->setCellWidget(row, column, command);
        }
    }
    (new QVBoxLayout(gpi))->addWidget(fGPIGrid);
    MainTabs()->addTab(gpi, Translated("GPI"));

    auto* monitor = new QWidget(MainTabs());
    fMonitor = new QPlainTextEdit(monitor);
    fMonitor->setReadOnly(true);
    (new QVBoxLayout(monitor))->addWidget(fMonitor);
    MainTabs()->addTab(monitor, Translated("Monitor"));
    // Inserting a tab in front of the current one leaves the old tab selected, so the first tab is
    // chosen explicitly.
    MainTabs()->setCurrentIndex(0);

    // Created last, when the monitor that the messages are written to exists. The handler touches
    // no widget: it copies the message and posts it to the form's thread. Because the form is the
    // receiver, Qt drops calls still pending when the form is destroyed. iInstance must not be
    // null here.
    fQueue = iInstance->GetMessageDispatcher()->CreateQueue(
        [this](const TMessageRec& iMessage) {
            if (iMessage.MessageType == MSG_SAS_COMMAND || iMessage.MessageType == MSG_SAS_SEND)
                QMetaObject::invokeMethod(this, [this, iMessage] { MessageReceived(iMessage); }, Qt::QueuedConnection);
        },
        false);
}

TBaseSASRemoteConfigForm::~TBaseSASRemoteConfigForm()
{
    // The remote has to let go of the queue before the queue is deleted, or it would keep an
    // observer that no longer exists.
    Observe(nullptr);
    Instance()->GetMessageDispatcher()->DeleteQueue(fQueue);
}

// Accepts the cartwall source as well, which has its own edit outside the array. The voice
// tracking sources map to slots 0 to 2.
QLineEdit* TBaseSASRemoteConfigForm::VTSourceEdit(TSASConfigurableSource iSource) const
{
    return iSource == csCartwall ? fCartwallSourceEdit : fVTSourceEdits[int(iSource) - 1];
}

// GPI numbers start at 1 and grid rows at 0, so the Off command of GPI 5 is in row 4, column 2.
QComboBox* TBaseSASRemoteConfigForm::GPICommandBox(int iNumber, bool iOn) const
{
    return qobject_cast<QComboBox*>(fGPIGrid->cellWidget(iNumber - 1, iOn ? 1 : 2));
}

// Moves the queue from the former remote to the new one; null only detaches. Removing first means
// that loading the same remote again does not register the queue twice.
void TBaseSASRemoteConfigForm::Observe(ISASRemote* iRemote)
{
    if (fObserved)
        fObserved->RemoveObserver(fQueue);
    fObserved = TRef<ISASRemote>(iRemote);
    if (fObserved)
        fObserved->AddObserver(fQueue);
}

void TBaseSASRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    const TRef<ISASRemote> remote = QueryForced<ISASRemote>(iObject);
    // From here on the form works on its own copy, and the remote sees no change until DoSave.
    fConfigData = remote->GetConfigData();
    ShowSet(fCartwallOptionList, fConfigData.CartwallOptions);
    fCartwallSourceEdit->setText(fConfigData.Source(csCartwall));
    for (const TSASConfigurableSource source : {csVTPlayerA, csVTPlayerB, csVTMic})
        VTSourceEdit(source)->setText(fConfigData.Source(source));
    fOtherSourcesMemo->setPlainText(fConfigData.OtherSources.join(QLatin1Char('\n')));
    for (int number = 1; number <= SAS_MAX_GPI; ++number)
        for (const bool on : {true, false})
            GPICommandBox(number, on)->setCurrentText(fConfigData.GPICommand(number, on));
    // The player fields depend on the selected tab, and loading need not change the selection, so
    // they are refreshed here from the new copy.
    DoPlayerTabChange();
    Observe(remote.Get());
}

// The player settings are not gathered here because PlayerEdited has already written them into
// fConfigData.
void TBaseSASRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    fConfigData.CartwallOptions = CheckedSet<TSASCartwallOptions>(fCartwallOptionList);
    fConfigData.Sources[csCartwall] = fCartwallSourceEdit->text();
    for (const TSASConfigurableSource source : {csVTPlayerA, csVTPlayerB, csVTMic})
        fConfigData.Sources[std::size_t(source)] = VTSourceEdit(source)->text();
    // One name per line. Trimming comes before the removal of empty entries so that lines of
    // blanks go too: "A", "  ", " B" becomes "A", "B". Order and duplicates are kept.
    QStringList others = fOtherSourcesMemo->toPlainText().split(QLatin1Char('\n'));
    for (QString& name : others)
        name = name.trimmed();
    others.removeAll(QString());
    fConfigData.OtherSources = others;
    // The array is indexed by the GPI number itself, with On at 1 and Off at 0. This differs from
    // the grid, where the row is one less and Off is column 2.
    for (int number = 1; number <= SAS_MAX_GPI; ++number)
        for (const bool on : {true, false})
            fConfigData.GPICommands[std::size_t(number)][on ? 1 : 0] = GPICommandBox(number, on)->currentText();
    QueryForced<ISASRemote>(iObject)->SetConfigData(fConfigData);
}

void TBaseSASRemoteConfigForm::DoPlayerTabChange()
{
    const int playlist = SelectedPlaylist();
    const int player = SelectedPlayer();
    // Where the configuration holds no entry for the selection, the fields stay as they are, and
    // PlayerEdited ignores edits by the same test.
    if (!TPlayerConfigArray<TSASPlayerConfig>::Holds(playlist, player))
        return;
    // While this is set, PlayerEdited returns at once. Otherwise the first mark changed by ShowSet
    // would write the half-updated list back over the player's options, which are still being read
    // through the reference.
    fShowingPlayer = true;
    const TSASPlayerConfig& config = fConfigData.PlayerConfig.At(playlist, player);
    fPlayerSourceEdit->setText(config.SourceName);
    ShowSet(fPlayerOptionList, config.Options);
    fShowingPlayer = false;
}

// Stores both fields on each edit, so choosing another player tab loses nothing.
void TBaseSASRemoteConfigForm::PlayerEdited()
{
    const int playlist = SelectedPlaylist();
    const int player = SelectedPlayer();
    if (fShowingPlayer || !TPlayerConfigArray<TSASPlayerConfig>::Holds(playlist, player))
        return;
    TSASPlayerConfig& config = fConfigData.PlayerConfig.At(playlist, player);
    config.SourceName = fPlayerSourceEdit->text();
    config.Options = CheckedSet<TSASPlayerOptions>(fPlayerOptionList);
}

void TBaseSASRemoteConfigForm::MessageReceived(const TMessageRec& iMessage)
{
    // The call was queued, so the observed remote may have changed in the meantime; messages from
    // any other sender are dropped.
    if (!fObserved || iMessage.Sender != fObserved->GetObjectID())
        return;
    // value() gives an invalid variant for a missing entry, which turns into code 0 or no data
    // bytes. Code 0x1A with the bytes 01 02 shows as "Receive: 1A 01 02", or as "Send: 001A 01 02"
    // when sent.
    const uint code = iMessage.Data.value(0).toUInt();
    const QString data = HexBytes(iMessage.Data.value(1).toByteArray());
    if (iMessage.MessageType == MSG_SAS_COMMAND)
        AddMonitorLine(QStringLiteral("Receive: %1 %2").arg(HexCode(code, 2), data));
    else
        AddMonitorLine(QStringLiteral("Send: %1 %2").arg(HexCode(code, 4), data));
}

void TBaseSASRemoteConfigForm::AddMonitorLine(const QString& iText)
{
    // fMonitorLines is the actual log and the widget only a view of it. The oldest lines go once
    // there are more than cMonitorLines, the text is then replaced as a whole, and the view is
    // scrolled back down to the newest line.
    fMonitorLines.append(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                         QStringLiteral(": ") + iText);
    while (fMonitorLines.size() > cMonitorLines)
        fMonitorLines.removeFirst();
    fMonitor->setPlainText(fMonitorLines.join(QLatin1Char('\n')));
    fMonitor->verticalScrollBar()->setValue(fMonitor->verticalScrollBar()->maximum());
}

// ---- TSerialSASRemoteConfigForm ----

KV_DEFINE_CLASS(TSerialSASRemoteConfigForm, [](TClassInfoBuilder<TSerialSASRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISerialSASRemote::InterfaceID()));
})

TSerialSASRemoteConfigForm::TSerialSASRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseSASRemoteConfigForm(iOwner, iContext, iInstance)
{
    auto* group = new QGroupBox(Translated("Serial Port Setup"), CommunicationPage());
    auto* form = new QFormLayout(group);
    fPortCombo = new QComboBox(group);
    form->addRow(Translated("COM Port:"), fPortCombo);
    auto* layout = static_cast<QVBoxLayout*>(CommunicationPage()->layout());
    layout->addWidget(group);
    // The stretch below the group keeps it at the top of the page.
    layout->addStretch();
}

TSerialSASRemoteConfigForm::~TSerialSASRemoteConfigForm() = default;

void TSerialSASRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseSASRemoteConfigForm::DoLoad(iObject);
    // Removes the entries of an earlier load, which would otherwise be listed twice.
    fPortCombo->clear();
    if (ISerialPortManager* manager = Instance()->GetSerialPortManager())
        fPortCombo->addItems(manager->GetPortList()->ToStringArray());
    // A port that is gone shows the first one present.
    const int index = fPortCombo->findText(QueryForced<ISerialSASRemote>(iObject)->GetPort());
    // Index -1, meaning no selection, remains only when there are no ports at all.
    fPortCombo->setCurrentIndex(index >= 0 ? index : (fPortCombo->count() > 0 ? 0 : -1));
}

void TSerialSASRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseSASRemoteConfigForm::DoSave(iObject);
    QueryForced<ISerialSASRemote>(iObject)->SetPort(fPortCombo->currentText());
}

// ---- TIPSASRemoteConfigForm ----

KV_DEFINE_CLASS(TIPSASRemoteConfigForm, [](TClassInfoBuilder<TIPSASRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IIPSASRemote::InterfaceID()));
})

TIPSASRemoteConfigForm::TIPSASRemoteConfigForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseSASRemoteConfigForm(iOwner, iContext, iInstance)
{
    auto* group = new QGroupBox(Translated("TCP/IP Parameters"), CommunicationPage());
    auto* form = new QFormLayout(group);
    form->addRow(Translated("Host name or IP:"), fHostEdit = new QLineEdit(group));
    form->addRow(Translated("Port:"), fPortEdit = new QLineEdit(group));
    auto* layout = static_cast<QVBoxLayout*>(CommunicationPage()->layout());
    layout->addWidget(group);
    layout->addStretch();
}

TIPSASRemoteConfigForm::~TIPSASRemoteConfigForm() = default;

void TIPSASRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseSASRemoteConfigForm::DoLoad(iObject);
    const TRef<IIPSASRemote> remote = QueryForced<IIPSASRemote>(iObject);
    fHostEdit->setText(remote->GetHost());
    fPortEdit->setText(QString::number(remote->GetPort()));
}

void TIPSASRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseSASRemoteConfigForm::DoSave(iObject);
    const TRef<IIPSASRemote> remote = QueryForced<IIPSASRemote>(iObject);
    remote->SetHost(fHostEdit->text().trimmed());
    // Text that is not a number, or a number outside 1 to 65535, stores the default port: "abc",
    // "0" and "70000" all do, while " 5000 " is trimmed and stored as 5000.
    bool isNumber = false;
    const int port = fPortEdit->text().trimmed().toInt(&isNumber);
    remote->SetPort(isNumber && port > 0 && port <= 65535 ? port : cDefaultSASTCPPort);
}
