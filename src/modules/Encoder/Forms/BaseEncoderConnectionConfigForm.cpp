/*
 * Implements the shared base dialog for encoder connections and the family of streaming server
 * dialogs derived from it. Each constructor first lets its base build the common pages, then
 * inserts pages or appends rows to the base's groups, so layout types and item positions are a
 * contract between the classes. Loading and saving follow the same chain: a class calls its base
 * and then moves only the values it added. Simple fields are linked to properties by name in the
 * registrations. Lists, sets and combo boxes whose index is not the stored value are converted in
 * DoLoad and DoSave.
 */
#include "modules/Encoder/Forms/BaseEncoderConnectionConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderModuleIntf.h"
#include "modules/Encoder/InternalServerEncoderConnection.h"
#include "modules/Encoder/ShoutcastEncoderConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// All classes here share one translation context, so a base class's label is looked up the same
// way whichever dialog shows it.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// The validator limits what can be typed to digits up to 999999, but the field may be left empty.
// Code that reads the text therefore needs its own answer for a failed conversion, as in
// SamplerateFromText.
QLineEdit* NewNumberEdit(QWidget* iParent, const QString& iText = QString())
{
    auto* edit = new QLineEdit(iText, iParent);
    edit->setValidator(new QIntValidator(0, 999999, edit));
    return edit;
}

// The range is set before the value because setValue cuts to the current range. A new QSpinBox
// spans 0 to 99, so a larger initial value set first would be reduced to 99.
QSpinBox* NewUpDown(QWidget* iParent, int iMin, int iMax, int iStep, int iInitial)
{
    auto* box = new QSpinBox(iParent);
    box->setRange(iMin, iMax);
    box->setSingleStep(iStep);
    box->setValue(iInitial);
    return box;
}

// Kept as text because the entries fill the combo box directly. DoLoad finds the stored bitrate by
// its decimal text and DoSave parses the chosen text back, so each entry must be a plain number.
// The first entry also serves as the fallback on load.
const QStringList cBitrates{QStringLiteral("24"),  QStringLiteral("32"),  QStringLiteral("40"),  QStringLiteral("48"),
                            QStringLiteral("56"),  QStringLiteral("64"),  QStringLiteral("80"),  QStringLiteral("96"),
                            QStringLiteral("112"), QStringLiteral("128"), QStringLiteral("160"), QStringLiteral("192"),
                            QStringLiteral("224"), QStringLiteral("256"), QStringLiteral("320")};

} // namespace

// ---- TBaseEncoderConnectionConfigForm ----

KV_DEFINE_CLASS(TBaseEncoderConnectionConfigForm, [](TClassInfoBuilder<TBaseEncoderConnectionConfigForm>& b) {
    // The most general interface of the family. Derived forms register a narrower one of their
    // own.
    b.Attribute(SupportsObjectAttribute(IEncoderConnection::InterfaceID()));
})

