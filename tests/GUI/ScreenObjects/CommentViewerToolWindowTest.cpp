// The comment viewer screen object: its stored keys, the commands a TCP
// remote sends it (socat), items dropped on it, and its dialog.

#include "GUI/ScreenObjects/CommentViewerToolWindow.h"
#include "GUI/ScreenObjects/CommentViewerToolWindowConfig.h"
#include "GUI/ScreenObjects/CommentViewerToolWindowConfigForm.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"
#include "GUI/ScreenObjects/BaseStatusToolWindowForm.h"
#include "GUI/Skins/SkinPalette.h"
#include "Playlist/Items/DummyPlaylistItem.h"
#include "Playlist/Playlists/Playlist.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Support/ExternalProcess.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The tests compare the configuration object with the memo of the window that FormOf makes from
// it. Text reaches the memo in two ways, by a remote's TEXT and LOAD commands and by HandleDrop,
// and both are checked through the memo's plain text. Configuration goes through the stored keys
// or the dialog.
class CommentViewerToolWindowTest : public ScreenObjectTest
{
protected:
    TRef<TCommentViewerToolWindowConfigObject> NewViewer()
    {
        const TRef<TCommentViewerToolWindowConfigObject> object = Make<TCommentViewerToolWindowConfigObject>();
        object->SetRemoteID(QStringLiteral("CV1"));
        return object;
    }

    // The item has nothing set but its comment; a null string gives an item whose comment is
    // empty.
    TRef<IPlaylistItem> ItemWithComment(const QString& iComment)
    {
        const TRef<IPlaylistItem> item = MakeInstanceObject<TDummyPlaylistItem>(&Instance());
        item->SetComment(iComment);
        return item;
    }

    // Returns void because ASSERT_TRUE needs that, so a failed open ends this helper and not the
    // calling test. The file is closed when the function returns, which puts the bytes on disk
    // before a LOAD asks for them.
    static void WriteFile(const QString& iPath, const QByteArray& iBytes)
    {
        QFile file(iPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iBytes);
    }
};

