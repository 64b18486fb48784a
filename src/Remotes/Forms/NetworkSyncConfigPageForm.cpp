/*
 * Edits the settings of the network sync module found in the instance's module list. Data leaves
 * the page in two steps: ApplyConfig copies the controls into the module, and SaveConfig writes
 * the module's values, not the controls', to the configuration. An edit is therefore stored only
 * if ApplyConfig ran before SaveConfig. Without a module the page still shows its controls, but
 * loading, applying and saving do nothing.
 */
#include "Remotes/Forms/NetworkSyncConfigPageForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/UpdateScope.h"
#include "Remotes/Network/NetworkSyncModule.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// SaveConfig writes all settings under this category, divided into the sections UDP, OnAirSync and
// Commands.
const QString cCategory = QStringLiteral("NetworkSync");

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

QWidget* AddTab(QTabWidget* iTabs, const char* iCaption)
{
    auto* tab = new QWidget(iTabs);
    // The layout attaches itself to the tab, so the pointer is not kept. AddGroup and EndTab fetch
    // it again with layout() and rely on it being a QVBoxLayout.
    new QVBoxLayout(tab);
    iTabs->addTab(tab, Translated(iCaption));
    return tab;
}

// The caller picks the layout inside the group: QFormLayout for captioned rows, QVBoxLayout for a
// single control that fills the width.
template <class TLayout>
TLayout* AddGroup(QWidget* iTab, const char* iCaption, QGroupBox*& oGroup)
{
    oGroup = new QGroupBox(Translated(iCaption), iTab);
    auto* layout = new TLayout(oGroup);
    static_cast<QVBoxLayout*>(iTab->layout())->addWidget(oGroup);
    return layout;
}

void EndTab(QWidget* iTab)
{
    static_cast<QVBoxLayout*>(iTab->layout())->addStretch();
}

// The memo's non-empty lines.
QStringList LinesOf(const QPlainTextEdit& iMemo)
{
    QStringList result;
    // Only lines without any character are dropped: "A", an empty line and "B" give two entries,
    // while a line of spaces is kept as it is.
    for (const QString& line : iMemo.toPlainText().split(QLatin1Char('\n')))
        if (!line.isEmpty())
            result.append(line);
    return result;
}

} // namespace

KV_DEFINE_CLASS(TNetworkSyncConfigPageForm, [](TClassInfoBuilder<TNetworkSyncConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("Advanced\\Network Sync")));
})

TNetworkSyncConfigPageForm::TNetworkSyncConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    if (IModuleList* modules = iInstance ? iInstance->GetModules() : nullptr)
        fModule = modules->Find<INetworkSyncModule>(false);
    // The controls must exist before LoadFromModule, which writes to them without testing the
    // pointers.
    BuildControls();
    LoadFromModule();
}

TNetworkSyncConfigPageForm::~TNetworkSyncConfigPageForm() = default;

void TNetworkSyncConfigPageForm::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    layout->addWidget(fTabs);
    // Each AddGroup call overwrites this pointer, so the controls of a group have to be created
    // before the next group is added.
    QGroupBox* group = nullptr;

    QWidget* transports = AddTab(fTabs, "Transports");
    auto* udp = AddGroup<QFormLayout>(transports, "UDP Broadcast", group);
    fUDPEnabledCheck = new QCheckBox(Translated("Enable"), group);
    udp->addRow(fUDPEnabledCheck);
    fUDPPortEdit = new QLineEdit(group);
    fUDPPortEdit->setMaxLength(5);
    fUDPPortEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), fUDPPortEdit));
    udp->addRow(Translated("Port:"), fUDPPortEdit);
    fUDPBindIPEdit = new QLineEdit(group);
    udp->addRow(Translated("Bind IP:"), fUDPBindIPEdit);
    EndTab(transports);

    QWidget* onAir = AddTab(fTabs, "ON AIR Sync");
    fOnAirSyncEnabledCheck = new QCheckBox(Translated("Enable ON AIR synchronization"), onAir);
    static_cast<QVBoxLayout*>(onAir->layout())->addWidget(fOnAirSyncEnabledCheck);
    auto* identification = AddGroup<QFormLayout>(onAir, "Identification", group);
    fOnAirSyncClientIDEdit = new QLineEdit(group);
    // The computer name shows while the edit is empty but is not part of its text, so an untouched
    // field is applied as an empty client ID.
    fOnAirSyncClientIDEdit->setPlaceholderText(GetLocalComputerName());
    identification->addRow(Translated("Client ID:"), fOnAirSyncClientIDEdit);
    fOnAirSyncGroupIDEdit = new QSpinBox(group);
    // The spin box clamps what it is given: a module value of 150 would be shown as 100, and the
    // next ApplyConfig would write 100 back.
    fOnAirSyncGroupIDEdit->setRange(0, 100);
    // Changed with the arrows only.
    if (auto* text = fOnAirSyncGroupIDEdit->findChild<QLineEdit*>())
        text->setReadOnly(true);
    identification->addRow(Translated("Group ID:"), fOnAirSyncGroupIDEdit);
    fOnAirSyncDefaultClientIDEdit = new QLineEdit(group);
    identification->addRow(Translated("Default Client:"), fOnAirSyncDefaultClientIDEdit);
    EndTab(onAir);

    QWidget* commands = AddTab(fTabs, "Commands");
    auto* outgoing = AddGroup<QVBoxLayout>(commands, "Prefix for commands to be forwarded to network", group);
    fCommandPrefixOutgoingEdit = new QLineEdit(group);
    outgoing->addWidget(fCommandPrefixOutgoingEdit);
    auto* incoming = AddGroup<QVBoxLayout>(commands, "Prefixes for commands received from network", group);
    fCommandPrefixIncomingMemo = new QPlainTextEdit(group);
    // No stretch follows on this tab, so the memo can use the remaining height.
    incoming->addWidget(fCommandPrefixIncomingMemo);
}

