/*
 * Edits a news container through a copy of its playlist and a column of item pickers. Loading
 * clones the content into fContent and fills the pickers from the container's roles; saving
 * assigns the copy back and writes the item of each picker. A picker change triggers a save of the
 * whole page, so content edits made up to then go along with it. Releasing drops the copy and
 * empties the tree and the pickers.
 */
#include "Playout/Forms/ItemEditing/NewsContainerEditPlaylistItemPageForm.h"

#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Classes/Objects/UpdateObject.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Playlist/Containers/NewsContainerPlaylistItem.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/Forms/ItemEditing/ItemPageTools.h"
#include "Playout/Forms/ItemEditing/PlaylistItemEdit.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

using ItemPages::Translated;

KV_DEFINE_CLASS(TNewsContainerEditPlaylistItemPageForm, [](TClassInfoBuilder<TNewsContainerEditPlaylistItemPageForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NewsContainer")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("News Container")));
    b.Attribute(ClassPriorityAttribute(1));
})

namespace {

constexpr int cRowDistance = 25;
constexpr int cPickerWidth = 400;

} // namespace

TNewsContainerEditPlaylistItemPageForm::TNewsContainerEditPlaylistItemPageForm(QWidget* iOwner, IInterface* iContext,
                                                                               IInstanceData* iInstance)
    : TBaseEditPlaylistItemPageForm(iOwner, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(this);
    fTabs = new QTabWidget(this);
    layout->addWidget(fTabs);

    auto* content = new QWidget(fTabs);
    auto* contentLayout = new QVBoxLayout(content);
    const TRef<IStrings> context = MakeRef<TStringsAdapter>();
    context->SetValue(QStringLiteral("ColumnConfigSection"), QStringLiteral("NewsContainerEdit"));
    fContentEditor = new TTextPlaylistTreeView(content, Instance(), context.Get());
    // The options are read, extended and written back, so those the tree starts with stay set.
    TTextPlaylistTreeViewOptions options = fContentEditor->PlaylistOptions();
    for (const TTextPlaylistTreeViewOption option : {poDragSource, poDragDestination, poEditItem, poEditItemOnDblClick})
        options.Include(option);
    fContentEditor->SetPlaylistOptions(options);
    contentLayout->addWidget(fContentEditor);
    fTabs->addTab(content, Translated("Content"));

    auto* imaging = new QWidget(fTabs);
    // The role number serves as caption index, picker index and enum value at once, so the order
    // of the enum and cRoleCount must stay in step.
    const QStringList captions = TEnum<TNewsContainerItemRole>::GetCaptions();
    for (int role = 0; role < cRoleCount; ++role) {
        auto* label = new QLabel(captions.value(role) + u':', imaging);
        // Rows are placed by hand: role 2 has its label at y = 62 and its picker at y = 58.
        label->move(8, 12 + role * cRowDistance);
        auto* picker = new TPlaylistItemEdit(imaging, Instance());
        picker->setGeometry(200, 8 + role * cRowDistance, cPickerWidth, 22);
        picker->OnItemChange = [this](TPlaylistItemEdit*) { SaveItem(); };
        fPickers[role] = picker;
    }
    // Children placed without a layout give the page no height of its own. Five roles make 16 +
    // 125 = 141, and the last picker ends at 130.
    imaging->setMinimumHeight(16 + cRoleCount * cRowDistance);
    fTabs->addTab(imaging, Translated("Imaging"));
}

TNewsContainerEditPlaylistItemPageForm::~TNewsContainerEditPlaylistItemPageForm() = default;

bool TNewsContainerEditPlaylistItemPageForm::SupportsItem(const TEditPlaylistItemPageItemInfo& iItemInfo) const
{
    return Query<INewsContainerPlaylistItem>(iItemInfo.Item.Get()) != nullptr;
}

void TNewsContainerEditPlaylistItemPageForm::DoLoadItem()
{
    TBaseEditPlaylistItemPageForm::DoLoadItem();
    const TRef<INewsContainerPlaylistItem> news = Query<INewsContainerPlaylistItem>(Item());
    if (!news)
        return;
    fContent = QueryForced<IPlaylist>(news->GetContent()->Clone().Get());
    fContentEditor->SetPlaylist(fContent.Get());
    for (int role = 0; role < cRoleCount; ++role)
        fPickers[role]->SetItem(news->GetItem(static_cast<TNewsContainerItemRole>(role)).Get());
}

void TNewsContainerEditPlaylistItemPageForm::DoSaveItem()
{
    TBaseEditPlaylistItemPageForm::DoSaveItem();
    const TRef<INewsContainerPlaylistItem> news = Query<INewsContainerPlaylistItem>(Item());
    if (!news)
        return;
    // The scope object lives until the method returns, so the content and all the pickers are
    // written within one update.
    const TUpdateScope<IUpdateObject> update(*QueryForced<IUpdateObject>(news.Get()));
    // fContent is null before a load and after a release; the container's content is then left as
    // it is.
    if (fContent)
        news->GetContent()->Assign(fContent.Get());
    for (int role = 0; role < cRoleCount; ++role)
        news->SetItem(static_cast<TNewsContainerItemRole>(role), fPickers[role]->Item());
}

void TNewsContainerEditPlaylistItemPageForm::DoReleaseItem()
{
    TBaseEditPlaylistItemPageForm::DoReleaseItem();
    // The tree lets go of the copy before the page drops its own reference to it.
    fContentEditor->SetPlaylist(nullptr);
    fContent = nullptr;
    for (TPlaylistItemEdit* picker : fPickers)
        picker->SetItem(nullptr);
}
