/*
 * Builds the form page for stream items. The constructor creates four controls and lays them out
 * with their labels, and the class registration ties each control field to an item property by
 * name, so the page has no load or save code of its own. SupportsItem decides by the item's
 * interface, not its class.
 */
#include "Playout/Forms/ItemEditing/StreamEditPlaylistItemPageForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

using ItemPages::Translated;

KV_DEFINE_CLASS(TStreamEditPlaylistItemPageForm, [](TClassInfoBuilder<TStreamEditPlaylistItemPageForm>& b) {
    using F = TStreamEditPlaylistItemPageForm;
    b.Attribute(ClassIDAttribute(QStringLiteral("Stream")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Stream")));
    b.Attribute(ClassPriorityAttribute(1));
    // A control needs such a link besides its creation in the constructor: the link is what ties
    // the field to a property of the item.
    b.Field("edURL", &F::edURL, LinkToAttribute(QStringLiteral("URL"), QString(), 0));
    b.Field("udTimeout", &F::udTimeout, LinkToAttribute(QStringLiteral("Timeout"), QString(), 0));
    b.Field("edFadeIn", &F::edFadeIn, LinkToAttribute(QStringLiteral("FadeIn"), QString(), 0));
    b.Field("edSilenceDetection", &F::edSilenceDetection, LinkToAttribute(QStringLiteral("SilenceDetection"), QString(), 0));
})

TStreamEditPlaylistItemPageForm::TStreamEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* form = new QFormLayout(this);
    edURL = new QLineEdit(this);
    // The spin box keeps its value for text it cannot read, and a typed
    // number moves it at once.
    udTimeout = new QSpinBox(this);
    udTimeout->setRange(0, 100);
    udTimeout->setKeyboardTracking(true);
    edFadeIn = new QLineEdit(this);
    // Whole numbers from 0 to 1000000 can be typed, so "-5" is refused. The edit is the
    // validator's parent because setValidator takes no ownership.
    edFadeIn->setValidator(new QIntValidator(0, 1000000, edFadeIn));
    edSilenceDetection = new QLineEdit(this);
    edSilenceDetection->setValidator(new QIntValidator(0, 1000000, edSilenceDetection));
    // The row has no parent yet; addRow below hands it to the form layout. The stretch keeps the
    // hint next to the spin box.
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(udTimeout);
    timeoutRow->addWidget(new QLabel(Translated("(0 = retry forever)"), this));
    timeoutRow->addStretch(1);
    form->addRow(Translated("Stream URL"), edURL);
    form->addRow(Translated("Reconnect timeout after lost connection:"), timeoutRow);
    form->addRow(Translated("Fade in duration (seconds):"), edFadeIn);
    form->addRow(Translated("Silence detection (seconds):"), edSilenceDetection);
}

TStreamEditPlaylistItemPageForm::~TStreamEditPlaylistItemPageForm() = default;

bool TStreamEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return Query<IStreamPlaylistItem>(iItemInfo.Item.Get()) != nullptr;
}
