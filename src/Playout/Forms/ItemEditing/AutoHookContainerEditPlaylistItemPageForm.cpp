/*
 * Offers a single spin box for the number of songs in an automatic hook container. The control is
 * linked to the item's "Count" attribute in the class definition, so the page has no load or save
 * code of its own and only decides which items it supports.
 */
#include "Playout/Forms/ItemEditing/AutoHookContainerEditPlaylistItemPageForm.h"

#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"

#include <QFormLayout>
#include <QSpinBox>

using ItemPages::Translated;

KV_DEFINE_CLASS(TAutoHookContainerEditPlaylistItemPageForm,
                [](TClassInfoBuilder<TAutoHookContainerEditPlaylistItemPageForm>& b) {
                    using F = TAutoHookContainerEditPlaylistItemPageForm;
                    b.Attribute(ClassIDAttribute(QStringLiteral("AutoHookContainer")));
                    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Hook Container")));
                    b.Attribute(ClassPriorityAttribute(1));
                    // This link is the only connection between the spin box and the item; without
                    // it the number would be neither loaded nor saved here.
                    b.Field("udCount", &F::udCount, LinkToAttribute(QStringLiteral("Count"), QString(), 0));
                })

TAutoHookContainerEditPlaylistItemPageForm::TAutoHookContainerEditPlaylistItemPageForm(QWidget* iOwner,
                                                                                       IInterface* iContext,
                                                                                       IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* form = new QFormLayout(this);
    udCount = new QSpinBox(this);
    // The spin box clamps to this range, so a stored count of 150 would be shown as 100.
    udCount->setRange(0, 100);
    form->addRow(Translated("Number of songs:"), udCount);
}

TAutoHookContainerEditPlaylistItemPageForm::~TAutoHookContainerEditPlaylistItemPageForm() = default;

bool TAutoHookContainerEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return Query<IAutoHookContainerPlaylistItem>(iItemInfo.Item.Get()) != nullptr;
}
