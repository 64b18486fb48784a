/*
 * Checks the form for the output file format in both directions: Load fills the widgets from a
 * settings object, and Save writes them back with the extension cleaned up. The enumeration tables
 * are registered before a form is built. The combo boxes are addressed by enumeration value, so
 * their entries must keep the order of the enumerations.
 */
#include "modules/BassAudio/Forms/FileEncoderSettingsConfigForm.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

TEST(FileEncoderSettingsConfigFormTest, ShowsAndStoresTheSettings)
{
    RegisterBassAudioEnumerationTables();
    TFakeInstanceData instance;
    const TRef<TBassFileEncoderSettings> settings = MakeInstanceObject<TBassFileEncoderSettings>(&instance);
    settings->SetBitrate(192);
    settings->SetMode(esmMono);
    TBassFileEncoderSettingsConfigForm form(nullptr, nullptr, &instance);
    form.Load(settings.Get());
    // The format was not set above, so MP3 is the default of new settings.
    EXPECT_EQ(form.FormatCombo()->currentIndex(), int(effMP3));
    EXPECT_EQ(form.BitrateEdit()->value(), 192);
    EXPECT_EQ(form.ModeCombo()->currentIndex(), int(esmMono));
    form.FormatCombo()->setCurrentIndex(int(effOgg));
    // Blanks, dots and a folder separator in one text, to show that saving keeps only the name
    // part.
    form.ExtensionEdit()->setText(QStringLiteral(" ../oga "));
    form.Save(settings.Get());
    EXPECT_EQ(settings->GetAudioFormat(), effOgg);
    // Changing the format must not disturb the mode that was loaded.
    EXPECT_EQ(settings->GetMode(), esmMono);
    // A name part only: the dots before it and any folder go.
    EXPECT_EQ(settings->GetFileExtension(), QStringLiteral("oga"));
}

TEST(FileEncoderSettingsConfigFormTest, BitrateAndOptionsOpenOnlyToTheFormatsThatUseThem)
{
    RegisterBassAudioEnumerationTables();
    TFakeInstanceData instance;
    TBassFileEncoderSettingsConfigForm form(nullptr, nullptr, &instance);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Configure Output File Format"));
    // Expected state of the two fields for each format: the lossless ones open neither, while
    // effCustom takes options but no bitrate.
    const struct
    {
        TEncoderFileFormat Format;
        bool Bitrate, Options;
    } rows[] = {{effMP3, true, true},     {effMP2, true, true},    {effOgg, true, true},
                {effOpus, true, true},    {effFLAC, false, false}, {effWAV16, false, false},
                {effCustom, false, true}, {effCustom32, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.Format));
        // Selecting the entry is enough to switch the fields; no load or save is involved.
        form.FormatCombo()->setCurrentIndex(int(row.Format));
        EXPECT_EQ(form.BitrateEdit()->isEnabled(), row.Bitrate);
        EXPECT_EQ(form.OptionsEdit()->isEnabled(), row.Options);
    }
    const TRef<TBassFileEncoderSettings> settings = MakeInstanceObject<TBassFileEncoderSettings>(&instance);
    form.Load(settings.Get());
    form.MimeTypeEdit()->setText(QStringLiteral("audio/x-test"));
    form.Save(settings.Get());
    EXPECT_EQ(settings->GetMimeType(), QStringLiteral("audio/x-test"));
}

} // namespace
