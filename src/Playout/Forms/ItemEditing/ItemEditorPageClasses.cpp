/*
 * Builds the list of page classes that the item properties dialog offers for a playlist item. Each
 * entry is only class information taken with ClassOf, so no page is created here.
 */
#include "Playout/Forms/ItemEditing/ItemEditorPageClasses.h"

#include "Playout/Forms/ItemEditing/AttributesEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/AutoFileContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/AutoHookContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/ContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/FileEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/GeneralEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/LiveFeedEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/MultiTrackContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/NewsContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/PlaybackEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/RegionContainerEditPlaylistItemPageForm.h"
#include "Playout/Forms/ItemEditing/StreamEditPlaylistItemPageForm.h"

// The list is built anew on each call, and the caller owns its copy. A new page class needs its
// include above and an entry at the right place below, since the position decides the tab order.
QList<TClass> ItemEditorPageClasses()
{
    // Among pages of equal priority the last entry becomes the first tab, so Attributes comes
    // before Playback, and Playback before Stream. Moving a line moves its tab.
    return {ClassOf<TGeneralEditPlaylistItemPageForm>(),
            ClassOf<TFileEditPlaylistItemPageForm>(),
            ClassOf<TLiveFeedEditPlaylistItemPageForm>(),
            ClassOf<TContainerEditPlaylistItemPageForm>(),
            // After "Content": a hook container shows "Hook Container" first.
            ClassOf<TMultiTrackContainerEditPlaylistItemPageForm>(),
            ClassOf<TNewsContainerEditPlaylistItemPageForm>(),
            ClassOf<TAutoFileContainerEditPlaylistItemPageForm>(),
            ClassOf<TRegionContainerEditPlaylistItemPageForm>(),
            ClassOf<TAutoHookContainerEditPlaylistItemPageForm>(),
            ClassOf<TStreamEditPlaylistItemPageForm>(),
            // Playback before Attributes: the tabs show Attributes first.
            ClassOf<TPlaybackEditPlaylistItemPageForm>(),
            ClassOf<TAttributesEditPlaylistItemPageForm>()};
}