TEST_F(CommentViewerToolWindowTest, KeysDefaultsAndAlignment)
{
    const TRef<TCommentViewerToolWindowConfigObject> object = NewViewer();
    EXPECT_EQ(object->GetCaption(), QStringLiteral("Comment Viewer"));
    EXPECT_TRUE(object->GetCapabilities().Contains(twcExecuteCommand));
    EXPECT_EQ(object->GetFont().Name, QStringLiteral("Arial"));
    EXPECT_EQ(object->GetFont().Size, 14);
    EXPECT_EQ(object->GetBackgroundColor(), clWindow);
    const QStringList keys = KeysOf(*object);
    for (const char* key : {"RemoteID", "BackgroundColor", "FontName", "FontSize", "FontStyle", "FontColor", "Alignment"})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;
    // The order of the keys is checked, not only their presence: the background comes before the
    // font, and the alignment is last.
    EXPECT_LT(keys.indexOf(QStringLiteral("BackgroundColor")), keys.indexOf(QStringLiteral("FontName")));
    EXPECT_EQ(keys.last(), QStringLiteral("Alignment"));

    // Center is not the default, so the next check can tell an alignment that was kept from one
    // that was reset.
    Read(*object, {"Alignment=Center", "FontSize=20"});
    EXPECT_EQ(object->GetAlignment(), taCenter);
    EXPECT_EQ(object->GetFont().Size, 20);
    Read(*object, {"Alignment=Middle"});
    EXPECT_EQ(object->GetAlignment(), taCenter) << "an unknown word keeps the alignment";

    const auto form = FormOf<TCommentViewerToolWindowForm>(*object);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->GetPreferredHeight(), 200);
    // A text option's alignment can also hold vertical flags; the mask leaves the horizontal part
    // for the comparison.
    EXPECT_EQ(form->Memo()->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// The remote's lines, as socat sends them; each check follows a probe
// command that arrived after them.
TEST_F(CommentViewerToolWindowTest, CommandsFromATCPRemote)
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is needed";
    const TRef<TCommentViewerToolWindowConfigObject> viewer = NewViewer();
    const auto form = FormOf<TCommentViewerToolWindowForm>(*viewer);
    // The viewer's text often has to stay unchanged, which cannot be waited for. This status
    // display gives send() a change that can.
    const TRef<TStatusDisplayToolWindowConfigObject> probeObject = Make<TStatusDisplayToolWindowConfigObject>();
    probeObject->SetRemoteID(QStringLiteral("P"));
    const auto probe = FormOf<TStatusDisplayToolWindowForm>(*probeObject);
    ASSERT_TRUE(form && probe);

    const TRef<TTCPServerRemote> server = Make<TTCPServerRemote>();
    server->SetField(QStringLiteral("Port"), 0);
    server->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
    // LOAD needs this permission. The last part of the test takes it away again.
    server->SetField(QStringLiteral("AllowFileCommands"), true);
    fController->Add(server.Get());
    server->SetActive(true);
    ASSERT_NE(server->ListeningPort(), 0);
    // Each call opens a connection of its own and ends with a probe command for the state that the
    // probe does not have. When the probe has changed, the lines sent before it have been handled.
    const auto send = [&](const QByteArray& iLines) {
        const bool probeState = !probe->GetState();
        const TProcessResult socat = RunExternal(
            QStringLiteral("socat"), {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(server->ListeningPort())},
            iLines + (probeState ? "P ON\n" : "P OFF\n"), 60000);
        EXPECT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();
        return ProcessEventsUntil([&] { return probe->GetState() == probeState; });
    };
    // Reads the memo anew at each call, so every check sees the text of that moment.
    const auto text = [&] { return form->Memo()->toPlainText(); };

    ASSERT_TRUE(send("CV1 TEXT Hello world\n"));
    EXPECT_EQ(text(), QStringLiteral("Hello world"));
    // Each of the three lines would leave a visible trace if it were accepted: "lower", an empty
    // text or "x".
    ASSERT_TRUE(send("CV1 text lower\nCV1 TEXT\nCV1 Text x\n"));
    EXPECT_EQ(text(), QStringLiteral("Hello world")) << "words compared with case; TEXT alone does nothing";
    // The pair of quotes alone empties the memo, whereas TEXT without an argument leaves it as it
    // was.
    ASSERT_TRUE(send("CV1 TEXT \"\"\n"));
    EXPECT_EQ(text(), QString());
    // On the wire this is a backslash and the letter n, not a line break. Quotes within a longer
    // text are shown as they are.
    ASSERT_TRUE(send("CV1 TEXT \\n and \"quotes\" stay\n"));
    EXPECT_EQ(text(), QStringLiteral("\\n and \"quotes\" stay")) << "no escapes";

    const QString root = QDir(fTest.RootFolder()).absolutePath();
    // The umlauts take two bytes each in UTF-8, so a wrong decoding would show. The line break at
    // the end must survive too.
    WriteFile(root + QStringLiteral("/script.txt"), QStringLiteral("Grüße aus Köln\nZeile 2\n").toUtf8());
    ASSERT_TRUE(send("CV1 LOAD script.txt\n"));
    EXPECT_EQ(text(), QStringLiteral("Grüße aus Köln\nZeile 2\n")) << "a relative name lies in the root folder";

    // What cannot be read, or may not be, keeps the text.
    QByteArray big(cMaxCommentFileSize + 1, 'x');
    // One byte over the limit, the smallest file that is too large.
    WriteFile(root + QStringLiteral("/big.txt"), big);
    QTemporaryDir outside;
    WriteFile(outside.filePath(QStringLiteral("secret.txt")), "secret");
    // None of these loads may change the text, so they can share one send. The probe at the end
    // also shows that the remote still carries out commands after the refusals.
    ASSERT_TRUE(send("CV1 LOAD missing.txt\nCV1 LOAD big.txt\nCV1 LOAD " +
                     outside.filePath(QStringLiteral("secret.txt")).toUtf8() + "\nCV1 LOAD ../" +
                     QDir(root).relativeFilePath(outside.filePath(QStringLiteral("secret.txt"))).toUtf8() + "\n"));
    EXPECT_EQ(text(), QStringLiteral("Grüße aus Köln\nZeile 2\n"));

    // A remote without file commands may not load at all.
    server->SetField(QStringLiteral("AllowFileCommands"), false);
    // The file is small, readable and in the root folder, so only the permission can stop it. The
    // setting is changed while the server runs and must hold for the next connection.
    WriteFile(root + QStringLiteral("/other.txt"), "other");
    ASSERT_TRUE(send("CV1 LOAD other.txt\n"));
    EXPECT_EQ(text(), QStringLiteral("Grüße aus Köln\nZeile 2\n"));
}

