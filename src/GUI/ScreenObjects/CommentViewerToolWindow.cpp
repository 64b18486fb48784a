/*
 * Fills a read-only memo from two sources: a playlist item dropped on it, or a TEXT or LOAD
 * command; each new text replaces the one before. The constructor builds the memo, ApplyConfig
 * puts the configured font, background and alignment on it, and RestorePosition attaches the drop
 * target that leads to HandleDrop. The destructor undoes that last step before the widgets go.
 */
#include "GUI/ScreenObjects/CommentViewerToolWindow.h"

#include "Classes/Instance/CommandFilePath.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/ScreenObjects/BaseTextToolWindowForm.h"
#include "GUI/ScreenObjects/CommentViewerToolWindowConfig.h"
#include "GUI/Skins/SkinManager.h"
#include "GUI/Skins/SkinPalette.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TCommentViewerToolWindowForm, [](TClassInfoBuilder<TCommentViewerToolWindowForm>& b) {
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Comment Viewer")));
})

namespace {

// The text of a file's bytes: UTF-16 or UTF-8 by a byte-order mark, else UTF-8.
QString DecodeText(const QByteArray& iBytes)
{
    // Empty when the bytes carry no mark, which selects UTF-8 below. FF FE 41 00 is read as
    // little-endian UTF-16 and gives "A".
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(iBytes);
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(iBytes);
    // A mark that survives decoding would stay in the memo as an invisible first character.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

TCommentViewerToolWindowForm::TCommentViewerToolWindowForm(QWidget* iOwner, IFormConfigObject* iObject,
                                                           IInterface* iContext, IInstanceData* iInstance)
    : TBaseToolWindowForm(iOwner, iObject, iContext, iInstance)
{
    auto* layout = new QVBoxLayout(MainPanel());
    layout->setContentsMargins(0, 0, 0, 0);
    memComment = new QPlainTextEdit(MainPanel());
    memComment->setReadOnly(true);
    memComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // A starting font, kept only until ApplyConfig finds a configuration object.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    memComment->setFont(font);
    layout->addWidget(memComment);
}

TCommentViewerToolWindowForm::~TCommentViewerToolWindowForm()
{
    // The target filters the memo's events: it goes first.
    delete fDropTarget;
    fDropTarget = nullptr;
}

void TCommentViewerToolWindowForm::ApplyConfig()
{
    TBaseToolWindowForm::ApplyConfig();
    // An object without this interface leaves the memo with the look the constructor gave it.
    const TRef<ICommentViewerToolWindow> object = Query<ICommentViewerToolWindow>(ConfigObject());
    if (!object)
        return;
    AssignConfiguredFont(SkinManager(), *memComment, object->GetFont());
    // Read after the font step, so that a colour set there stays; only the Base role changes here.
    QPalette palette = memComment->palette();
    palette.setColor(QPalette::Base, TColorToQColor(ResolveSkinColor(SkinManager(), TColorConfig(object->GetBackgroundColor()))));
    memComment->setPalette(palette);
    // The alignment belongs to the document, not to single paragraphs, so it also covers text that
    // arrives later.
    QTextOption option = memComment->document()->defaultTextOption();
    option.setAlignment(AlignmentToQt(object->GetAlignment()));
    memComment->document()->setDefaultTextOption(option);
}

int TCommentViewerToolWindowForm::GetPreferredHeight() const { return 200; }

void TCommentViewerToolWindowForm::RestorePosition()
{
    TBaseToolWindowForm::RestorePosition();
    // A second call keeps the existing target instead of installing another.
    if (fDropTarget)
        return;
    // A scroll area gets its drag and drop events through the viewport, so the target watches that
    // and not the memo.
    fDropTarget = new TPlaylistDropTarget(Instance(), memComment->viewport());
    // Accepts every drag; HandleDrop sorts out the empty ones.
    fDropTarget->SetOnCanDrop([](QWidget*, const TPlaylistDropInfo&, bool& ioAccept) { ioAccept = true; });
    fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) { HandleDrop(iInfo); });
}

void TCommentViewerToolWindowForm::HandleDrop(const TPlaylistDropInfo& iInfo)
{
    // A drop without items keeps the present text, whereas a null first item below clears it.
    if (!iInfo.Items || iInfo.Items->GetCount() == 0)
        return;
    const TRef<IPlaylistItem> item = iInfo.Items->GetItem(0);
    memComment->setPlainText(item ? item->GetComment() : QString());
}

void TCommentViewerToolWindowForm::DoExecuteCommand(const QString& iCommand)
{
    // The dot also matches line breaks, so a text of several lines is taken whole. "TEXT   two
    // words" gives "two  words": blanks after the word TEXT are eaten, later ones stay.
    static const QRegularExpression text(QStringLiteral("^TEXT\\s+(.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // Unlike TEXT, this needs at least one character for the file name.
    static const QRegularExpression load(QStringLiteral("^LOAD\\s+(.+)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch match = text.match(iCommand); match.hasMatch()) {
        const QString value = match.captured(1);
        // Only the bare pair of quotes clears; a quoted word is shown with its quotes.
        if (value == QLatin1String("\"\""))
            memComment->clear();
        else
            memComment->setPlainText(value);
        return;
    }
    if (const QRegularExpressionMatch match = load.match(iCommand); match.hasMatch()) {
        // Raises before the memo is touched; the window's message handling
        // reports it.
        const QByteArray bytes = ReadFileBytes(CommandFilePath(Instance(), match.captured(1)), cMaxCommentFileSize);
        memComment->setPlainText(DecodeText(bytes));
    }
}