TBaseEncoderConnectionConfigForm::TBaseEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                   IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Tr("Configure Encoder Connection"));
    // The encoder is optional here: without a module list, an encoder module or a matching
    // interface, fEncoder stays empty. The dialog still works then, with no regions offered.
    if (IModuleList* modules = iInstance->GetModules())
        if (const TRef<IEncoderModule> module = modules->Find<IEncoderModule>(false))
            fEncoder = Query<IBassStreamingEncoder>(module->GetEncoder().Get());
    QWidget* main = CreateStandardPanels();
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    // Created before any page, since the pages built here and in the derived constructors all
    // become its tabs.
    fPages = new QTabWidget(main);
    mainLayout->addWidget(fPages);

    tsRegions = new QWidget(fPages);
    auto* regions = new QVBoxLayout(tsRegions);
    regions->addWidget(new QLabel(Tr("Include the broadcast signal for the following regions:"), tsRegions));
    clbRegions = new QListWidget(tsRegions);
    // The row number is the bit number in the connection's region set. "Common" takes bit 0, so
    // the region at position n of the configuration is row and bit n + 1. Inserting or sorting
    // rows would change the meaning of stored sets.
    QStringList names{Tr("Common")};
    const int encoderRegions = fEncoder ? fEncoder->GetRegionCount() : 0;
    // Only regions that are both active and known to the encoder are listed. With 3 active regions
    // and an encoder that has 2, the rows are "Common" and two regions, bits 0 to 2. No encoder
    // gives 0.
    const int count = qMin(iInstance->GetActiveRegionCount(), encoderRegions);
    const TRegionConfigArray configured = iInstance->GetRegionConfig();
    // The configuration may hold fewer entries than the count, so its size is checked as well. A
    // region without a name appears under its code.
    for (int region = 0; region < count && region < int(configured.size()); ++region)
        names.append(configured[size_t(region)].Name.isEmpty() ? configured[size_t(region)].Code
                                                               : configured[size_t(region)].Name);
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, clbRegions);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so each one gets a state here
        // even though DoLoad sets it again.
        item->setCheckState(Qt::Unchecked);
    }
    AttachCheckListBoxPopupMenu(clbRegions);
    regions->addWidget(clbRegions, 1);
    fPages->addTab(tsRegions, Tr("Regions"));

    auto* processing = new QWidget(fPages);
    auto* processingLayout = new QVBoxLayout(processing);
    // This page manages its own contents. The form only hands it the connection's plug-in list in
    // DoLoad.
    fDSPPage = new TBassDSPPluginsConfigPageForm(processing, iInstance);
    processingLayout->addWidget(fDSPPage);
    fPages->addTab(processing, Tr("Sound Processing"));

    auto* advanced = new QWidget(fPages);
    auto* advancedLayout = new QVBoxLayout(advanced);
    auto* caption = new QGroupBox(Tr("Custom Caption"), advanced);
    auto* captionLayout = new QVBoxLayout(caption);
    edCustomCaption = new QLineEdit(caption);
    captionLayout->addWidget(edCustomCaption);
    advancedLayout->addWidget(caption);
    auto* settings = new QGroupBox(Tr("Settings"), advanced);
    auto* settingsLayout = new QFormLayout(settings);
    edSamplerate = NewNumberEdit(settings);
    settingsLayout->addRow(Tr("Sample rate:"), edSamplerate);
    cbBus = new QComboBox(settings);
    // Filled in enum order, so the combo index can be cast to TEncoderBus and back in DoLoad and
    // DoSave.
    for (int bus = 0; bus < TEnum<TEncoderBus>::Table().Count(); ++bus)
        cbBus->addItem(TEnum<TEncoderBus>::ToCaption(static_cast<TEncoderBus>(bus)));
    settingsLayout->addRow(Tr("Audio bus:"), cbBus);
    advancedLayout->addWidget(settings);
    advancedLayout->addStretch();
    // The last of the three common pages. Derived forms insert theirs at the front, so these keep
    // their order but not their index.
    fPages->addTab(advanced, Tr("Advanced"));
}

TBaseEncoderConnectionConfigForm::~TBaseEncoderConnectionConfigForm() = default;

// Converts the field to a rate, with 0 for anything that is no integer: "44100" gives 44100, while
// an empty text gives 0. DoLoad shows 0 as an empty field, so an unset rate survives loading and
// saving unchanged.
qint32 TBaseEncoderConnectionConfigForm::SamplerateFromText(const QString& iText)
{
    bool ok = false;
    const qint32 rate = iText.trimmed().toInt(&ok);
    return ok ? rate : 0;
}

void TBaseEncoderConnectionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IEncoderConnection> connection = QueryForced<IEncoderConnection>(iObject);
    edCustomCaption->setText(connection->GetCustomCaption());
    const TSetOfByte regions = connection->GetRegions();
    // Tests the bit with the row's own number, following the order in which the constructor added
    // the rows.
    for (int index = 0; index < clbRegions->count(); ++index)
        clbRegions->item(index)->setCheckState(regions.test(size_t(index)) ? Qt::Checked : Qt::Unchecked);
    // The page receives the connection's own list object, and DoSave has no step of its own for
    // the plug-ins.
    fDSPPage->SetList(connection->GetDSPPlugins().Get());
    // The tab is looked up by its widget because derived forms insert pages before it: it is tab 0
    // in this class alone and tab 2 behind a "Server" and a "Metadata" page. It is hidden when
    // there is no encoder or the encoder has no regions.
    fPages->setTabVisible(fPages->indexOf(tsRegions), fEncoder && fEncoder->GetRegionCount() > 0);
    const qint32 rate = connection->GetSamplerate();
    // A rate of 0 appears as an empty field, which SamplerateFromText reads as 0 again.
    edSamplerate->setText(rate == 0 ? QString() : QString::number(rate));
    cbBus->setCurrentIndex(int(connection->GetBus()));
}

void TBaseEncoderConnectionConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IEncoderConnection> connection = QueryForced<IEncoderConnection>(iObject);
    connection->SetCustomCaption(edCustomCaption->text());
    // Starts empty and is built from the checked rows alone, so clearing a check mark is enough to
    // remove a region.
    TSetOfByte regions;
    for (int index = 0; index < clbRegions->count(); ++index)
        if (clbRegions->item(index)->checkState() == Qt::Checked)
            regions.set(size_t(index));
    connection->SetRegions(regions);
    connection->SetSamplerate(SamplerateFromText(edSamplerate->text()));
    // A combo box without a selection reports -1, which is no enum value. It is raised to 0, the
    // first bus.
    connection->SetBus(static_cast<TEncoderBus>(qMax(0, cbBus->currentIndex())));
}

// ---- TBaseBassEncEncoderConnectionConfigForm ----

KV_DEFINE_CLASS(TBaseBassEncEncoderConnectionConfigForm,
                [](TClassInfoBuilder<TBaseBassEncEncoderConnectionConfigForm>& b) {
                    // Registers the interface that adds server, format and metadata values to the
                    // general connection.
                    b.Attribute(SupportsObjectAttribute(IBassEncEncoderConnection::InterfaceID()));
                    using F = TBaseBassEncEncoderConnectionConfigForm;
                    // The names must match the connection's properties. The audio format and the
                    // bitrate are missing on purpose of their conversion: their combo index is not
                    // the stored value, so DoLoad and DoSave handle them.
                    b.Field("edHostname", &F::edHostname, LinkToAttribute(QStringLiteral("Hostname"), QString(), 0));
                    b.Field("edPort", &F::edPort, LinkToAttribute(QStringLiteral("Port"), QString(), 0));
                    b.Field("cbMode", &F::cbMode, LinkToAttribute(QStringLiteral("Mode"), QString(), 0));
                    b.Field("edEncoderOptions", &F::edEncoderOptions,
                            LinkToAttribute(QStringLiteral("EncoderOptions"), QString(), 0));
                    b.Field("edMimeType", &F::edMimeType, LinkToAttribute(QStringLiteral("MIMEType"), QString(), 0));
                    b.Field("cbCountListeners", &F::cbCountListeners,
                            LinkToAttribute(QStringLiteral("CountListeners"), QString(), 0));
                    b.Field("edTitle", &F::edTitle, LinkToAttribute(QStringLiteral("Title"), QString(), 0));
                    b.Field("edURL", &F::edURL, LinkToAttribute(QStringLiteral("URL"), QString(), 0));
                    b.Field("edGenre", &F::edGenre, LinkToAttribute(QStringLiteral("Genre"), QString(), 0));
                    b.Field("edDescription", &F::edDescription,
                            LinkToAttribute(QStringLiteral("Description"), QString(), 0));
                    b.Field("edAIM", &F::edAIM, LinkToAttribute(QStringLiteral("AIM"), QString(), 0));
                    b.Field("edIRC", &F::edIRC, LinkToAttribute(QStringLiteral("IRC"), QString(), 0));
                    b.Field("edICQ", &F::edICQ, LinkToAttribute(QStringLiteral("ICQ"), QString(), 0));
                })

