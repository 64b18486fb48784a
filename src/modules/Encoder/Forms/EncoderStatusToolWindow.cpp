#include "modules/Encoder/Forms/EncoderStatusToolWindow.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/Peakmeter.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/SVGCache.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderModuleIntf.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

const QString cSkinSection = QStringLiteral("EncoderStatus");
constexpr int cMiddlePanelHeight = 26;
constexpr int cButtonPanelHeight = 32;

QString ConnectionHintLine(const TEncoderConnectionStatus& iConnection)
{
    QString state;
    if (!iConnection.Enabled)
        state = Tr("disabled");
    else
        switch (iConnection.State) {
        case ecsConnected:
            state = Tr("connected - %1 listeners").arg(iConnection.Listeners);
            break;
        case ecsConnecting:
            state = Tr("connecting...");
            break;
        case ecsDisconnected:
            state = Tr("disconnected");
            break;
        case ecsError:
            state = Tr("Error");
            break;
        }
    return iConnection.Caption + QStringLiteral(" - ") + state;
}

} // namespace

// ---- TEncoderStatusToolWindowConfigObject ----

KV_DEFINE_CLASS(TEncoderStatusToolWindowConfigObject, [](TClassInfoBuilder<TEncoderStatusToolWindowConfigObject>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EncoderStatus")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Encoder Status")));
    b.Attribute(FormClassAttribute(ClassOf<TEncoderStatusToolWindowForm>()));
    b.Implements<IEncoderStatusToolWindow>();
})

TEncoderStatusToolWindowConfigObject::TEncoderStatusToolWindowConfigObject(IInstanceData* iInstance)
    : TBaseToolWindowConfigObject(iInstance)
{
}

TEncoderStatusToolWindowConfigObject::~TEncoderStatusToolWindowConfigObject() = default;

TRef<IConfigValues> TEncoderStatusToolWindowConfigObject::DoGetConfig() const
{
    const TRef<IConfigValues> config = TBaseToolWindowConfigObject::DoGetConfig();
    for (int option = 0; option < TEnum<TStreamingToolWindowOption>::Table().Count(); ++option) {
        const auto value = static_cast<TStreamingToolWindowOption>(option);
        config->WriteOnOff(TEnum<TStreamingToolWindowOption>::ToKey(value), fOptions.Contains(value));
    }
    return config;
}

void TEncoderStatusToolWindowConfigObject::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseToolWindowConfigObject::DoSetConfig(iConfig);
    TStreamingToolWindowOptions options;
    for (int option = 0; option < TEnum<TStreamingToolWindowOption>::Table().Count(); ++option) {
        const auto value = static_cast<TStreamingToolWindowOption>(option);
        if (iConfig->ReadOnOff(TEnum<TStreamingToolWindowOption>::ToKey(value), value != stwoAlwaysShowLevel))
            options.Include(value);
    }
    fOptions = options;
}

// ---- status texts ----

TEncoderStatusTexts EncoderStatusTexts(TEncoderState iState, const QList<TEncoderConnectionStatus>& iConnections)
{
    TEncoderStatusTexts texts;
    QStringList hint;
    for (const TEncoderConnectionStatus& connection : iConnections)
        hint.append(ConnectionHintLine(connection));
    texts.Hint = hint.join(u'\r');
    if (iState != esConnected) {
        texts.Label = Tr("Offline");
        texts.Button = Tr("Connect");
        return texts;
    }
    texts.Button = Tr("Disconnect");
    int enabled = 0;
    int connected = 0;
    int reporting = 0;
    qint64 listeners = 0;
    for (const TEncoderConnectionStatus& connection : iConnections) {
        if (!connection.Enabled)
            continue;
        ++enabled;
        if (connection.State == ecsConnected)
            ++connected;
        if (connection.HasListeners) {
            ++reporting;
            listeners += connection.Listeners;
        }
    }
    if (enabled == 0) {
        texts.Label = Tr("No connections");
        return texts;
    }
    texts.Label = connected < enabled ? Tr("Connecting... (%1/%2)").arg(connected).arg(enabled)
                                      : Tr("Online (%1/%2)").arg(connected).arg(enabled);
    if (reporting > 0)
        texts.Label += QStringLiteral(" - ") + Tr("Listeners: %1").arg(listeners);
    return texts;
}

