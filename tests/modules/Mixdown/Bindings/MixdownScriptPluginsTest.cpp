/*
 * Runs small scripts through the script engine to check that the mixdown functions, the options
 * record and the module's interface can be used from them. The fixture registers the bindings and
 * provides two plugins to the factory: the one under test and a helper whose function TestPlaylist
 * hands the script a playlist. Where a script renders, the test sets that playlist first. It then
 * sets text and output, compiles, executes, and checks the printed text and any files.
 */
#include "modules/Mixdown/Bindings/MixdownScriptPlugins.h"

#include "Classes/Objects/Module.h"
#include "modules/Mixdown/Bindings/MixdownInterfacesBinding.h"
#include "modules/Mixdown/MixdownTestSupport.h"
#include "scripting/KestrovaScript.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Gives scripts the playlist under test.
class TTestPlaylistScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TTestPlaylistScriptPlugin, TBaseScriptPlugin)

public:
    using TBaseScriptPlugin::TBaseScriptPlugin;
    // Static because the test provides just the plugin's class and holds no instance on which it
    // could set the playlist.
    static inline TRef<IPlaylist> sPlaylist;

    void OnCreate(IScript*) override {}
    void OnCompile(IScript* iScript) override
    {
        // Added while the script compiles, but the lambda reads sPlaylist when the script calls
        // the function. The value travels as an IInterface reference, although the script sees an
        // IPlaylist.
        iScript->AddFunction(QStringLiteral("function TestPlaylist: IPlaylist;"), [](const QVariantList&) {
            return QVariant::fromValue(TRef<IInterface>(sPlaylist.Get()));
        });
    }
    void Finalize() override {}
};

KV_DEFINE_CLASS(TTestPlaylistScriptPlugin, [](TClassInfoBuilder<TTestPlaylistScriptPlugin>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TestPlaylistScriptPlugin")));
})

class MixdownScriptPluginsTest : public MixdownTestBase
{
protected:
    void SetUp() override
    {
        MixdownTestBase::SetUp();
        // Bindings and plugins have to be in place before a test compiles its script, which uses
        // their names.
        RegisterMixdownScriptBindings();
        ProvideClass(fFactory.get(), ClassOf<TMixdownScriptPlugin>(), 0);
        ProvideClass(fFactory.get(), ClassOf<TTestPlaylistScriptPlugin>(), 0);
    }
    void TearDown() override
    {
        // The static member outlives the fixture, so the playlist is released here, before the
        // base tears down what it was made with.
        TTestPlaylistScriptPlugin::sPlaylist = nullptr;
        MixdownTestBase::TearDown();
    }

    // Makes a string literal of the script language. The path goes in unchanged, so it must not
    // contain a single quote.
    QString Quoted(const QString& iPath) const { return u'\'' + iPath + u'\''; }
};

TEST_F(MixdownScriptPluginsTest, ScriptsRenderWithTheirFunctions)
{
    TTestPlaylistScriptPlugin::sPlaylist = TwoSongs();
    TKestrovaScript script(&fInstance, nullptr);
    // Covers the three ways to render: with defaults, with rate and regions given, and with an
    // options record that the script changes first. The three paths go into one arg() call, which
    // replaces the markers in a single pass, so a percent sign in a path does no harm.
    script.SetText(QStringLiteral("var o: TMixdownOptions;\n"
                                  "begin\n"
                                  "  MixdownPlaylist(TestPlaylist, %1, effMP3, 128, esmMono);\n"
                                  "  MixdownPlaylistEx(TestPlaylist, %2, effWAV16, 0, esmStereo, 22050, '', [0]);\n"
                                  "  o := DefaultMixdownOptions;\n"
                                  "  if (200 in o.IncludedRegions) and (pitMusic in o.CueSheetItemTypes) then\n"
                                  "    WriteLn('defaults ' + IntToStr(o.SampleRate));\n"
                                  "  o.CreateCueSheet := true;\n"
                                  "  o.IncludedRegions := [0, 1];\n"
                                  "  MixdownPlaylistWithOptions(TestPlaylist, %3, o);\n"
                                  "end.")
                       .arg(Quoted(Path(QStringLiteral("show"))), Quoted(Path(QStringLiteral("ex.wav"))),
                            Quoted(Path(QStringLiteral("options")))));
    QString output;
    script.SetOutput([&](const QString& iText) { output += iText; });
    script.Compile();
    script.Execute();
    // Only the start is compared, as WriteLn adds its line end.
    EXPECT_TRUE(output.startsWith(QStringLiteral("defaults %1").arg(fInstance.GetSystemSampleRate()))) << qPrintable(output);
    EXPECT_EQ(Probe(Path(QStringLiteral("show.mp3")), QStringLiteral("stream=channels")), QStringLiteral("1"));
    EXPECT_EQ(Probe(Path(QStringLiteral("ex.wav")), QStringLiteral("stream=sample_rate")), QStringLiteral("22050"));
    // The two songs last 2 and 3 seconds.
    EXPECT_NEAR(Probe(Path(QStringLiteral("ex.wav")), QStringLiteral("format=duration")).toDouble(), 5.0, 0.05);
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("options.mp3"))));
    // The cue sheet's name builds on the completed file name: "options" becomes "options.mp3",
    // then "options.mp3.cue".
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("options.mp3.cue"))));
}

TEST_F(MixdownScriptPluginsTest, ARenderingErrorReachesTheScript)
{
    // An empty playlist makes the rendering fail. The C++ exception must arrive in the script's
    // except block, where its message can be read, and no file may remain.
    TTestPlaylistScriptPlugin::sPlaylist = fFactory->CreatePlaylist();
    TKestrovaScript script(&fInstance, nullptr);
    script.SetText(QStringLiteral("begin\n"
                                  "  try\n"
                                  "    MixdownPlaylist(TestPlaylist, %1, effWAV16, 0, esmStereo);\n"
                                  "  except\n"
                                  "    on E: Exception do WriteLn('caught ' + E.Message);\n"
                                  "  end;\n"
                                  "end.")
                       .arg(Quoted(Path(QStringLiteral("none.wav")))));
    QString output;
    script.SetOutput([&](const QString& iText) { output += iText; });
    script.Compile();
    script.Execute();
    EXPECT_TRUE(output.startsWith(QStringLiteral("caught "))) << qPrintable(output);
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("none.wav"))));
}

TEST_F(MixdownScriptPluginsTest, TheModuleInterfaceIsDeclaredToScripts)
{
    TKestrovaScript script(&fInstance, nullptr);
    // The variable m is never used: its declaration alone would stop the compilation if the
    // interface were unknown to scripts.
    script.SetText(QStringLiteral("var m: IMixdownModule;\nbegin\n  WriteLn(IID_IMixdownModule);\nend."));
    QString output;
    script.SetOutput([&](const QString& iText) { output += iText; });
    script.Compile();
    script.Execute();
    EXPECT_TRUE(output.contains(QStringLiteral("{EF4899FD-C27C-461A-8E09-AE506EE65970}"))) << qPrintable(output);
}

} // namespace
