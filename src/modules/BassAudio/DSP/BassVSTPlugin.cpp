/*
 * Stores a library's file name, a remote ID and a list of float parameters, and carries them to
 * and from configuration text; starting the plug-in ends in an exception. The name and the ID are
 * registered as persistent fields. The parameter list has no such field, so DoGetConfig and
 * DoSetConfig write and read it value by value through FormatVSTParameter and ParseVSTParameter.
 */
#include "modules/BassAudio/DSP/BassVSTPlugin.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/BassErrors.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Status only: the running effect goes on.
constexpr quint32 cdCOStatus = 2;

} // namespace

// The float is widened first, so 0.1f is written as 0.100000001490116; that is more digits than a
// float needs to read back unchanged.
QString FormatVSTParameter(float iValue)
{
    // QString::number never uses the locale.
    return QString::number(double(iValue), 'g', 15);
}

float ParseVSTParameter(const QString& iText)
{
    QString text = iText.trimmed();
    // "0,5" becomes "0.5". Grouped digits do not survive: "1,234.5" becomes "1.234.5", which is no
    // number and reads as 0.
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? float(value) : 0.0f;
}

KV_DEFINE_CLASS(TBassVSTPlugin, [](TClassInfoBuilder<TBassVSTPlugin>& b) {
    b.Implements<IStreamDSPPlugin, IFileDSPPlugin, IBassVSTPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("VST")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("VST Plugin")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Field("fScreenObjectRemoteID", &TBassVSTPlugin::fScreenObjectRemoteID,
            PersistentStringAttribute(QStringLiteral("ScreenObjectRemoteID"), QString()));
    b.Field("fFilename", &TBassVSTPlugin::fFilename, PersistentStringAttribute(QStringLiteral("Filename"), QString()));
})

TBassVSTPlugin::TBassVSTPlugin(IInstanceData* iInstance)
    : TBaseBassDSPPlugin(iInstance)
{
}

TBassVSTPlugin::~TBassVSTPlugin() = default;

QString TBassVSTPlugin::GetFilename() const
{
    return LockedRead(fFilename);
}

void TBassVSTPlugin::SetFilename(const QString& iValue)
{
    RunInUpdate([&] {
        if (fFilename == iValue)
            return;
        fFilename = iValue;
        MarkChanged(cdCOStatus);
    });
}

quint32 TBassVSTPlugin::GetHandle() const
{
    return 0;
}

QList<float> TBassVSTPlugin::GetParams() const
{
    return LockedRead(fParams);
}

QString TBassVSTPlugin::GetScreenObjectRemoteID() const
{
    return LockedRead(fScreenObjectRemoteID);
}

void TBassVSTPlugin::DoAttach()
{
    TBaseBassDSPPlugin::DoAttach();
    throw EBassAudio(QStringLiteral("BASS_VST_ChannelSetDSP: %1").arg(Tr("VST plug-ins cannot run on this system.")));
}

TRef<IConfigValues> TBassVSTPlugin::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseBassDSPPlugin::DoGetConfig();
    // Numbering starts at 0 without gaps, because DoSetConfig stops at the first missing name. A
    // zero is written as "0", not as empty text, so it does not end the list.
    for (qsizetype i = 0; i < fParams.size(); ++i)
        config->SetValue(QStringLiteral("Param%1").arg(i), FormatVSTParameter(fParams.at(i)));
    return config;
}

void TBassVSTPlugin::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseBassDSPPlugin::DoSetConfig(iConfig);
    QList<float> params;
    // A stored list ends at the first missing or empty value; the bound
    // keeps a hand-made file from allocating without end.
    for (int i = 0; i < 100000; ++i) {
        const QString value = iConfig->GetValue(QStringLiteral("Param%1").arg(i));
        if (value.isEmpty())
            break;
        params.append(ParseVSTParameter(value));
    }
    // Without "Param0" the values stay as they were.
    if (!params.isEmpty())
        fParams = params;
}

QString TBassVSTPlugin::GetDefaultCaption() const
{
    // The whole stored text is the caption, folders included.
    return fFilename.isEmpty() ? TBaseBassDSPPlugin::GetDefaultCaption() : fFilename;
}