QList<TEncoderConnectionStatus> EncoderConnectionStatuses(IBassStreamingEncoder* iEncoder)
{
    QList<TEncoderConnectionStatus> result;
    if (!iEncoder)
        return result;
    const TRef<IEncoderConnectionList> list = iEncoder->GetConnections();
    iEncoder->BeginRead();
    try {
        for (int index = 0; list && index < list->GetCount(); ++index) {
            const TRef<IEncoderConnection> connection = list->GetItem(index);
            TEncoderConnectionStatus status;
            status.Caption = connection->GetCaption();
            status.Enabled = connection->GetEnabled();
            status.State = connection->GetState();
            status.HasListeners = connection->HasListeners();
            status.Listeners = connection->GetListeners();
            result.append(status);
        }
    } catch (...) {
        iEncoder->EndRead();
        throw;
    }
    iEncoder->EndRead();
    return result;
}

// ---- TEncoderStatusToolWindowForm ----

KV_DEFINE_CLASS(TEncoderStatusToolWindowForm, [](TClassInfoBuilder<TEncoderStatusToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Encoder Status")));
    b.Attribute(OtherClassIDAttribute(QStringLiteral("BassStreamingStatus")));
})

TEncoderStatusToolWindowForm::TEncoderStatusToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                           IInterface* iContext, IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
    , fMicButtonSkin(std::make_unique<TALButtonSkin>(TRef<ISkinManager>(SkinManager())))
    , fLineButtonSkin(std::make_unique<TALButtonSkin>(TRef<ISkinManager>(SkinManager())))
{
    if (IModuleList* modules = iInstance->GetModules())
        if (const TRef<IEncoderModule> module = modules->Find<IEncoderModule>(false))
            fEncoder = Query<IBassStreamingEncoder>(module->GetEncoder().Get());
    if (!fEncoder)
        throw EMessage(Tr("BassStreaming module not found."));

    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fButtonPanel = new QWidget(MainPanel());
    auto* buttons = new QHBoxLayout(fButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    fMicButton = new TALButton(fButtonPanel);
    fMicButton->setText(QStringLiteral("MIC"));
    fLineButton = new TALButton(fButtonPanel);
    fLineButton->setText(QStringLiteral("LINE"));
    buttons->addWidget(fMicButton, 1);
    buttons->addWidget(fLineButton);
    layout->addWidget(fButtonPanel, 1);
    fMeterPanel = new QWidget(MainPanel());
    auto* meterLayout = new QVBoxLayout(fMeterPanel);
    meterLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fMeterPanel);
    fMiddlePanel = new QWidget(MainPanel());
    fMiddlePanel->setFixedHeight(cMiddlePanelHeight);
    auto* middle = new QHBoxLayout(fMiddlePanel);
    middle->setContentsMargins(2, 0, 2, 0);
    fStateLabel = new QLabel(Tr("Disconnected"), fMiddlePanel);
    fStateLabel->installEventFilter(this);
    fStateIcon = new QLabel(fMiddlePanel);
    fStateIcon->setFixedSize(16, 16);
    fConnectButton = new QPushButton(Tr("Connect"), fMiddlePanel);
    middle->addWidget(fStateLabel, 1);
    middle->addWidget(fStateIcon);
    middle->addWidget(fConnectButton);
    layout->addWidget(fMiddlePanel);

    BuildSourceMenu();
    fPeakmeter = new TPeakmeter(fMeterPanel, iInstance);
    meterLayout->addWidget(fPeakmeter);
    MainPanel()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(MainPanel(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& iAt) { fSourceMenu->popup(MainPanel()->mapToGlobal(iAt)); });
    fPeakmeter->AddSkinSection(cSkinSection, QStringLiteral("Peakmeter"));
    SelectMixer(emMaster);

    connect(fMicButton, &QAbstractButton::clicked, this, [this] { ToggleInput(eiMic); });
    connect(fLineButton, &QAbstractButton::clicked, this, [this] { ToggleInput(eiLine); });
    connect(fConnectButton, &QPushButton::clicked, this, [this] { ConnectClicked(); });

    if (TMessageQueue* queue = MessageQueue()) {
        if (const TRef<IObservable> observed = Query<IObservable>(fEncoder.Get()))
            queue->BeginObserve(observed.Get());
        queue->SubscribeToMessage(MSG_ENCODERCONNECTION_STATECHANGE);
    }
    LoadSkin();
    UpdateStatus();
}

