// A screen reader's view of the playlist grid: the grid's program runs on an
// X server of the test's own inside a D-Bus session of its own
// (dbus-run-session, with at-spi2-core's accessibility bus), keys come from
// xdotool, and a python3-pyatspi script reads the grid's row object as a
// reader does. Skipped where a tool is missing.

#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>

namespace {

using namespace X11DragTest;

// argv: the grid program. Prints one line per step: the name read.
const char* const cReader = R"(
import os, subprocess, sys, time
import pyatspi

# The registry first, so the program finds it when it starts.
pyatspi.Registry.getDesktop(0)
env = dict(os.environ, QT_QPA_PLATFORM='xcb', QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_ACCESSIBILITY='1')
grid = subprocess.Popen([sys.argv[1], '0', '0', 'Alpha,Beta,Gamma', '-'], stdin=subprocess.PIPE,
                        stdout=subprocess.PIPE, env=env, text=True)

def ask(command):
    grid.stdin.write(command + '\n')
    grid.stdin.flush()
    return grid.stdout.readline().strip()

def row_object():
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or 'PlaybackTreeViewDragProgram' not in (app.name or ''):
            continue
        app.clear_cache()
        # The grid is a tree whose only child stands for the focused row.
        tree = pyatspi.findDescendant(app, lambda o: o is not None and o.getRole() == pyatspi.ROLE_TREE)
        if tree is not None and tree.childCount == 1:
            return tree.getChildAtIndex(0)
    return None

def name_when(expected):
    deadline = time.time() + 30
    name = None
    while time.time() < deadline:
        row = row_object()
        if row is not None:
            row.clear_cache()
            name = row.name
            if name == expected:
                return name
        time.sleep(0.2)
    return name

try:
    assert grid.stdout.readline().strip() == 'READY'
    ask('artist 0 Ann')
    ask('artist 1 Bob')
    ask('underrun 2')
    ask('focus')
    print('none:' + str(name_when('')), flush=True)
    subprocess.run(['xdotool', 'key', 'Down'], check=True)
    print('first:' + str(name_when('Alpha - Ann')), flush=True)
    subprocess.run(['xdotool', 'key', 'Down'], check=True)
    print('second:' + str(name_when('Beta - Bob')), flush=True)
    subprocess.run(['xdotool', 'key', 'Down'], check=True)
    print('third:' + str(name_when('Underrun')), flush=True)
finally:
    grid.stdin.write('quit\n')
    grid.stdin.flush()
    grid.wait(10)
)";

class PlaybackTreeViewAccessibilityX11Test : public TX11DragTestBase
{
protected:
    PlaybackTreeViewAccessibilityX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/PlaybackTreeViewDragProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("dbus-run-session")}, {})
    {
    }
};

TEST_F(PlaybackTreeViewAccessibilityX11Test, AReaderHearsTheFocusedRowAfterEachKey)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo(python).isExecutable() ||
        RunExternal(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")}).ExitCode != 0)
        GTEST_SKIP() << "python3-pyatspi is needed";
    const TProcessResult result =
        RunExternal(QStringLiteral("dbus-run-session"),
                    {QStringLiteral("--"), python, QStringLiteral("-c"), QString::fromLatin1(cReader), fProgram}, {},
                    180000);
    ASSERT_EQ(result.ExitCode, 0) << result.Errors.constData();
    // No focused row: an empty name; then the rows' "%b - %a" and the underrun row.
    QStringList lines;
    for (const QString& line : QString::fromUtf8(result.Output).split(u'\n', Qt::SkipEmptyParts))
        if (line.contains(u':') && !line.startsWith(QLatin1String("SpiRegistry")))
            lines.append(line);
    EXPECT_EQ(lines.join(u'|'), QStringLiteral("none:|first:Alpha - Ann|second:Beta - Bob|third:Underrun"))
        << result.Errors.constData();
}

} // namespace
