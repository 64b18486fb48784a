/*
 * Builds the controls of the network configuration forms and declares for each class which object
 * interface it serves and which object field each linked control edits. Construction runs from
 * base to derived: a base constructor puts the Connection tab in front and fills its first group,
 * then a derived constructor adds its own groups and closes the tab with a stretch. The two base
 * constructors therefore leave their tab open. The log output form stands apart, since it builds
 * its own tab widget and buttons.
 */
#include "Remotes/Forms/NetworkRemoteConfigForms.h"

#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Network/ArtNetDMXRemote.h"
#include "Remotes/Network/NetworkLogInterface.h"
#include "Remotes/Network/NetworkRemoteIntf.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// All captions share one translation context, so iText has to be the source text exactly as the
// translations know it.
QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Digits only, at most five of them.
QLineEdit* NewPortEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    // The pattern limits the characters and not the value: an empty text matches, and so does
    // 99999. The edit owns the validator, which is deleted with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edit));
    edit->setMaxLength(5);
    return edit;
}

QLineEdit* NewPasswordEdit(QWidget* iParent)
{
    auto* edit = new QLineEdit(iParent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// A new tab "Connection" at the front of iTabs, with its column layout.
QVBoxLayout* AddConnectionTab(QTabWidget* iTabs, QWidget*& oTab)
{
    oTab = new QWidget(iTabs);
    auto* layout = new QVBoxLayout(oTab);
    // Inserting at 0 moves the tabs that already exist one place to the right. The page shown
    // before would stay current, so the new tab is selected explicitly.
    iTabs->insertTab(0, oTab, Translated("Connection"));
    iTabs->setCurrentIndex(0);
    return layout;
}

// The tab must already have a QVBoxLayout, as AddConnectionTab gives it, because the cast below is
// unchecked. Callers pass the untranslated caption, and ask for oGroup when they need the group as
// parent for their controls.
QFormLayout* AddGroup(QWidget* iTab, const char* iCaption, QGroupBox** oGroup = nullptr)
{
    auto* group = new QGroupBox(Translated(iCaption), iTab);
    auto* layout = new QFormLayout(group);
    static_cast<QVBoxLayout*>(iTab->layout())->addWidget(group);
    if (oGroup)
        *oGroup = group;
    return layout;
}

// The stretch takes up the spare height and keeps the groups together at the top. Call it after
// the last AddGroup, or later groups end up below the gap.
void EndTab(QWidget* iTab)
{
    static_cast<QVBoxLayout*>(iTab->layout())->addStretch();
}

// The "Settings" group of a TCP remote with its log-in password and command
// prefix; the caller may add rows.
QFormLayout* AddLoginSettings(QWidget* iTab, QLineEdit*& oPassword, QLineEdit*& oCommandPrefix, QGroupBox*& oGroup)
{
    // The group comes back through oGroup so that a caller adding rows can parent its controls to
    // it, as the TCP client form does with its check box.
    QFormLayout* settings = AddGroup(iTab, "Settings", &oGroup);
    oPassword = NewPasswordEdit(oGroup);
    settings->addRow(Translated("Password:"), oPassword);
    oCommandPrefix = new QLineEdit(oGroup);
    settings->addRow(Translated("Command prefix:"), oCommandPrefix);
    return settings;
}

// The field is named by text, so the compiler does not check it: when a field of the edited object
// is renamed, its link here has to be changed by hand.
LinkToAttribute Link(const char* iField)
{
    return LinkToAttribute(QString::fromLatin1(iField), QString(), 0);
}

} // namespace

// ---- TBaseNetworkClientRemoteConfigForm ----

KV_DEFINE_CLASS(TBaseNetworkClientRemoteConfigForm, [](TClassInfoBuilder<TBaseNetworkClientRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(INetworkClientRemote::InterfaceID()));
    // Pairs a control with a field of the edited object, so the text of fHostEdit belongs to
    // "Host". Derived forms list just the controls they add themselves.
    b.Field("fHostEdit", &TBaseNetworkClientRemoteConfigForm::fHostEdit, Link("Host"));
    b.Field("fPortEdit", &TBaseNetworkClientRemoteConfigForm::fPortEdit, Link("Port"));
})

TBaseNetworkClientRemoteConfigForm::TBaseNetworkClientRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    // Sets fConnectionTab through the reference parameter. Derived constructors reach the tab
    // through ConnectionTab(), which is valid once this constructor has run.
    AddConnectionTab(MainTabs(), fConnectionTab);
    // Layout, group and host label are kept as members because a derived form may add rows or
    // change the captions, as the Art-Net form does.
    fParametersLayout = AddGroup(fConnectionTab, "TCP/IP Parameters", &fParametersGroup);
    fHostLabel = new QLabel(Translated("Host name or IP:"), fParametersGroup);
    fHostEdit = new QLineEdit(fParametersGroup);
    fParametersLayout->addRow(fHostLabel, fHostEdit);
    fPortEdit = NewPortEdit(fParametersGroup);
    // The tab is not closed with EndTab here, since the derived constructors still append groups
    // to it.
    fParametersLayout->addRow(Translated("Port:"), fPortEdit);
}