TEncoderStatusToolWindowForm::~TEncoderStatusToolWindowForm()
{
    if (TMessageQueue* queue = MessageQueue())
        if (const TRef<IObservable> observed = Query<IObservable>(fEncoder.Get()))
            queue->EndObserve(observed.Get());
    fPeakmeter->SetLevelInfo(TRef<ILevelInfo>());
}

void TEncoderStatusToolWindowForm::BuildSourceMenu()
{
    fSourceMenu = new QMenu(this);
    fSourceGroup = new QActionGroup(fSourceMenu);
    for (int mixer = 0; mixer < TEnum<TEncoderMixer>::Table().Count(); ++mixer) {
        const auto value = static_cast<TEncoderMixer>(mixer);
        QAction* action = fSourceMenu->addAction(TEnum<TEncoderMixer>::ToCaption(value));
        action->setCheckable(true);
        action->setChecked(mixer == 0);
        fSourceGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] { SelectMixer(value); });
    }
    fSourceMenu->addSeparator();
    // The microphone, line and aux inputs have no meter of their own.
    for (int input = eiPlayer; input <= eiHighPriority; ++input) {
        const auto value = static_cast<TEncoderInput>(input);
        QAction* action = fSourceMenu->addAction(TEnum<TEncoderInput>::ToCaption(value));
        action->setCheckable(true);
        fSourceGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, value] { SelectInput(value); });
    }
}

void TEncoderStatusToolWindowForm::SelectMixer(TEncoderMixer iMixer)
{
    ShowLevel(fEncoder->GetMixerLevelInfo(iMixer));
}

void TEncoderStatusToolWindowForm::SelectInput(TEncoderInput iInput)
{
    ShowLevel(fEncoder->GetInputLevelInfo(iInput));
}

void TEncoderStatusToolWindowForm::ShowLevel(TRef<ILevelInfo> iLevelInfo)
{
    const int channels = iLevelInfo ? int(iLevelInfo->GetLevels().ChannelLevels.size()) : 0;
    fPeakmeter->SetLevelInfo(std::move(iLevelInfo));
    fMeterPanel->setFixedHeight(MeterPanelHeight(channels));
}

void TEncoderStatusToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    if (const TRef<IEncoderStatusToolWindow> object = Query<IEncoderStatusToolWindow>(ConfigObject()))
        fOptions = object->GetOptions();
    const bool mic = fOptions.Contains(stwoShowMicButton);
    const bool line = fOptions.Contains(stwoShowLineButton);
    fButtonPanel->setVisible(mic || line);
    fMicButton->setVisible(mic);
    fLineButton->setVisible(line);
    auto* buttons = static_cast<QHBoxLayout*>(fButtonPanel->layout());
    // With both, MIC fills the panel and LINE stands at its right; alone, either fills it.
    buttons->setStretchFactor(fLineButton, mic ? 0 : 1);
    UpdateStatus();
}

int TEncoderStatusToolWindowForm::GetPreferredHeight() const
{
    const int buttons = fButtonPanel->isVisibleTo(const_cast<TEncoderStatusToolWindowForm*>(this)) ? cButtonPanelHeight : 0;
    return fMeterPanel->height() + fMiddlePanel->height() + buttons + 2 * GetBorderWidth();
}

