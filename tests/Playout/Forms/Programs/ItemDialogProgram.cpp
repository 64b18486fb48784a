// The item properties dialog over a 30-second tone, its audition player
// on the tests' mixer played in real time on the no-audio device, for the
// mouse and key tests on a real X server: a test drives the pointer and
// the keyboard with xdotool and asks the program over stdin what plays.
//
// ItemDialogProgram X Y - FOLDER: the window's place and the tone's folder.
// The cue editor page is active. Commands, one a line, each answered by one
// line:
//   waveform   "AT x,y": the global centre of the waveform
//   slider V   "AT x,y": the global point of the position slider's value V (0 .. 1000)
//   state      "STATE <stopped|playing|paused|fading|eof|none>"
//   position   "POSITION p": the player's position in seconds
//   quit

#include "GUI/Programs/StdinCommandReader.h"
#include "GUI/ItemEditing/CueEditorEditPlaylistItemPageForm.h"
#include "GUI/ItemEditing/GraphicalCueEditorForm.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"
#include "Playout/Forms/ItemEditing/ItemEditingTestSupport.h"

#include <QApplication>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void Answer(const QString& iLine)
{
    std::fputs(qPrintable(iLine + u'\n'), stdout);
    std::fflush(stdout);
}

class TDialogBed : public ItemEditingTestBase
{
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
    using ItemEditingTestBase::MakeFileItem;
    using PlayoutTestBase::PlayFor;
    IInstanceData& InstanceData() { return fInstance; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    TDialogBed bed;
    bed.Up();
    TBaseInstanceForm::RegisterClass(ClassOf<TCueEditorEditPlaylistItemPageForm>(), 0);
    int result = 0;
    {
        const TRef<IPlaylistItem> item = bed.MakeFileItem(30.0);
        auto* dialog = new TEditPlaylistItemForm(nullptr, &bed.InstanceData(), nullptr, item.Get(), omFirst, false,
                                                 false, false);
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setGeometry(arguments[1].toInt(), arguments[2].toInt(), 1000, 760);
        dialog->show();
        auto* page = qobject_cast<QWidget*>(dialog->Pages().value(0));
        auto* cuePage = dynamic_cast<TCueEditorEditPlaylistItemPageForm*>(dialog->Pages().value(0));
        if (!page || !cuePage)
            return 3;
        TWaveformDisplay* display = cuePage->CueEditor()->WaveformDisplay();

        // The device's time passes with the program's own.
        QTimer audio;
        QObject::connect(&audio, &QTimer::timeout, [&] { bed.PlayFor(0.02); });
        audio.start(20);

        TStdinCommandReader reader(application, [&](const QStringList& iWords) {
            const QString command = iWords.first();
            if (command == QLatin1String("quit")) {
                application.quit();
            } else if (command == QLatin1String("waveform")) {
                const QPoint at = display->mapToGlobal(display->WaveformRect().center());
                Answer(QStringLiteral("AT %1,%2").arg(at.x()).arg(at.y()));
            } else if (command == QLatin1String("slider")) {
                QSlider* slider = dialog->PositionSlider();
                QStyleOptionSlider option;
                option.initFrom(slider);
                option.orientation = slider->orientation();
                option.minimum = slider->minimum();
                option.maximum = slider->maximum();
                const QRect groove =
                    slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
                const int value = iWords.value(1).toInt();
                const int x = QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value,
                                                              groove.width()) + groove.left();
                const QPoint at = slider->mapToGlobal(QPoint(x, slider->height() / 2));
                Answer(QStringLiteral("AT %1,%2").arg(at.x()).arg(at.y()));
            } else if (command == QLatin1String("state")) {
                static const char* const cStates[] = {"stopped", "playing", "paused", "fading", "eof"};
                ISourceControl* player = dialog->SourceControl();
                Answer(QStringLiteral("STATE ") +
                       QLatin1String(player ? cStates[int(player->GetState())] : "none"));
            } else if (command == QLatin1String("position")) {
                ISourceControl* player = dialog->SourceControl();
                Answer(QStringLiteral("POSITION %1").arg(player ? player->GetPosition() : -1.0, 0, 'f', 3));
            } else {
                Answer(QStringLiteral("?"));
            }
        });

        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout, [&] {
            if (dialog->windowHandle() && dialog->windowHandle()->isExposed() && display->width() > 100) {
                ready.stop();
                Answer(QStringLiteral("READY"));
            }
        });
        ready.start(50);
        result = application.exec();
        audio.stop();
        delete dialog;
    }
    bed.Down();
    return result;
}