TBaseBassEncEncoderConnectionConfigForm::TBaseBassEncEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                                 IInstanceData* iInstance)
    : TBaseEncoderConnectionConfigForm(iOwner, iContext, iInstance)
{
    tsServer = new QWidget(Pages());
    auto* server = new QVBoxLayout(tsServer);
    // Kept as a member, like the settings and metadata groups, because derived forms add rows to
    // its layout or change its title.
    gbConnection = new QGroupBox(Tr("Connection Parameters"), tsServer);
    auto* connection = new QFormLayout(gbConnection);
    lblHostname = new QLabel(Tr("Host name or IP:"), gbConnection);
    edHostname = new QLineEdit(gbConnection);
    connection->addRow(lblHostname, edHostname);
    edPort = NewNumberEdit(gbConnection, QStringLiteral("8000"));
    connection->addRow(Tr("Port:"), edPort);
    server->addWidget(gbConnection);

    auto* format = new QGroupBox(Tr("Stream Format"), tsServer);
    auto* formatLayout = new QFormLayout(format);
    // Stays empty until DoLoad, since the formats on offer depend on the connection being edited.
    cbAudioFormat = new QComboBox(format);
    formatLayout->addRow(Tr("Audio Format:"), cbAudioFormat);
    cbBitrate = new QComboBox(format);
    cbBitrate->addItems(cBitrates);
    formatLayout->addRow(Tr("Bit rate:"), cbBitrate);
    cbMode = new QComboBox(format);
    // The mode combo lists the enum in order and without gaps, which is why its index can stand
    // for the value.
    for (int mode = 0; mode < TEnum<TAudioMode>::Table().Count(); ++mode)
        cbMode->addItem(TEnum<TAudioMode>::ToCaption(static_cast<TAudioMode>(mode)));
    formatLayout->addRow(Tr("Mode:"), cbMode);
    edEncoderOptions = new QLineEdit(format);
    formatLayout->addRow(Tr("Encoder options:"), edEncoderOptions);
    edMimeType = new QLineEdit(format);
    edMimeType->setPlaceholderText(Tr("Content type"));
    // The row has no label, so hiding the edit in AudioFormatChanged leaves no lone caption
    // behind. The placeholder tells the user what belongs in it.
    formatLayout->addRow(QString(), edMimeType);
    server->addWidget(format);

    gbSettings = new QGroupBox(Tr("Settings"), tsServer);
    auto* settings = new QFormLayout(gbSettings);
    cbCountListeners = new QCheckBox(Tr("Retrieve listener count"), gbSettings);
    settings->addRow(cbCountListeners);
    server->addWidget(gbSettings);
    // The stretch takes the spare height, so the groups stay together at the top of the page.
    server->addStretch();
    Pages()->insertTab(0, tsServer, Tr("Server"));

    tsMetadata = new QWidget(Pages());
    auto* metadata = new QVBoxLayout(tsMetadata);
    gbMetadata = new QGroupBox(Tr("Stream Metadata"), tsMetadata);
    auto* metadataLayout = new QFormLayout(gbMetadata);
    edTitle = new QLineEdit(gbMetadata);
    metadataLayout->addRow(Tr("Title:"), edTitle);
    edURL = new QLineEdit(gbMetadata);
    metadataLayout->addRow(Tr("URL:"), edURL);
    edGenre = new QLineEdit(gbMetadata);
    metadataLayout->addRow(Tr("Genre:"), edGenre);
    edDescription = new QLineEdit(gbMetadata);
    metadataLayout->addRow(Tr("Description:"), edDescription);
    edAIM = new QLineEdit(gbMetadata);
    metadataLayout->addRow(Tr("AIM:"), edAIM);
    edIRC = new QLineEdit(gbMetadata);
    metadataLayout->addRow(Tr("IRC:"), edIRC);
    edICQ = new QLineEdit(gbMetadata);
    metadataLayout->addRow(Tr("ICQ:"), edICQ);
    metadata->addWidget(gbMetadata);
    // This stretch is the second item of the page's layout. The Shoutcast form relies on that
    // position when it inserts its own group before it.
    metadata->addStretch();
    Pages()->insertTab(1, tsMetadata, Tr("Metadata"));
    // The tab control still has the base's "Regions" page selected, which the two insertions moved
    // to index 2.
    Pages()->setCurrentIndex(0);

    // Reacts to the user's choice of a format. While DoLoad refills the box, the signal is blocked
    // and DoLoad makes the call itself.
    connect(cbAudioFormat, &QComboBox::currentIndexChanged, this, [this] { AudioFormatChanged(); });
}

TBaseBassEncEncoderConnectionConfigForm::~TBaseBassEncEncoderConnectionConfigForm() = default;

// Blanks around the number are ignored, so " 96 " gives 96. Text that is no integer gives 128
// instead of 0, so that a bitrate is always set.
qint32 TBaseBassEncEncoderConnectionConfigForm::BitrateFromText(const QString& iText)
{
    bool ok = false;
    const qint32 bitrate = iText.trimmed().toInt(&ok);
    return ok ? bitrate : 128;
}

