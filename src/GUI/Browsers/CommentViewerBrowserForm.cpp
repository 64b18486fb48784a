/*
 * Shows the comment of a dropped playlist item in a read-only memo. Both constructors build the
 * memo in FormCreate, and LoadSkin and RestorePosition work on it, so they must run after that.
 * RestorePosition attaches the drop target, whose drop handler leads to HandleDrop, the one place
 * that sets the text.
 */
#include "GUI/Browsers/CommentViewerBrowserForm.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/FontData.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TCommentViewerBrowserForm, [](TClassInfoBuilder<TCommentViewerBrowserForm>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("CommentViewerBrowser")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Comment Viewer")));
    b.Attribute(BrowserPaneAttribute(DefaultPaneConstructors<TCommentViewerBrowserForm>()));
})

TCommentViewerBrowserForm::TCommentViewerBrowserForm(QWidget* iOwner, const QString& iCustomCaption,
                                                     IInterface* iContext, IInstanceData* iInstance)
    : TBaseBrowserForm(iOwner, iCustomCaption, iContext, iInstance)
{
    FormCreate();
}

TCommentViewerBrowserForm::TCommentViewerBrowserForm(QWidget* iOwner, ISXMLNode* iXML, IInterface* iContext,
                                                     IInstanceData* iInstance)
    : TBaseBrowserForm(iOwner, iXML, iContext, iInstance)
{
    FormCreate();
}

TCommentViewerBrowserForm::~TCommentViewerBrowserForm()
{
    // The target filters the memo's events: it goes first.
    delete fDropTarget;
    fDropTarget = nullptr;
}

void TCommentViewerBrowserForm::FormCreate()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    memComment = new QPlainTextEdit(this);
    memComment->setObjectName(QStringLiteral("memComment"));
    memComment->setReadOnly(true);
    memComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(memComment);
}

void TCommentViewerBrowserForm::LoadSkin()
{
    ISkinManager* skin = SkinManager();
    if (!skin)
        return;
    const TRef<IConfigValues> values = skin->GetSectionValues(QStringLiteral("CommentViewerBrowser"));
    if (!values)
        return;
    // What the section lacks keeps the memo's current value.
    const QFont current = memComment->font();
    QPalette palette = memComment->palette();
    TFontData font;
    font.Name = current.family();
    font.Size = current.pointSize();
    TFontStyles style;
    if (current.bold())
        style |= fsBold;
    if (current.italic())
        style |= fsItalic;
    if (current.underline())
        style |= fsUnderline;
    if (current.strikeOut())
        style |= fsStrikeOut;
    font.Style = style;
    font.Color = QColorToTColor(palette.color(QPalette::Text));
    values->ReadFont(QString(), font);
    QFont applied = current;
    applied.setFamily(font.Name);
    // setPointSize needs a positive size. A font set in pixels reports a point size of -1, which
    // fails this test and so keeps its pixel size; 0 or 501 from the skin likewise leaves the
    // current size.
    if (font.Size > 0 && font.Size <= 500)
        applied.setPointSize(font.Size);
    applied.setBold(font.Style.testFlag(fsBold));
    applied.setItalic(font.Style.testFlag(fsItalic));
    applied.setUnderline(font.Style.testFlag(fsUnderline));
    applied.setStrikeOut(font.Style.testFlag(fsStrikeOut));
    memComment->setFont(applied);
    palette.setColor(QPalette::Text, TColorToQColor(font.Color));
    // Taken from the memo's own palette, so the present background is the colour to fall back on.
    // Text and background then go back in a single setPalette call.
    const QColor background = palette.color(QPalette::Base);
    palette.setColor(QPalette::Base,
                     TColorToQColor(skin->GetEffectiveColorFromString(
                         values->ReadString(QStringLiteral("BackgroundColor"), QString()), QColorToTColor(background))));
    memComment->setPalette(palette);
}

void TCommentViewerBrowserForm::RestorePosition()
{
    TBaseBrowserForm::RestorePosition();
    // The target is made once, however often the position is restored; a second one would handle
    // the same drop again.
    if (fDropTarget)
        return;
    // The viewport is the widget that receives drag events in a scroll area, not the memo around
    // it.
    fDropTarget = new TPlaylistDropTarget(Instance(), memComment->viewport());
    // Each drop is accepted while it hovers; whether it holds an item is looked at only in
    // HandleDrop.
    fDropTarget->SetOnCanDrop([](QWidget*, const TPlaylistDropInfo&, bool& ioAccept) { ioAccept = true; });
    fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) { HandleDrop(iInfo); });
}

void TCommentViewerBrowserForm::HandleDrop(const TPlaylistDropInfo& iInfo)
{
    // An item without a comment still clears the old text, while a drop without items leaves it
    // standing.
    if (!iInfo.Items || iInfo.Items->GetCount() == 0)
        return;
    const TRef<IPlaylistItem> item = iInfo.Items->GetItem(0);
    memComment->setPlainText(item ? item->GetComment() : QString());
}
