/*
 * Supplies the `main` that every file-list test ends with through `FILELIST_TEST_MAIN`. It puts
 * the locale, platform and time zone into the environment before `QApplication` is built, then
 * hands the test object to `QTest::qExec`. It sets the platform and time zone only when they are
 * unset, so a caller can still choose them.
 */
#pragma once

// A test main that fixes the locale before Qt reads it, so that number and
// date texts are the same on every machine.

#include <QApplication>
#include <QtTest>

// The variables must be set before `QApplication` is constructed, because Qt picks its platform
// plugin when the application object is built. The locale is always overridden; `QT_QPA_PLATFORM`
// becomes offscreen so the tests run without a display.
#define FILELIST_TEST_MAIN(TestClass)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("LC_ALL", "en_US.UTF-8");                                                          \
        qputenv("LANG", "en_US.UTF-8");                                                            \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                                         \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        if (!qEnvironmentVariableIsSet("TZ"))                                                      \
            qputenv("TZ", ":/etc/localtime");                                                      \
        QApplication app(argc, argv);                                                              \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
