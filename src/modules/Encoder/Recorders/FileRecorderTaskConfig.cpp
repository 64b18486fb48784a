/*
 * Holds the persistent settings of a recording job. The class registration maps each field to its
 * stored name and default, and the constructor gives every new object encoder settings of its own.
 * The recorder task reads the values, and the settings form edits them.
 */
#include "modules/Encoder/Recorders/FileRecorderTaskConfig.h"

#include "Foundation/KestrovaAttributes.h"
#include "modules/BassAudio/BassAudioModuleIntf.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"

KV_DEFINE_CLASS(TFileRecorderTaskConfig, [](TClassInfoBuilder<TFileRecorderTaskConfig>& b) {
    b.Implements<IFileRecorderTaskConfig>();
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Recording Task")));
    using C = TFileRecorderTaskConfig;
    // The strings are the names under which values are stored and to which the form links its
    // controls; changing one cuts off settings saved earlier. The defaults repeat the initial
    // values of the members and should be changed together with them.
    b.Field("fInputNumber", &C::fInputNumber, PersistentIntegerAttribute(QStringLiteral("InputNumber"), 1));
    b.Field("fFilename", &C::fFilename, PersistentStringAttribute(QStringLiteral("Filename"), QString()));
    b.Field("fRecordingID", &C::fRecordingID, PersistentStringAttribute(QStringLiteral("RecordingID"), QString()));
    b.Field("fDuration", &C::fDuration, PersistentIntegerAttribute(QStringLiteral("Duration"), 0));
    b.Field("fEncoderSettingsOverride", &C::fEncoderSettingsOverride,
            PersistentBooleanAttribute(QStringLiteral("EncoderSettingsOverride"), false));
    b.Field("fEncoderSettings", &C::fEncoderSettings,
            PersistentBaseConfigObjectAttribute(QStringLiteral("EncoderSettings")));
    b.Field("fCopyFilename", &C::fCopyFilename, PersistentStringAttribute(QStringLiteral("CopyFilename"), QString()));
    b.Field("fDeleteOriginalFile", &C::fDeleteOriginalFile,
            PersistentOnOffAttribute(QStringLiteral("DeleteOriginalFile"), false));
    b.Field("fCueSheetEnabled", &C::fCueSheetEnabled, PersistentOnOffAttribute(QStringLiteral("CueSheetEnabled"), false));
    b.Field("fCueSheetItemTypes", &C::fCueSheetItemTypes,
            PersistentEnumSetListAttribute(QStringLiteral("CueSheetItemTypes"), QStringLiteral("All"), false, 0, 1));
})

TFileRecorderTaskConfig::TFileRecorderTaskConfig(IInstanceData* iInstance)
    : TSerializableObject(iInstance)
    , fCueSheetItemTypes(TPlaylistItemTypes::FromMask(0xFFFFFFFFu))
{
    const TRef<TBassFileEncoderSettings> settings = MakeInstanceObject<TBassFileEncoderSettings>(iInstance);
    const TRef<IBassAudioModule> engine = GetBassAudioModule(iInstance);
    // The defaults are copied into a separate object, so editing this job's format does not change
    // the audio module's. Without the module the new settings keep their own initial values.
    if (const TRef<IFileEncoderSettings> defaults = engine ? engine->GetDefaultFileEncoderSettings() : TRef<IFileEncoderSettings>())
        settings->Assign(Query<ISerializable>(defaults.Get()).Get());
    fEncoderSettings = TRef<IFileEncoderSettings>(settings);
}

TFileRecorderTaskConfig::~TFileRecorderTaskConfig() = default;

TRef<IFileEncoderSettings> TFileRecorderTaskConfig::GetEncoderSettings() const
{
    // The lock covers only fetching the reference; the caller gets the live object, not a copy.
    return LockedRead(fEncoderSettings);
}
