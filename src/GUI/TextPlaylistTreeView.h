#pragma once

// TTextPlaylistTreeView: a read-only list of a playlist's items as text, one
// line per item with its artist, title and duration.
//
// Its context (an IStrings of Name=Value lines, may be null) names under
// "ColumnConfigSection" where its column layout belongs. The view does not
// observe the list: whoever changes the list calls Refresh (there is no
// GUI-thread message queue to tell it yet). A GUI object: use it on the GUI
// thread.

#include "Foundation/Interface.h"

#include <QString>
#include <QTreeWidget>

class IInterface;
class IPlaylist;

class TTextPlaylistTreeView : public QTreeWidget
{
public:
    TTextPlaylistTreeView(QWidget* iParent, IInterface* iContext);
    ~TTextPlaylistTreeView() override;

    QString ColumnConfigSection() const { return fColumnConfigSection; }

    // Shows iList (null: nothing) as it stands now; the view keeps a reference.
    void SetList(IPlaylist* iList);
    IPlaylist* List() const { return fList.Get(); }
    void Refresh();

private:
    QString fColumnConfigSection;
    TRef<IPlaylist> fList;
};
