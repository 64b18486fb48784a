/*
 * Builds the options page for the cue editor: three check lists on tabs, filled from the
 * configuration and written back by SaveConfig. Selections travel as bit masks between the lists
 * and the typed enum sets. The constructor and SaveConfig must use the same section, keys and
 * waveform filter, or a saved choice would not come back. Without a configuration the page still
 * opens, and saving does nothing.
 */
#include "GUI/Config/Pages/Options/CueEditorConfigPage.h"

#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/CuePositionTypes.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Config/ConfigProgram/OptionCheckList.h"
#include "GUI/Config/Pages/ConfigPageControls.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString cCategory = QStringLiteral("gui");
const QString cSection = QStringLiteral("CueEditor");
const QString cFavoriteMarkers = QStringLiteral("FavoriteMarkers");
// The waveform options share a section with the editor's own options, and this prefix keeps their
// keys apart. Changing it would orphan values already saved.
const QString cWaveformPrefix = QStringLiteral("Waveform");

// The starting selection for the waveform list: handed to the configuration read as its default,
// and used directly when there is no configuration.
TWaveformOptions DefaultWaveformOptions()
{
    return TWaveformOptions{woCurrentPositionLine, woCueData,      woCueDataLabel,    woCueDataPosition, woFadeEnvelope,
                            woVolumeEnvelope,      woTimeline,     woScrollbar,       woMouseNavigation};
}

// The content arrives without a parent and is owned by the new tab from here on, as is the note if
// one is given. The stretch of 1 gives the list the spare height, so the note keeps only what its
// wrapped text needs.
QWidget* Tab(QTabWidget* iTabs, const QString& iCaption, QWidget* iContent, QLabel* iNote = nullptr)
{
    auto* tab = new QWidget(iTabs);
    auto* layout = new QVBoxLayout(tab);
    if (iNote) {
        iNote->setParent(tab);
        iNote->setWordWrap(true);
        layout->addWidget(iNote);
    }
    iContent->setParent(tab);
    layout->addWidget(iContent, 1);
    iTabs->addTab(tab, iCaption);
    return tab;
}

} // namespace

KV_DEFINE_CLASS(TCueEditorConfigPageForm, [](TClassInfoBuilder<TCueEditorConfigPageForm>& b) {
    b.Attribute(ConfigPathAttribute(QStringLiteral("GUI\\Cue Editor")));
})

TWaveformOptions TCueEditorConfigPageForm::ShownWaveformOptions()
{
    // Starts from all members and takes four away, so a waveform option added to the enum later
    // appears on the page unless it is excluded here too.
    TWaveformOptions shown = TEnumSet<TWaveformOptions>::AllValues();
    for (const TWaveformOption hidden : {woVisible, woTitles, woSeeking, woReadOnly})
        shown.Exclude(hidden);
    return shown;
}

TCueEditorConfigPageForm::TCueEditorConfigPageForm(QWidget* iParent, IInstanceData* iInstance)
    : TBaseConfigPageForm(iParent, iInstance)
{
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    layout->addWidget(fTabs);

    fFavorites = new TOptionCheckList(nullptr);
    fFavorites->SetMembersOf<TCuePositionTypes>();
    fOptions = new TOptionCheckList(nullptr);
    fOptions->SetMembersOf<TCueEditorOptions>();
    fWaveform = new TOptionCheckList(nullptr);
    fWaveform->SetMembersOf<TWaveformOptions>(ShownWaveformOptions());
    if (config) {
        // A missing key reads as an empty string and ends up as no favourites, which is the state
        // the note on this tab describes as disabled.
        fFavorites->SetMask(TEnumSet<TCuePositionTypes>::FromString(
                                config->ReadString(cCategory, cSection, cFavoriteMarkers, QString()), {})
                                .Mask());
        fOptions->SetMask(
            TEnumSetConfig<TCueEditorOptions>::FromConfig(config, cCategory, cSection, {}, QString(), QString()).Mask());
        fWaveform->SetMask(TEnumSetConfig<TWaveformOptions>::FromConfigFiltered(config, cCategory, cSection,
                                                                                DefaultWaveformOptions(),
                                                                                cWaveformPrefix, QString(),
                                                                                ShownWaveformOptions())
                               .Mask());
    } else {
        // The intersection keeps hidden members out of the mask. None of the nine defaults is
        // hidden at present, so all of them stay checked.
        fWaveform->SetMask(DefaultWaveformOptions().Mask() & ShownWaveformOptions().Mask());
    }
    Tab(fTabs, PageText("Favorites"), fFavorites,
        new QLabel(PageText("Favorite cue marker types are displayed on a separate page in the Cue Editor for easier "
                            "access. Deselect all to disable this feature.")));
    Tab(fTabs, PageText("Options"), fOptions);
    Tab(fTabs, PageText("Waveform"), fWaveform);
}

void TCueEditorConfigPageForm::SaveConfig()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    // The favourites are stored as one string under a single key, in the text form that the
    // constructor parses with FromString.
    config->WriteString(cCategory, cSection, cFavoriteMarkers,
                        TEnumSet<TCuePositionTypes>::ToString(TCuePositionTypes::FromMask(fFavorites->Mask())));
    TEnumSetConfig<TCueEditorOptions>::ToConfig(config, cCategory, cSection, TCueEditorOptions::FromMask(fOptions->Mask()),
                                                QString(), QString());
    // Passes the same filter as the load, so that reading and writing cover the same members.
    // Without it, the hidden options, which can never be checked here, would be saved as switched
    // off.
    TEnumSetConfig<TWaveformOptions>::ToConfigFiltered(config, cCategory, cSection,
                                                       TWaveformOptions::FromMask(fWaveform->Mask()), cWaveformPrefix,
                                                       QString(), ShownWaveformOptions());
}