TBaseNetworkClientRemoteConfigForm::~TBaseNetworkClientRemoteConfigForm() = default;

// ---- TBaseTCPRemoteConfigForm ----

KV_DEFINE_CLASS(TBaseTCPRemoteConfigForm, [](TClassInfoBuilder<TBaseTCPRemoteConfigForm>& b) {
    // This class differs from its base just in the interface it serves. It inherits the
    // constructor, so host and port are built there and the tab is still open for the TCP client
    // form.
    b.Attribute(SupportsObjectAttribute(ITCPRemote::InterfaceID()));
})

TBaseTCPRemoteConfigForm::~TBaseTCPRemoteConfigForm() = default;

// ---- TTCPClientRemoteConfigForm ----

KV_DEFINE_CLASS(TTCPClientRemoteConfigForm, [](TClassInfoBuilder<TTCPClientRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ITCPClientRemote::InterfaceID()));
    b.Field("fPasswordEdit", &TTCPClientRemoteConfigForm::fPasswordEdit, Link("Password"));
    b.Field("fCommandPrefixEdit", &TTCPClientRemoteConfigForm::fCommandPrefixEdit, Link("CommandPrefix"));
    b.Field("fDummyModeCheck", &TTCPClientRemoteConfigForm::fDummyModeCheck, Link("DummyMode"));
})

TTCPClientRemoteConfigForm::TTCPClientRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseTCPRemoteConfigForm(iOwner, iContext, iInstance)
{
    QGroupBox* group = nullptr;
    // Creates the password and prefix edits and stores them in the two members passed by
    // reference. The returned layout is kept to add one more row.
    QFormLayout* settings = AddLoginSettings(ConnectionTab(), fPasswordEdit, fCommandPrefixEdit, group);
    fDummyModeCheck = new QCheckBox(Translated("Dummy mode (discard all incoming data, for use in scripts)"), group);
    // A row with a single widget spans both columns, which suits a check box that carries its own
    // caption.
    settings->addRow(fDummyModeCheck);
    EndTab(ConnectionTab());
}

TTCPClientRemoteConfigForm::~TTCPClientRemoteConfigForm() = default;

// ---- TBaseTCPServerRemoteConfigForm ----

KV_DEFINE_CLASS(TBaseTCPServerRemoteConfigForm, [](TClassInfoBuilder<TBaseTCPServerRemoteConfigForm>& b) {
    // The server forms do not share the client base: they edit a local address to bind to in place
    // of a host, so they link their own port edit too.
    b.Attribute(SupportsObjectAttribute(IBaseTCPServerRemote::InterfaceID()));
    b.Field("fBindIPEdit", &TBaseTCPServerRemoteConfigForm::fBindIPEdit, Link("BindIP"));
    b.Field("fPortEdit", &TBaseTCPServerRemoteConfigForm::fPortEdit, Link("Port"));
})

TBaseTCPServerRemoteConfigForm::TBaseTCPServerRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    AddConnectionTab(MainTabs(), fConnectionTab);
    // A local is enough for this group, because the derived server form adds a second group and
    // does not touch this one.
    QGroupBox* group = nullptr;
    QFormLayout* parameters = AddGroup(fConnectionTab, "TCP/IP Parameters", &group);
    fBindIPEdit = new QLineEdit(group);
    parameters->addRow(Translated("Bind IP:"), fBindIPEdit);
    fPortEdit = NewPortEdit(group);
    parameters->addRow(Translated("Port:"), fPortEdit);
}

TBaseTCPServerRemoteConfigForm::~TBaseTCPServerRemoteConfigForm() = default;

// ---- TTCPServerRemoteConfigForm ----

KV_DEFINE_CLASS(TTCPServerRemoteConfigForm, [](TClassInfoBuilder<TTCPServerRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ITCPServerRemote::InterfaceID()));
    b.Field("fPasswordEdit", &TTCPServerRemoteConfigForm::fPasswordEdit, Link("Password"));
    b.Field("fCommandPrefixEdit", &TTCPServerRemoteConfigForm::fCommandPrefixEdit, Link("CommandPrefix"));
})

TTCPServerRemoteConfigForm::TTCPServerRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseTCPServerRemoteConfigForm(iOwner, iContext, iInstance)
{
    QGroupBox* group = nullptr;
    // The returned layout is dropped, as this form has no rows beyond the password and the command
    // prefix.
    AddLoginSettings(ConnectionTab(), fPasswordEdit, fCommandPrefixEdit, group);
    EndTab(ConnectionTab());
}

TTCPServerRemoteConfigForm::~TTCPServerRemoteConfigForm() = default;

// ---- TUDPServerRemoteConfigForm ----

KV_DEFINE_CLASS(TUDPServerRemoteConfigForm, [](TClassInfoBuilder<TUDPServerRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IUDPServerRemote::InterfaceID()));
    b.Field("fBindIPEdit", &TUDPServerRemoteConfigForm::fBindIPEdit, Link("BindIP"));
    b.Field("fPortEdit", &TUDPServerRemoteConfigForm::fPortEdit, Link("Port"));
})

