/*
 * Builds two fixed lists of pane classes afresh on each call; nothing is registered or kept here,
 * and since the callers take the order over, moving an entry moves it in the menu.
 */
#include "GUI/Browsers/BrowserPaneClasses.h"

#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/ClockBrowserForm.h"
#include "GUI/Browsers/CommentViewerBrowserForm.h"
#include "GUI/Browsers/LEDClockBrowserForm.h"
#include "GUI/Browsers/PlaylistFileBrowserForm.h"
#include "GUI/Browsers/RecycleBinBrowserForm.h"

QList<TClass> BrowserPaneClasses()
{
    return {ClassOf<TRecycleBinBrowserForm>(), ClassOf<TDirectoryBrowserForm>(),
            ClassOf<TDirectoryTreeBrowserForm>(), ClassOf<TPlaylistFileBrowserForm>()};
}

QList<TClass> ClockBrowserPaneClasses()
{
    return {ClassOf<TClockBrowserForm>(), ClassOf<TLEDClockBrowserForm>(), ClassOf<TCommentViewerBrowserForm>()};
}