// HandleDrop is called directly with a drop that the test puts together, so no mouse is involved.
TEST_F(CommentViewerToolWindowTest, ADropShowsTheFirstItemsComment)
{
    const TRef<TCommentViewerToolWindowConfigObject> viewer = NewViewer();
    const auto form = FormOf<TCommentViewerToolWindowForm>(*viewer);
    ASSERT_TRUE(form);
    form->Memo()->setPlainText(QStringLiteral("before"));
    TPlaylistDropInfo info;
    // The list exists but is empty, which is the case of a drop without items.
    info.Items = MakeInstanceObject<TPlaylist>(&Instance());
    form->HandleDrop(info);
    EXPECT_EQ(form->Memo()->toPlainText(), QStringLiteral("before")) << "a drop of nothing changes nothing";
    for (const char* comment : {"Spot script: 30 s", "second", "third"})
        info.Items->Add(ItemWithComment(QLatin1String(comment)).Get());
    // All three comments differ, so the text shows that the first item was taken, not the last or
    // a mixture.
    form->HandleDrop(info);
    EXPECT_EQ(form->Memo()->toPlainText(), QStringLiteral("Spot script: 30 s"));
    info.Items->Clear();
    // An item without a comment clears the memo, unlike a drop without items, which left it alone.
    info.Items->Add(ItemWithComment(QString()).Get());
    form->HandleDrop(info);
    EXPECT_EQ(form->Memo()->toPlainText(), QString());
}

TEST_F(CommentViewerToolWindowTest, TheDialogStoresItsFontColourAsAFixedColour)
{
    const TRef<TCommentViewerToolWindowConfigObject> object = NewViewer();
    TFontConfig font = object->GetFont();
    // The colour starts as one of the skin's, so the fixed mode expected at the end must come from
    // the dialog.
    font.Color = TColorConfig(sfWindowTextNormal);
    object->SetFont(font);
    TCommentViewerToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.Pages()->tabText(0), QStringLiteral("Appearance"));
    // A new viewer is aligned to the left. Checking the right button later unchecks this one, as
    // the radio buttons exclude each other.
    EXPECT_TRUE(dialog.LeftButton()->isChecked());
    EXPECT_EQ(dialog.Preview()->toPlainText(), QStringLiteral("This is a demo comment."));
    // Stands in for the font dialog, which returns the colour together with the font. Both pickers
    // must be set before ChangeFont and ChangeBackgroundColor call them.
    dialog.PickFont = [](QFont& ioFont, QColor& ioColor, QWidget*) {
        ioFont.setPointSize(18);
        ioFont.setBold(true);
        ioColor = QColor(0x10, 0x20, 0x30);
        return true;
    };
    dialog.PickColor = [](QColor& ioColor, QWidget*) {
        ioColor = QColor(0xF0, 0xE0, 0xD0);
        return true;
    };
    dialog.ChangeFont();
    dialog.ChangeBackgroundColor();
    dialog.RightButton()->setChecked(true);
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(object->GetFont().Size, 18);
    EXPECT_EQ(object->GetFont().Style, TFontStyles(fsBold));
    EXPECT_EQ(object->GetFont().Color.Mode, cmFixed);
    // The three channels differ from each other, so a conversion that swapped red and blue would
    // fail here.
    EXPECT_EQ(TColorToQColor(object->GetFont().Color.FixedColor), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(TColorToQColor(object->GetBackgroundColor()), QColor(0xF0, 0xE0, 0xD0));
    EXPECT_EQ(object->GetAlignment(), taRightJustify);
}

} // namespace
