/*
 * Adds a waveform display with zoom and reload buttons to the cue editor's top panel. The display
 * keeps no link to the playback position itself: it asks GetCurrentPosition and reports changes to
 * HandleSetPosition, both from the base editor. Selecting a marker in the waveform goes to
 * SelectCueMarker, while zoom requests from the marker lists go the other way, to the display.
 * Zooming is also reachable through text commands that arrive as MSG_EXECUTE.
 */
#include "GUI/ItemEditing/GraphicalCueEditorForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/Waveform/CueMarkerTreeView.h"
#include "GUI/Waveform/WaveformDisplay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMouseEvent>

KV_DEFINE_CLASS(TGraphicalCueEditorForm, [](TClassInfoBuilder<TGraphicalCueEditorForm>&) {})

namespace {

QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cGUICategory = QStringLiteral("gui");
const QString cSection = QStringLiteral("CueEditor");
const QString cWaveformPrefix = QStringLiteral("Waveform");

} // namespace

TGraphicalCueEditorForm::TGraphicalCueEditorForm(QWidget* iOwner, IInterface* iContext, IInstanceData* iInstance)
    : TBaseCueEditorForm(iOwner, iContext, iInstance)
{
    btnZoomIn = AddToolbarButton(QStringLiteral("btnZoomIn"), Translated("Zoom in"));
    btnZoomOut = AddToolbarButton(QStringLiteral("btnZoomOut"), Translated("Zoom out"));
    btnZoomOutFull = AddToolbarButton(QStringLiteral("btnZoomOutFull"), Translated("Zoom out full"));
    btnReload = AddToolbarButton(QStringLiteral("btnReload"), Translated("Reload waveform"));
    btnZoomIn->SetFixedCaption(QStringLiteral("+"));
    btnZoomOut->SetFixedCaption(QStringLiteral("-"));
    btnZoomOutFull->SetFixedCaption(Translated("FULL"));
    btnReload->SetFixedCaption(Translated("RELOAD"));

    for (TCueMarkerTreeView* list : {FavoritesList(), AllMarkersList()})
        list->OnZoomToPosition = [this](QObject*, double iPosition) { HandleZoomToPosition(iPosition); };

    fWaveformDisplay = new TWaveformDisplay(TopPanel(), Instance());
    fWaveformDisplay->setObjectName(QStringLiteral("WaveformDisplay"));
    // Below the toolbar, taking the rest of the panel.
    auto* topLayout = static_cast<QBoxLayout*>(TopPanel()->layout());
    // Relies on the base having given the top panel a box layout with the toolbar at index 0; the
    // cast above is unchecked.
    topLayout->insertWidget(1, fWaveformDisplay, 1);
    // The insertion moved whatever followed the toolbar from index 1 to index 2. A spacer there
    // could take height from the display, so it is removed; takeAt only detaches the layout item,
    // which is why it is deleted here.
    if (QLayoutItem* stretch = topLayout->itemAt(2); stretch && stretch->spacerItem())
        delete topLayout->takeAt(2);
    fWaveformDisplay->OnSelectCueMarker = [this](QObject*, TCuePositionType iType) { SelectCueMarker(iType); };
    fWaveformDisplay->OnSelectCueDataItem = [](QObject*, ICueDataItem*) {};
    fWaveformDisplay->OnGetPosition = [this](QObject*) { return GetCurrentPosition(); };
    fWaveformDisplay->OnSetPosition = [this](QObject*, double iValue) { HandleSetPosition(iValue); };
    // Lets eventFilter see the display's mouse events before the display does.
    fWaveformDisplay->installEventFilter(this);

    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        fWaveformDisplay->SetOptions(TEnumSetConfig<TWaveformOptions>::FromConfig(
            config, cGUICategory, cSection, TWaveformOptions::FromMask(cDefaultOptionMask), cWaveformPrefix,
            QString()));
        // These keys override the skin section the display read itself.
        if (const TRef<IConfigValues> values = config->ReadSectionValues(cGUICategory, cSection))
            fWaveformDisplay->Skin().LoadSkin(*values, cWaveformPrefix);
    } else {
        // Without a configuration the default options apply and the display's skin is left as it
        // is.
        fWaveformDisplay->SetOptions(TWaveformOptions::FromMask(cDefaultOptionMask));
    }

    // DoProcessMessage makes the same three zoom calls for the text commands, so a change to a
    // zoom step belongs in both places. Reloading has a button but no command here.
    connect(btnZoomIn, &QAbstractButton::clicked, this, [this] { fWaveformDisplay->ZoomIn(-1); });
    connect(btnZoomOut, &QAbstractButton::clicked, this, [this] { fWaveformDisplay->ZoomOut(-1); });
    connect(btnZoomOutFull, &QAbstractButton::clicked, this, [this] { fWaveformDisplay->ZoomOutFull(); });
    connect(btnReload, &QAbstractButton::clicked, this, [this] { fWaveformDisplay->ReloadWaveform(); });
}