TUDPServerRemoteConfigForm::TUDPServerRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    // The tab stays a local and no accessor offers it, so unlike the base forms this constructor
    // finishes the tab itself.
    QWidget* tab = nullptr;
    AddConnectionTab(MainTabs(), tab);
    QGroupBox* group = nullptr;
    QFormLayout* settings = AddGroup(tab, "UDP Settings", &group);
    fBindIPEdit = new QLineEdit(group);
    settings->addRow(Translated("Bind IP:"), fBindIPEdit);
    fPortEdit = NewPortEdit(group);
    settings->addRow(Translated("Port:"), fPortEdit);
    EndTab(tab);
}

TUDPServerRemoteConfigForm::~TUDPServerRemoteConfigForm() = default;

// ---- TArtNetDMXRemoteConfigForm ----

KV_DEFINE_CLASS(TArtNetDMXRemoteConfigForm, [](TClassInfoBuilder<TArtNetDMXRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IArtNetDMXRemote::InterfaceID()));
    // Host and port are linked by the base class, so just the two edits that this form adds appear
    // here.
    b.Field("fBindIPEdit", &TArtNetDMXRemoteConfigForm::fBindIPEdit, Link("BindIP"));
    b.Field("fRemoteIDEdit", &TArtNetDMXRemoteConfigForm::fRemoteIDEdit, Link("RemoteID"));
})

TArtNetDMXRemoteConfigForm::TArtNetDMXRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseNetworkClientRemoteConfigForm(iOwner, iContext, iInstance)
{
    // The base constructor has already built the group and the host row, so they are relabelled
    // here. The edit now captioned "Broadcast Address:" is still fHostEdit and stays linked to
    // "Host".
    ParametersGroup()->setTitle(Translated("Art-Net"));
    HostLabel()->setText(Translated("Broadcast Address:"));
    fBindIPEdit = new QLineEdit(ParametersGroup());
    // Appended to the base's layout, so the row follows the port: broadcast address, port, bind
    // IP.
    ParametersLayout()->addRow(Translated("Bind IP:"), fBindIPEdit);
    QGroupBox* group = nullptr;
    QFormLayout* id = AddGroup(ConnectionTab(), "Remote Control ID", &group);
    fRemoteIDEdit = new QLineEdit(group);
    // The edit has no label of its own because the title of the group names it.
    id->addRow(fRemoteIDEdit);
    EndTab(ConnectionTab());
}

TArtNetDMXRemoteConfigForm::~TArtNetDMXRemoteConfigForm() = default;

// ---- TBaseNetworkLogInterfaceConfigForm ----

KV_DEFINE_CLASS(TBaseNetworkLogInterfaceConfigForm, [](TClassInfoBuilder<TBaseNetworkLogInterfaceConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(INetworkLogInterface::InterfaceID()));
    b.Field("fHostEdit", &TBaseNetworkLogInterfaceConfigForm::fHostEdit, Link("Host"));
    b.Field("fPortEdit", &TBaseNetworkLogInterfaceConfigForm::fPortEdit, Link("Port"));
    b.Field("fTemplateMemo", &TBaseNetworkLogInterfaceConfigForm::fTemplateMemo, Link("Template"));
    b.Field("fUTF8EncodingCheck", &TBaseNetworkLogInterfaceConfigForm::fUTF8EncodingCheck, Link("UTF8Encoding"));
})

TBaseNetworkLogInterfaceConfigForm::TBaseNetworkLogInterfaceConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    // This form derives from TBaseConfigForm and not from the remote base, so it creates its own
    // tab widget and button box instead of adding a tab to MainTabs().
    auto* formLayout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    formLayout->addWidget(fTabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The button box merely emits signals. These two connections are what make OK and Cancel end
    // the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    formLayout->addWidget(buttons);

    auto* general = new QWidget(fTabs);
    auto* layout = new QVBoxLayout(general);
    auto* destination = new QGroupBox(Translated("Destination"), general);
    auto* destinationLayout = new QFormLayout(destination);
    fHostEdit = new QLineEdit(destination);
    destinationLayout->addRow(Translated("Host name or IP:"), fHostEdit);
    fPortEdit = NewPortEdit(destination);
    destinationLayout->addRow(Translated("Port:"), fPortEdit);
    layout->addWidget(destination);
    auto* templateGroup = new QGroupBox(Translated("Template"), general);
    auto* templateLayout = new QVBoxLayout(templateGroup);
    // The page gets no stretch at its end, unlike the Connection tabs, so the template memo can
    // grow with the form.
    fTemplateMemo = new QPlainTextEdit(templateGroup);
    templateLayout->addWidget(fTemplateMemo);
    fUTF8EncodingCheck = new QCheckBox(Translated("Use UTF-8 encoding"), templateGroup);
    templateLayout->addWidget(fUTF8EncodingCheck);
    layout->addWidget(templateGroup);
    fTabs->addTab(general, Translated("General"));
}

TBaseNetworkLogInterfaceConfigForm::~TBaseNetworkLogInterfaceConfigForm() = default;