void TNetworkSyncConfigPageForm::LoadFromModule()
{
    if (!fModule)
        return;
    fUDPEnabledCheck->setChecked(fModule->GetUDPEnabled());
    fUDPPortEdit->setText(QString::number(fModule->GetUDPPort()));
    fUDPBindIPEdit->setText(fModule->GetUDPBindIP());
    fOnAirSyncEnabledCheck->setChecked(fModule->GetOnAirSyncEnabled());
    fOnAirSyncClientIDEdit->setText(fModule->GetOnAirSyncClientID());
    fOnAirSyncGroupIDEdit->setValue(fModule->GetOnAirSyncGroupID());
    fOnAirSyncDefaultClientIDEdit->setText(fModule->GetOnAirSyncDefaultClientID());
    fCommandPrefixOutgoingEdit->setText(fModule->GetCommandPrefixOutgoing());
    // One prefix per line; ApplyConfig splits the text again with LinesOf.
    fCommandPrefixIncomingMemo->setPlainText(fModule->GetCommandPrefixIncoming().join(QLatin1Char('\n')));
}

void TNetworkSyncConfigPageForm::ApplyConfig()
{
    if (!fModule)
        return;
    {
        // The listener restarts once, when this update ends.
        const TUpdateScope<IUpdateObject> update(*QueryForced<IUpdateObject>(fModule));
        fModule->SetUDPEnabled(fUDPEnabledCheck->isChecked());
        bool isNumber = false;
        const int port = fUDPPortEdit->text().toInt(&isNumber);
        // An empty edit is not a number, so the module keeps its previous port while the other
        // values are still applied. The text "8080" sets 8080.
        if (isNumber)
            fModule->SetUDPPort(port);
        fModule->SetUDPBindIP(fUDPBindIPEdit->text());
    }
    // The update scope has ended with the block above, so the values from here on are set outside
    // it.
    fModule->SetOnAirSyncEnabled(fOnAirSyncEnabledCheck->isChecked());
    fModule->SetOnAirSyncClientID(fOnAirSyncClientIDEdit->text());
    fModule->SetOnAirSyncGroupID(fOnAirSyncGroupIDEdit->value());
    fModule->SetOnAirSyncDefaultClientID(fOnAirSyncDefaultClientIDEdit->text());
    fModule->SetCommandPrefixOutgoing(fCommandPrefixOutgoingEdit->text());
    fModule->SetCommandPrefixIncoming(LinesOf(*fCommandPrefixIncomingMemo));
}

void TNetworkSyncConfigPageForm::SaveConfig()
{
    // Both the module as source and the configuration as target are needed; if either is absent,
    // nothing is written.
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!fModule || !config)
        return;
    config->WriteOnOff(cCategory, QStringLiteral("UDP"), QStringLiteral("Enabled"), fModule->GetUDPEnabled());
    config->WriteInteger(cCategory, QStringLiteral("UDP"), QStringLiteral("Port"), fModule->GetUDPPort());
    config->WriteString(cCategory, QStringLiteral("UDP"), QStringLiteral("BindIP"), fModule->GetUDPBindIP());
    config->WriteOnOff(cCategory, QStringLiteral("OnAirSync"), QStringLiteral("Enabled"),
                       fModule->GetOnAirSyncEnabled());
    config->WriteString(cCategory, QStringLiteral("OnAirSync"), QStringLiteral("ClientID"),
                        fModule->GetOnAirSyncClientID());
    config->WriteInteger(cCategory, QStringLiteral("OnAirSync"), QStringLiteral("GroupID"),
                         fModule->GetOnAirSyncGroupID());
    config->WriteString(cCategory, QStringLiteral("OnAirSync"), QStringLiteral("DefaultClientID"),
                        fModule->GetOnAirSyncDefaultClientID());
    // Incoming prefixes are stored under numbered names, so the old section is erased first.
    // Otherwise, going from three prefixes to one would leave IncomingPrefix1 and IncomingPrefix2
    // behind. The outgoing prefix shares the section and has to be written after the erase.
    config->EraseSection(cCategory, QStringLiteral("Commands"));
    config->WriteString(cCategory, QStringLiteral("Commands"), QStringLiteral("OutgoingPrefix"),
                        fModule->GetCommandPrefixOutgoing());
    int number = 0;
    // The number advances only when an entry is written, which keeps the names free of gaps: "A",
    // "" and "B" become IncomingPrefix0 = A and IncomingPrefix1 = B.
    for (const QString& prefix : fModule->GetCommandPrefixIncoming())
        if (!prefix.isEmpty())
            config->WriteString(cCategory, QStringLiteral("Commands"), QStringLiteral("IncomingPrefix%1").arg(number++),
                                prefix);
}
