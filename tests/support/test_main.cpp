// main of every test executable: a QApplication on the offscreen platform, then GoogleTest.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A private runtime folder keeps Qt quiet on stderr, which death tests read.
    if (!getenv("XDG_RUNTIME_DIR")) {
        const std::string dir = "/tmp/k7720-test-runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // death tests run beside Qt's threads
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
