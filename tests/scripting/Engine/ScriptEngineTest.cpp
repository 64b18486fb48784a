#include "scripting/Engine/ScriptCompiler.h"
#include "scripting/Engine/ScriptTestRun.h"

TEST(ScriptEngineTest, Smoke)
{
    const auto r = RunScriptText(QStringLiteral("var i, s: integer; begin s := 0; for i := 1 to 10 do s := s + i; WriteLn(s); WriteLn('a' + IntToStr(s)); end."));
    EXPECT_TRUE(r.Compiled) << r.Messages.toStdString();
    EXPECT_EQ(r.Output.toStdString(), "55\na55\n");
    EXPECT_EQ(r.Error.toStdString(), "");
}

#include <QDir>
#include <QFile>

// Every script of the corpus prints what its .out file holds; the corpus is
// plain Object Pascal, so the Free Pascal compiler in Delphi mode prints the
// same (scripts/check-script-corpus.sh).
TEST(ScriptEngineTest, CorpusPrintsExpectedOutput)
{
    const QDir dir(QStringLiteral(KESTROVA_TEST_DATA_DIR "/scripts/corpus"));
    const QStringList scripts = dir.entryList({QStringLiteral("*.kvs")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(scripts.isEmpty());
    for (const QString& name : scripts) {
        SCOPED_TRACE(name.toStdString());
        QFile source(dir.filePath(name));
        QFile expected(dir.filePath(QString(name).replace(QLatin1String(".kvs"), QLatin1String(".out"))));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        const auto r = RunScriptText(QString::fromUtf8(source.readAll()));
        ASSERT_TRUE(r.Compiled) << r.Messages.toStdString();
        EXPECT_EQ(r.Error.toStdString(), "");
        EXPECT_EQ(r.Output.toStdString(), QString::fromUtf8(expected.readAll()).toStdString());
    }
}
