/*
 * Shows and stores the settings of a live feed item on one page of the item properties dialog.
 * Delay and record device are moved between item and controls by DoLoadItem and DoSaveItem, while
 * fade in and silence detection are bound to item attributes in the class registration. Both
 * methods run the base class first and then do nothing more if the item is no live feed.
 */
#include "Playout/Forms/ItemEditing/LiveFeedEditPlaylistItemPageForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"

#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

using ItemPages::Translated;

KV_DEFINE_CLASS(TLiveFeedEditPlaylistItemPageForm, [](TClassInfoBuilder<TLiveFeedEditPlaylistItemPageForm>& b) {
    using F = TLiveFeedEditPlaylistItemPageForm;
    b.Attribute(ClassIDAttribute(QStringLiteral("LiveFeed")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Live Feed")));
    b.Attribute(ClassPriorityAttribute(1));
    // Binds the edit to the item attribute "FadeIn". DoLoadItem and DoSaveItem below do not touch
    // this field or the next one, so removing a binding would leave its edit without a link to the
    // item.
    b.Field("edFadeIn", &F::edFadeIn, LinkToAttribute(QStringLiteral("FadeIn"), QString(), 0));
    b.Field("edSilenceDetection", &F::edSilenceDetection, LinkToAttribute(QStringLiteral("SilenceDetection"), QString(), 0));
})

namespace {

constexpr int cLiveFeedInputCount = 16;

} // namespace

TLiveFeedEditPlaylistItemPageForm::TLiveFeedEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Translated("Settings"), this);
    auto* form = new QFormLayout(group);
    edDelay = new QLineEdit(group);
    // Three decimals match the precision with which DoLoadItem writes the delay.
    edDelay->setValidator(new QDoubleValidator(0, 1e6, 3, edDelay));
    cbDevice = new QComboBox(group);
    // Row 0 is input 1, so a row is the device index minus one; load and save rely on this.
    for (int index = 1; index <= cLiveFeedInputCount; ++index)
        cbDevice->addItem(Translated("Live Feed Input %1").arg(index));
    edFadeIn = new QLineEdit(group);
    edFadeIn->setValidator(new QIntValidator(0, 1000000, edFadeIn));
    edSilenceDetection = new QLineEdit(group);
    edSilenceDetection->setValidator(new QIntValidator(0, 1000000, edSilenceDetection));
    form->addRow(Translated("Delay (seconds):"), edDelay);
    form->addRow(Translated("Record device:"), cbDevice);
    form->addRow(Translated("Fade in duration (seconds):"), edFadeIn);
    form->addRow(Translated("Silence detection (seconds):"), edSilenceDetection);
    layout->addWidget(group);
    layout->addStretch(1);
}

TLiveFeedEditPlaylistItemPageForm::~TLiveFeedEditPlaylistItemPageForm() = default;

bool TLiveFeedEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    // The page is offered just for items that provide the live feed interface.
    return Query<ILiveFeedPlaylistItem>(iItemInfo.Item.Get()) != nullptr;
}

void TLiveFeedEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    const TRef<ILiveFeedPlaylistItem> feed = Query<ILiveFeedPlaylistItem>(Item());
    if (!feed)
        return;
    const int index = feed->GetRecordDeviceIndex() - 1;
    // Device 3 selects row 2. Index 0 gives -1, which clears the selection.
    cbDevice->setCurrentIndex(index >= 0 && index < cbDevice->count() ? index : -1);
    const double delay = feed->GetDelay();
    // The pattern cuts trailing zeros and a bare decimal point: 2.5 is written as "2.500" and
    // shown as "2.5", 10 as "10.000" and shown as "10". A delay of 0 shows as an empty edit.
    edDelay->setText(delay > 0 ? QString::number(delay, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$")))
                               : QString());
}

void TLiveFeedEditPlaylistItemPageForm::DoSaveItem()
{
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    const TRef<ILiveFeedPlaylistItem> feed = Query<ILiveFeedPlaylistItem>(Item());
    if (!feed)
        return;
    // With nothing selected currentIndex is -1, so 0 is stored.
    feed->SetRecordDeviceIndex(cbDevice->currentIndex() + 1);
    // Empty or unreadable text stores a delay of 0, which loads again as an empty edit.
    feed->SetDelay(StrToFloatAnySepDef(edDelay->text(), 0.0));
}
