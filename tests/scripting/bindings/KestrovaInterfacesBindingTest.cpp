/*
 * Runs small scripts against real and fake program objects and checks both what the script returns
 * and what changed on the C++ side. RunOn compiles a script and passes a playlist to its Run
 * function; the configuration test instead executes a main block and collects what it writes.
 * Checking the C++ object afterwards shows that the script worked on that object itself and not on
 * a copy.
 */
#include "scripting/bindings/KestrovaInterfacesBinding.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Playlist/Items/FilePlaylistItem.h"
#include "Playlist/Playlists/Playlist.h"
#include "scripting/KestrovaScript.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class KestrovaInterfacesBindingTest : public ::testing::Test
{
protected:
    // The result of the script's function Run(iList) on the playlist.
    QString RunOn(IPlaylist* iPlaylist, const QString& iText)
    {
        // Each call has its own script object, which is gone on return, so the result leaves as a
        // plain string.
        TKestrovaScript script(&fInstance, nullptr);
        script.SetText(iText);
        script.Compile();
        // The playlist travels as a reference to the root interface; the script's parameter
        // declares it as IPlaylist.
        return script.FindProcedure(QStringLiteral("Run"))({QVariant::fromValue(TRef<IInterface>(iPlaylist))}).toString();
    }

    TFakeInstanceData fInstance;
};

TEST_F(KestrovaInterfacesBindingTest, ScriptWalksAPlaylistAndSetsACuePosition)
{
    // Declared before the playlist and the items, so it is destroyed after them.
    const TRealPlaylistRuntime runtime;
    const TRef<TPlaylist> playlist = MakeInstanceObject<TPlaylist>(&fInstance, true);
    const TRef<TFilePlaylistItem> file = MakeInstanceObject<TFilePlaylistItem>(&fInstance);
    file->SetFilename(QStringLiteral("/music/one.mp3"));
    file->SetTitle(QStringLiteral("One"));
    playlist->Add(file.Get());
    // A fake item beside the real file item lets Supports be tested both ways: item 0 gives its
    // file name, item 1 is not a file.
    const TRef<TFakePlaylistItem> other = MakeInstanceObject<TFakePlaylistItem>(&fInstance);
    other->SetTitle(QStringLiteral("Two"));
    playlist->Add(other.Get());

    // The index loop adds "One,Two," and the enumerator "One;Two;", which shows that it starts
    // before the first item. The file name and "|not a file" follow. The last call uses 99, which
    // is no cue position type, and has to raise an error the script can catch, giving "|refused".
    const QString result = RunOn(playlist.Get(), QStringLiteral(
        "function Run(iList: IPlaylist): string;\n"
        "var i: integer; e: IPlaylistEnumerator; item: IPlaylistItem; f: IFilePlaylistItem;\n"
        "begin\n"
        "  Result := '';\n"
        "  for i := 0 to iList.GetCount - 1 do Result := Result + iList.GetItem(i).GetTitle + ',';\n"
        "  e := iList.GetPlaylistEnumerator;\n"
        "  while e.MoveNext do Result := Result + e.GetCurrentItem.GetTitle + ';';\n"
        "  item := iList.GetItem(0);\n"
        "  item.SetCuePosition(ptCueIn, 1.5);\n"
        "  if Supports(item, IID_IFilePlaylistItem, f) then Result := Result + f.GetFilename;\n"
        "  if not Supports(iList.GetItem(1), IID_IFilePlaylistItem) then Result := Result + '|not a file';\n"
        "  try item.SetCuePosition(TCuePositionType(99), 1); except Result := Result + '|refused'; end;\n"
        "end;\n"));
    EXPECT_EQ(result.toStdString(), "One,Two,One;Two;/music/one.mp3|not a file|refused");
    // Still 1.5 and not 1: the refused call changed nothing here.
    EXPECT_DOUBLE_EQ(file->GetCuePosition(ptCueIn), 1.5);
}

// Two references to one program object are the same object for the script.
TEST_F(KestrovaInterfacesBindingTest, ReferencesOfTwoCallsReachOneObject)
{
    const TRealPlaylistRuntime runtime;
    const TRef<TPlaylist> playlist = MakeInstanceObject<TPlaylist>(&fInstance, true);
    playlist->Add(MakeInstanceObject<TFakePlaylistItem>(&fInstance).Get());
    // a and b come from separate GetItem calls, so a title set through one and read through the
    // other proves that they share the item.
    const QString result = RunOn(playlist.Get(), QStringLiteral(
        "function Run(iList: IPlaylist): string;\n"
        "var a, b: IPlaylistItem;\n"
        "begin a := iList.GetItem(0); b := iList.GetItem(0); a.SetTitle('Changed'); Result := b.GetTitle; end;\n"));
    EXPECT_EQ(result.toStdString(), "Changed");
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("Changed"));
}

// The function table's first references lead on to the instance's objects.
TEST_F(KestrovaInterfacesBindingTest, ScriptReachesTheConfigurationThroughTheInstance)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(dir.filePath(QStringLiteral("config")));
    fInstance.SetConfig(config.Get());
    TKestrovaScript script(&fInstance, nullptr);
    QString output;
    // Appends, since one Write with several arguments may arrive in pieces.
    script.SetOutput([&](const QString& iText) { output += iText; });
    // The value is written through Instance.GetConfig and read back through Config, so both must
    // lead to the same configuration. The key 'None' was never written, so its default 7 comes
    // back and the output is "Value 7".
    script.SetText(QStringLiteral(
        "var c: IConfiguration;\n"
        "begin\n"
        "  c := Instance.GetConfig;\n"
        "  c.WriteString('custom', 'Script', 'Key', 'Value');\n"
        "  Write(Config.ReadString('custom', 'Script', 'Key', ''), ' ', c.ReadInteger('custom', 'Script', 'None', 7));\n"
        "end."));
    script.Compile();
    script.Execute();
    // config is a local reference and ends before the fixture's instance, which must not keep
    // pointing to it.
    fInstance.SetConfig(nullptr);
    EXPECT_EQ(output.toStdString(), "Value 7");
    EXPECT_EQ(config->ReadString(QStringLiteral("custom"), QStringLiteral("Script"), QStringLiteral("Key"), QString()),
              QStringLiteral("Value"));
}

}  // namespace