void TBaseBassEncEncoderConnectionConfigForm::AudioFormatChanged()
{
    // The first condition matters when the custom format is not on offer: the index is then -1,
    // and an empty combo box also reports -1, so comparing alone would show the field.
    edMimeType->setVisible(fCustomFormatIndex >= 0 && cbAudioFormat->currentIndex() == fCustomFormatIndex);
}

void TBaseBassEncEncoderConnectionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseEncoderConnectionConfigForm::DoLoad(iObject);
    const TRef<IBassEncEncoderConnection> connection = QueryForced<IBassEncEncoderConnection>(iObject);
    const TBassStreamingFormats allowed = connection->GetAllowedAudioFormats();
    // clear and addItem change the current index while fFormats is still being filled. Blocking
    // keeps AudioFormatChanged from seeing that half-built state. The block lasts until the method
    // returns.
    const QSignalBlocker blocker(cbAudioFormat);
    // The box, the format list and the custom index are reset together, so that loading a second
    // time does not add to the entries of the first.
    cbAudioFormat->clear();
    fFormats.clear();
    fCustomFormatIndex = -1;
    for (int format = 0; format < TEnum<TBassStreamingFormat>::Table().Count(); ++format) {
        const auto value = static_cast<TBassStreamingFormat>(format);
        // Formats the connection does not allow are left out, so a combo index is not an enum
        // value. If only the values 0 and 2 are allowed, fFormats is [0, 2] and index 1 stands for
        // value 2.
        if (!allowed.Contains(value))
            continue;
        // Taken before the append, when the list's size is exactly the index this entry is about
        // to get.
        if (value == sfCustom)
            fCustomFormatIndex = int(fFormats.size());
        fFormats.append(value);
        cbAudioFormat->addItem(TEnum<TBassStreamingFormat>::ToCaption(value));
    }
    // A stored format that is not on offer gives -1 and selects the first entry instead.
    cbAudioFormat->setCurrentIndex(qMax(0, int(fFormats.indexOf(connection->GetAudioFormat()))));
    // The match is made on text: 128 is found at index 9, while 100 is not in the list, gives -1
    // and selects index 0, which is "24".
    cbBitrate->setCurrentIndex(qMax(0, int(cBitrates.indexOf(QString::number(connection->GetBitrate())))));
    // Needed because the change signal was blocked above. It sets the content type field to match
    // the loaded format.
    AudioFormatChanged();
}

void TBaseBassEncEncoderConnectionConfigForm::DoSave(IInterface* iObject)
{
    TBaseEncoderConnectionConfigForm::DoSave(iObject);
    const TRef<IBassEncEncoderConnection> connection = QueryForced<IBassEncEncoderConnection>(iObject);
    const int format = cbAudioFormat->currentIndex();
    // Guards the lookup in fFormats. If no format is selected, the connection keeps the one it
    // has.
    if (format >= 0 && format < fFormats.size())
        connection->SetAudioFormat(fFormats.at(format));
    connection->SetBitrate(BitrateFromText(cbBitrate->currentText()));
}

// ---- TBaseShoutcastEncoderConnectionConfigForm ----

