// Test program entry: a Qt application (offscreen unless the environment says otherwise) around
// GoogleTest, so that posted messages, timers and widgets work in every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Keep every test's settings away from the user's own.
    QTemporaryDir configDir;
    if (qgetenv("ZELK_CONFIG_DIR").isEmpty()) qputenv("ZELK_CONFIG_DIR", configDir.path().toUtf8());
    qputenv("XDG_CACHE_HOME", (configDir.path() + "/cache").toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