TGraphicalCueEditorForm::~TGraphicalCueEditorForm()
{
    // The display belongs to the top panel and outlives this destructor body, so its later events
    // must no longer be routed to this form.
    if (fWaveformDisplay)
        fWaveformDisplay->removeEventFilter(this);
}

void TGraphicalCueEditorForm::SetItem(IPlaylistItem* iItem)
{
    // The base goes first, so a display that asks for the position while taking the item is
    // answered for the new one.
    TBaseCueEditorForm::SetItem(iItem);
    // The base calls this during construction, before the display exists.
    if (fWaveformDisplay)
        fWaveformDisplay->SetItem(iItem);
}

void TGraphicalCueEditorForm::ReleaseFile()
{
    TBaseCueEditorForm::ReleaseFile();
    // The base knows nothing of the display, so the display's peak analyzer has to be released
    // separately. The item itself stays set.
    fWaveformDisplay->ReleasePeakAnalyzer();
}

// Puts the marker in the middle of the view: a position of 10.0 gives ZoomTo(8.0, 4.0). A position
// of 1.0 gives a start of -1.0, which is passed on without clamping.
void TGraphicalCueEditorForm::HandleZoomToPosition(double iPosition) { fWaveformDisplay->ZoomTo(iPosition - 2.0, 4.0); }

bool TGraphicalCueEditorForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    if (iWatched == fWaveformDisplay && iEvent->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(iEvent)->button() == Qt::LeftButton) {
        // RunGuarded shows an error from Play(), for instance when no source control can be
        // obtained, instead of letting an exception escape into Qt's event handling.
        RunGuarded([this] { Play(); });
        // Consumes the double click, so the display does not handle it as well; other buttons and
        // events go to the inherited filter.
        return true;
    }
    return TBaseCueEditorForm::eventFilter(iWatched, iEvent);
}

void TGraphicalCueEditorForm::DoProcessMessage(const TMessageRec& iMessage)
{
    // The inherited step runs for each message, including those that the check below turns away.
    TBaseCueEditorForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_EXECUTE || iMessage.Data.isEmpty())
        return;
    const QString command = iMessage.Data.value(0).toString();
    // The comparison is exact and case-sensitive, so "CUEEDITOR ZOOM OUT" does not catch the
    // longer "CUEEDITOR ZOOM OUT FULL", whatever the order of the tests. Other texts fall through
    // without effect here.
    if (command == QLatin1String("CUEEDITOR ZOOM IN"))
        fWaveformDisplay->ZoomIn(-1);
    else if (command == QLatin1String("CUEEDITOR ZOOM OUT"))
        fWaveformDisplay->ZoomOut(-1);
    else if (command == QLatin1String("CUEEDITOR ZOOM OUT FULL"))
        fWaveformDisplay->ZoomOutFull();
}
