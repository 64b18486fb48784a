#include "modules/DHD/Forms/DHDControlAPIRemoteConfigForm.h"

#include "Classes/FileAccess/IdHTTPEx.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/TextTools.h"
#include "modules/DHD/DHDRemoteIntf.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

constexpr qint32 cCoreDataTimeout = 10000;
constexpr int cMaxFaders = 9999;

TRef<IPersistentObject> Path(const IPersistentObject* iRoot, const QStringList& iNames)
{
    TRef<IPersistentObject> node = iRoot ? iRoot->AsObject() : TRef<IPersistentObject>();
    for (const QString& name : iNames) {
        TRef<IPersistentObject> next;
        if (!node || !node->FindObject(name, next))
            return {};
        node = next;
    }
    return node;
}

} // namespace

QString DHDCoreDataURL(const QString& iURL, const QString& iToken)
{
    QUrl url(iURL.trimmed());
    const QString scheme = url.scheme().toLower();
    url.setScheme(scheme == QStringLiteral("wss") || scheme == QStringLiteral("https") ? QStringLiteral("https")
                                                                                        : QStringLiteral("http"));
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("api/rest"));
    url.setQuery(QString());
    return url.toString(QUrl::FullyEncoded | QUrl::RemoveQuery) + QStringLiteral("?token=") +
           QString::fromLatin1(URLEncodeForm(iToken));
}

std::array<qint32, cDHDControlAPIMixerCount> DHDCoreDataFaderCounts(const IPersistentObject* iCoreData)
{
    std::array<qint32, cDHDControlAPIMixerCount> counts{};
    const TRef<IPersistentObject> mixers = Path(iCoreData, {QStringLiteral("audio"), QStringLiteral("mixers")});
    if (!mixers)
        return counts;
    for (const QString& mixerKey : mixers->GetNamesArray()) {
        bool ok = false;
        const int mixer = mixerKey.toInt(&ok);
        if (!ok || mixer < 0 || mixer >= cDHDControlAPIMixerCount)
            continue;
        const TRef<IPersistentObject> faders = Path(mixers.Get(), {mixerKey, QStringLiteral("faders")});
        if (!faders)
            continue;
        for (const QString& faderKey : faders->GetNamesArray()) {
            const int fader = faderKey.toInt(&ok);
            if (ok && fader >= 0 && fader < cMaxFaders)
                counts[std::size_t(mixer)] = std::max(counts[std::size_t(mixer)], fader + 1);
        }
    }
    return counts;
}

QStringList DHDCoreDataLogicDescriptions(const IPersistentObject* iCoreData)
{
    QStringList lines;
    const TRef<IPersistentObject> logics = Path(iCoreData, {QStringLiteral("control"), QStringLiteral("logics")});
    if (!logics)
        return lines;
    for (const QString& key : logics->GetNamesArray()) {
        bool ok = false;
        const uint logic = key.toUInt(&ok);
        const TRef<IPersistentObject> node = Path(logics.Get(), {key});
        if (ok && node)
            lines.append(QStringLiteral("0x") +
                         QString::number(logic & 0xFFFF, 16).rightJustified(4, QLatin1Char('0')).toUpper() +
                         QLatin1Char('=') + node->FindString(QStringLiteral("_name"), QString()));
    }
    return lines;
}

KV_DEFINE_CLASS(TDHDControlAPIRemoteConfigForm, [](TClassInfoBuilder<TDHDControlAPIRemoteConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDHDControlAPIRemote::InterfaceID()));
})

TDHDControlAPIRemoteConfigForm::TDHDControlAPIRemoteConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseRemoteConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(Translated("Configure DHD Remote Control"));
    ShowMessage = [this](const QString& iText) { QMessageBox::warning(this, windowTitle(), iText); };
    auto* general = new QWidget(MainTabs());
    auto* layout = new QVBoxLayout(general);
    auto* core = new QGroupBox(Translated("Core Communication"), general);
    auto* coreForm = new QFormLayout(core);
    coreForm->addRow(Translated("URL:"), fURL = new QLineEdit(core));
    coreForm->addRow(Translated("Token:"), fToken = new QLineEdit(core));
    fToken->setEchoMode(QLineEdit::Password);
    layout->addWidget(core);
    auto* faders = new QGroupBox(Translated("Number of Faders of Virtual Mixers"), general);
    auto* faderForm = new QFormLayout(faders);
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer) {
        auto* edit = new QSpinBox(faders);
        edit->setRange(0, cMaxFaders);
        // 0 shows as an empty field.
        edit->setSpecialValueText(QStringLiteral(" "));
        faderForm->addRow(Translated("Virtual Mixer") + QStringLiteral(" %1").arg(mixer + 1), edit);
        fFaderCounts[std::size_t(mixer)] = edit;
    }
    fRetrieve = new QPushButton(Translated("Retrieve"), faders);
    faderForm->addRow(fRetrieve);
    layout->addWidget(faders);
    layout->addStretch();
    connect(fRetrieve, &QPushButton::clicked, this, [this] { Retrieve(); });
    MainTabs()->insertTab(0, general, Translated("General"));
    MainTabs()->setCurrentIndex(0);
}

TDHDControlAPIRemoteConfigForm::~TDHDControlAPIRemoteConfigForm() = default;

TRef<IPersistentObject> TDHDControlAPIRemoteConfigForm::CoreData()
{
    const QString url = fURL->text().trimmed();
    if (fCoreData && fCoreDataURL == url)
        return fCoreData;
    TIdHTTPEx client(Instance(), true, cCoreDataTimeout);
    const QString reply = client.Get(DHDCoreDataURL(url, fToken->text()));
    TRef<IPersistentObject> data = JSONToPersistentStorage(reply)->AsObject();
    if (!data)
        throw EMessage(Translated("The console's core data is no JSON object."));
    fCoreData = data;
    fCoreDataURL = url;
    return fCoreData;
}

void TDHDControlAPIRemoteConfigForm::Retrieve()
{
    for (QSpinBox* edit : fFaderCounts)
        edit->setValue(0);
    try {
        const TRef<IPersistentObject> data = CoreData();
        const auto counts = DHDCoreDataFaderCounts(data.Get());
        for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer)
            fFaderCounts[std::size_t(mixer)]->setValue(counts[std::size_t(mixer)]);
    } catch (const Exception& error) {
        ShowMessage(error.Message());
    }
}

void TDHDControlAPIRemoteConfigForm::DoLoad(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoLoad(iObject);
    fConfigData = QueryForced<IDHDControlAPIRemote>(iObject)->GetConfigData();
    fURL->setText(fConfigData.URL);
    fToken->setText(fConfigData.Token);
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer)
        fFaderCounts[std::size_t(mixer)]->setValue(fConfigData.FaderCount[std::size_t(mixer)]);
}

void TDHDControlAPIRemoteConfigForm::DoSave(IInterface* iObject)
{
    TBaseRemoteConfigForm::DoSave(iObject);
    fConfigData.URL = fURL->text().trimmed();
    fConfigData.Token = fToken->text();
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer)
        fConfigData.FaderCount[std::size_t(mixer)] = fFaderCounts[std::size_t(mixer)]->value();
    QueryForced<IDHDControlAPIRemote>(iObject)->SetConfigData(fConfigData);
}