KV_DEFINE_CLASS(TBaseShoutcastEncoderConnectionConfigForm,
                [](TClassInfoBuilder<TBaseShoutcastEncoderConnectionConfigForm>& b) {
                    // Covers what the Shoutcast and Icecast forms have in common. Each of them
                    // registers its own interface and one more field.
                    b.Attribute(SupportsObjectAttribute(IBaseShoutcastEncoderConnection::InterfaceID()));
                    using F = TBaseShoutcastEncoderConnectionConfigForm;
                    // These links come on top of those of the base form. The set of item types is
                    // not among them, because it is edited in a separate dialog and kept in
                    // fIncludeItemTypes.
                    b.Field("edPassword", &F::edPassword, LinkToAttribute(QStringLiteral("Password"), QString(), 0));
                    b.Field("edUser", &F::edUser, LinkToAttribute(QStringLiteral("User"), QString(), 0));
                    b.Field("udConnectDelay", &F::udConnectDelay, LinkToAttribute(QStringLiteral("ConnectDelay"), QString(), 0));
                    b.Field("udReconnectDelay", &F::udReconnectDelay,
                            LinkToAttribute(QStringLiteral("ReconnectDelay"), QString(), 0));
                    b.Field("cbNoStreaming", &F::cbNoStreaming, LinkToAttribute(QStringLiteral("NoStreaming"), QString(), 0));
                    b.Field("udFetchListenersInterval", &F::udFetchListenersInterval,
                            LinkToAttribute(QStringLiteral("FetchListenersInterval"), QString(), 0));
                    b.Field("cbFlipBitSupport", &F::cbFlipBitSupport,
                            LinkToAttribute(QStringLiteral("FlipBitSupport"), QString(), 0));
                    b.Field("cbPublic", &F::cbPublic, LinkToAttribute(QStringLiteral("Public"), QString(), 0));
                    b.Field("edLogFormat", &F::edLogFormat, LinkToAttribute(QStringLiteral("LogFormat"), QString(), 0));
                    b.Field("udTitleUpdateDelay", &F::udTitleUpdateDelay,
                            LinkToAttribute(QStringLiteral("TitleUpdateDelay"), QString(), 0));
                    b.Field("cbCharset", &F::cbCharset, LinkToAttribute(QStringLiteral("Charset"), QString(), 0));
                    b.Field("cbForwardMetadata", &F::cbForwardMetadata,
                            LinkToAttribute(QStringLiteral("ForwardMetadata"), QString(), 0));
                    b.Field("edNotPlayingLogFormat", &F::edNotPlayingLogFormat,
                            LinkToAttribute(QStringLiteral("NotPlayingLogFormat"), QString(), 0));
                    b.Field("udNotPlayingDelay", &F::udNotPlayingDelay,
                            LinkToAttribute(QStringLiteral("NotPlayingDelay"), QString(), 0));
                })

TBaseShoutcastEncoderConnectionConfigForm::TBaseShoutcastEncoderConnectionConfigForm(QWidget* iOwner,
                                                                                     IInterface* iContext,
                                                                                     IInstanceData* iInstance)
    : TBaseBassEncEncoderConnectionConfigForm(iOwner, iContext, iInstance)
{
    // New rows go to the end of the group the base constructor built, so the order on screen is
    // host, port, password, user.
    QFormLayout* connection = ConnectionLayout();
    edPassword = new QLineEdit(ConnectionGroup());
    // The source password never shows in the clear.
    edPassword->setEchoMode(QLineEdit::Password);
    connection->addRow(Tr("Password:"), edPassword);
    edUser = new QLineEdit(ConnectionGroup());
    connection->addRow(Tr("User (optional):"), edUser);

    // The cast is unchecked and holds only because the base constructor gives this group a
    // QFormLayout. Changing the layout type there breaks this line, and the same goes for the
    // metadata group below.
    auto* settings = static_cast<QFormLayout*>(SettingsGroup()->layout());
    // The arguments after the parent are minimum, maximum, step and initial value. This delay
    // cannot go below 1 second, whereas the reconnect delay below also accepts 0.
    udConnectDelay = NewUpDown(SettingsGroup(), 1, 32727, 1, 1);
    settings->addRow(Tr("Seconds between connect attempts and checks:"), udConnectDelay);
    udReconnectDelay = NewUpDown(SettingsGroup(), 0, 32767, 1, 0);
    settings->addRow(Tr("Seconds before trying to re-establish a lost connection:"), udReconnectDelay);
    cbNoStreaming = new QCheckBox(Tr("Do not stream, only count listeners"), SettingsGroup());
    settings->addRow(cbNoStreaming);
    // The step equals the minimum, so the arrows run through 5, 10, 15 and so on up to 600. Values
    // in between can still be typed.
    udFetchListenersInterval = NewUpDown(SettingsGroup(), 5, 600, 5, 5);
    settings->addRow(Tr("Listener count interval (seconds):"), udFetchListenersInterval);
    cbFlipBitSupport = new QCheckBox(Tr("Enable copyright bit flip suport"), SettingsGroup());
    settings->addRow(cbFlipBitSupport);

    auto* metadata = static_cast<QFormLayout*>(MetadataGroup()->layout());
    cbPublic = new QCheckBox(Tr("Stream is public"), MetadataGroup());
    metadata->addRow(cbPublic);
    auto* titles = new QGroupBox(Tr("Title Update"), MetadataPage());
    auto* titleLayout = new QFormLayout(titles);
    edLogFormat = new QLineEdit(titles);
    titleLayout->addRow(Tr("Log Format:"), edLogFormat);
    // The empty label moves the hint into the field column, under the log format it explains.
    titleLayout->addRow(QString(), new QLabel(Tr("(leave empty to disable title update)"), titles));
    btnSelectItemTypes = new QPushButton(Tr("Select..."), titles);
    titleLayout->addRow(Tr("Item Types:"), btnSelectItemTypes);
    udTitleUpdateDelay = NewUpDown(titles, 0, 3600, 1, 0);
    titleLayout->addRow(Tr("Delay (seconds):"), udTitleUpdateDelay);
    cbCharset = new QComboBox(titles);
    // Listed in enum order like the other combo boxes, so the index corresponds to the charset's
    // value.
    for (int charset = 0; charset < TEnum<TEncoderConnectionCharset>::Table().Count(); ++charset)
        cbCharset->addItem(TEnum<TEncoderConnectionCharset>::ToCaption(static_cast<TEncoderConnectionCharset>(charset)));
    titleLayout->addRow(Tr("Charset:"), cbCharset);
    cbForwardMetadata = new QCheckBox(Tr("Forward song title updates of relayed streams"), titles);
    titleLayout->addRow(cbForwardMetadata);
    edNotPlayingLogFormat = new QLineEdit(titles);
    titleLayout->addRow(Tr("No Item Playing:"), edNotPlayingLogFormat);
    udNotPlayingDelay = NewUpDown(titles, 0, 3600, 1, 10);
    titleLayout->addRow(Tr("Seconds until \"no item playing\" is triggered:"), udNotPlayingDelay);
    auto* metadataPage = static_cast<QVBoxLayout*>(MetadataPage()->layout());
    // The page's layout holds the metadata group at 0 and a stretch at 1. Inserting at 1 puts the
    // new group between them and keeps the stretch last. addWidget would place it after the
    // stretch, at the bottom of the page.
    metadataPage->insertWidget(1, titles);

    connect(btnSelectItemTypes, &QPushButton::clicked, this, [this] { SelectItemTypes(); });
}

