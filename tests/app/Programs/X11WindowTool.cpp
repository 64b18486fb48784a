// What the on-air window's tests on a test X server need beside xdotool:
//   X11WindowTool grab <file.png>   the whole screen as a PNG

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>

int main(int argc, char* argv[])
{
    if (argc != 3 || std::strcmp(argv[1], "grab") != 0) {
        std::fprintf(stderr, "usage: X11WindowTool grab <file.png>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1;
    return screen->grabWindow(0).save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