void TEncoderStatusToolWindowForm::ToggleInput(TEncoderInput iInput)
{
    fEncoder->SetInputEnabled(iInput, !fEncoder->GetInputEnabled(iInput));
    PaintButtons();
}

void TEncoderStatusToolWindowForm::ConnectClicked()
{
    fEncoder->BeginUpdate();
    try {
        if (fEncoder->GetState() == esDisconnected)
            fEncoder->Connect(true);
        else
            fEncoder->Disconnect();
    } catch (const Exception&) {
        fEncoder->EndUpdate();
        UpdateStatus();
        throw;
    }
    fEncoder->EndUpdate();
    UpdateStatus();
}

void TEncoderStatusToolWindowForm::UpdateStatus()
{
    const TEncoderState state = fEncoder->GetState();
    const TEncoderStatusTexts texts = EncoderStatusTexts(state, EncoderConnectionStatuses(fEncoder.Get()));
    fStateLabel->setText(texts.Label);
    fConnectButton->setText(texts.Button);
    fMiddlePanel->setToolTip(texts.Hint);
    const QString image = TEnum<TEncoderState>::ToKey(state).toLower();
    TSVGCache& images = TSVGCache::Instance();
    if (images.Contains(QStringLiteral("encoderstatus"), image))
        fStateIcon->setPixmap(QPixmap::fromImage(images.GetImage(QStringLiteral("encoderstatus"), image, false, 16)));
    fPeakmeter->SetMuted(state != esConnected && !fOptions.Contains(stwoAlwaysShowLevel));
}

void TEncoderStatusToolWindowForm::PaintButtons()
{
    fMicButtonSkin->HandleButton(*fMicButton, fEncoder->GetInputEnabled(eiMic));
    fLineButtonSkin->HandleButton(*fLineButton, fEncoder->GetInputEnabled(eiLine));
}

void TEncoderStatusToolWindowForm::LoadSkin()
{
    for (TALButtonSkin* skin : {fMicButtonSkin.get(), fLineButtonSkin.get()}) {
        skin->LoadDefaults();
        skin->GetStateConfig(bsActive).Color = TColorConfig(pcRed);
        skin->GetStateConfig(bsActive).Font.Color = TColorConfig(pcWhite);
        skin->GetStateConfig(bsInactive).Font.Color = TColorConfig(pcRed);
    }
    if (ISkinManager* skins = SkinManager()) {
        if (const TRef<IConfigValues> values = skins->GetSectionValues(cSkinSection)) {
            fMicButtonSkin->LoadSkin(*values, QStringLiteral("MicButton"));
            fLineButtonSkin->LoadSkin(*values, QStringLiteral("LineButton"));
            const TColor background = skins->GetEffectiveColorFromString(
                values->ReadString(QStringLiteral("BackgroundColor"), QString()), clNone);
            if (background != clNone) {
                QPalette palette = MainPanel()->palette();
                palette.setColor(QPalette::Window, TColorToQColor(background));
                MainPanel()->setAutoFillBackground(true);
                MainPanel()->setPalette(palette);
            }
        }
    }
    PaintButtons();
}

void TEncoderStatusToolWindowForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseToolWindowForm::DoProcessMessage(iMessage);
    switch (iMessage.MessageType) {
    case MSG_ENCODER_CHANGE:
        UpdateStatus();
        PaintButtons();
        break;
    case MSG_ENCODERCONNECTION_STATECHANGE:
        UpdateStatus();
        break;
    default:
        break;
    }
}

bool TEncoderStatusToolWindowForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    if (iWatched == fStateLabel && iEvent->type() == QEvent::MouseButtonDblClick) {
        RunControlPanel(QStringLiteral("TEncoderConfigPageForm"));
        return true;
    }
    return TBaseToolWindowForm::eventFilter(iWatched, iEvent);
}