TBaseShoutcastEncoderConnectionConfigForm::~TBaseShoutcastEncoderConnectionConfigForm() = default;

// Lets derived forms append their own rows to the connection group. The cast depends on the layout
// the base constructor installed.
QFormLayout* TBaseShoutcastEncoderConnectionConfigForm::ConnectionLayout() const
{
    return static_cast<QFormLayout*>(ConnectionGroup()->layout());
}

// Lets the user pick item types in a separate dialog. iShow, if set, takes the place of the modal
// exec and returns the dialog result, so the selection can run without user interaction. The
// result goes into fIncludeItemTypes and reaches the connection only in DoSave.
void TBaseShoutcastEncoderConnectionConfigForm::SelectItemTypes(const std::function<int(TSelectItemsForm&)>& iShow)
{
    TSelectItemsForm dialog(this);
    dialog.setWindowTitle(Tr("Select Item Types"));
    QStringList captions;
    // The captions follow the enum order, so a row number in the dialog can be cast to the item
    // type when selecting and when reading back.
    for (int type = 0; type < TEnum<TPlaylistItemType>::Table().Count(); ++type)
        captions.append(TEnum<TPlaylistItemType>::ToCaption(static_cast<TPlaylistItemType>(type)));
    dialog.SetItems(captions);
    for (int type = 0; type < captions.size(); ++type)
        dialog.SetSelected(type, fIncludeItemTypes.Contains(static_cast<TPlaylistItemType>(type)));
    // Every result other than Accepted leaves the previous selection as it was.
    if ((iShow ? iShow(dialog) : dialog.exec()) != QDialog::Accepted)
        return;
    // Collected in a fresh set, so types the user has deselected drop out without having to be
    // removed one by one.
    TPlaylistItemTypes chosen;
    for (int type = 0; type < captions.size(); ++type)
        if (dialog.GetSelected(type))
            chosen.Include(static_cast<TPlaylistItemType>(type));
    fIncludeItemTypes = chosen;
}

void TBaseShoutcastEncoderConnectionConfigForm::DoLoad(IInterface* iObject)
{
    TBaseBassEncEncoderConnectionConfigForm::DoLoad(iObject);
    // The button shows no selection itself, so this member is the only place that holds the set
    // while the dialog is open.
    fIncludeItemTypes = QueryForced<IBaseShoutcastEncoderConnection>(iObject)->GetIncludeItemTypes();
}

