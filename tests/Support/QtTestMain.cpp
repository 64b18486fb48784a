// One QApplication for the whole test binary: widget and clipboard tests need
// it, and a plain QCoreApplication made first by another test could never
// offer a GUI.

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs without the environment ctest gives the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    static int appArgc = argc;
    // Never destroyed: Qt objects held by statics must not outlive it at exit.
    new QApplication(appArgc, argv);
    return RUN_ALL_TESTS();
}