void TBaseShoutcastEncoderConnectionConfigForm::DoSave(IInterface* iObject)
{
    TBaseBassEncEncoderConnectionConfigForm::DoSave(iObject);
    // Written on every save. If the selection dialog was never opened, this puts back the set that
    // was loaded.
    QueryForced<IBaseShoutcastEncoderConnection>(iObject)->SetIncludeItemTypes(fIncludeItemTypes);
}

// ---- TShoutcastEncoderConnectionConfigForm ----

KV_DEFINE_CLASS(TShoutcastEncoderConnectionConfigForm, [](TClassInfoBuilder<TShoutcastEncoderConnectionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IShoutcastEncoderConnection::InterfaceID()));
    // The one property this form adds. The edit is filled and read through its link, so the class
    // needs no load or save method of its own.
    b.Field("edStreamID", &TShoutcastEncoderConnectionConfigForm::edStreamID,
            LinkToAttribute(QStringLiteral("StreamID"), QString(), 0));
})

TShoutcastEncoderConnectionConfigForm::TShoutcastEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                             IInstanceData* iInstance)
    : TBaseShoutcastEncoderConnectionConfigForm(iOwner, iContext, iInstance)
{
    edStreamID = new QLineEdit(ConnectionGroup());
    // The base constructor has already added its rows, so this one comes last, after the user
    // name.
    ConnectionLayout()->addRow(Tr("Stream ID (SC v2):"), edStreamID);
}

TShoutcastEncoderConnectionConfigForm::~TShoutcastEncoderConnectionConfigForm() = default;

// ---- TIcecastEncoderConnectionConfigForm ----

KV_DEFINE_CLASS(TIcecastEncoderConnectionConfigForm, [](TClassInfoBuilder<TIcecastEncoderConnectionConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IIcecastEncoderConnection::InterfaceID()));
    // Works like the stream ID of the Shoutcast form: the link alone carries the value, without a
    // DoLoad or DoSave in this class.
    b.Field("edMount", &TIcecastEncoderConnectionConfigForm::edMount, LinkToAttribute(QStringLiteral("Mount"), QString(), 0));
})

TIcecastEncoderConnectionConfigForm::TIcecastEncoderConnectionConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseShoutcastEncoderConnectionConfigForm(iOwner, iContext, iInstance)
{
    edMount = new QLineEdit(ConnectionGroup());
    // Becomes the last row of the connection group, below the rows of both base classes.
    ConnectionLayout()->addRow(Tr("Mount point:"), edMount);
}

TIcecastEncoderConnectionConfigForm::~TIcecastEncoderConnectionConfigForm() = default;

// ---- TInternalServerEncoderConnectionConfigForm ----

KV_DEFINE_CLASS(TInternalServerEncoderConnectionConfigForm,
                [](TClassInfoBuilder<TInternalServerEncoderConnectionConfigForm>& b) {
                    // Adds no field links, since the form only relabels widgets that the base
                    // class has created and linked.
                    b.Attribute(SupportsObjectAttribute(IInternalServerEncoderConnection::InterfaceID()));
                })

TInternalServerEncoderConnectionConfigForm::TInternalServerEncoderConnectionConfigForm(QWidget* iOwner,
                                                                                       IInterface* iContext,
                                                                                       IInstanceData* iInstance)
    : TBaseBassEncEncoderConnectionConfigForm(iOwner, iContext, iInstance)
{
    // The same widgets get another meaning here: the host field now holds the local address to
    // listen on, and it may stay empty. The base constructor has to have run, as it creates them.
    ConnectionGroup()->setTitle(Tr("Server Parameters"));
    HostLabel()->setText(Tr("Local IP:"));
    HostEdit()->setPlaceholderText(Tr("(empty = all interfaces)"));
    // Hiding the tab keeps the page and its edits alive, so the base class's member pointers stay
    // valid. The index is looked up from the page, which avoids relying on the order of the tabs.
    Pages()->setTabVisible(Pages()->indexOf(MetadataPage()), false);
}

TInternalServerEncoderConnectionConfigForm::~TInternalServerEncoderConnectionConfigForm() = default;
