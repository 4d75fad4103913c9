// The ui tests run inside one QApplication on the offscreen platform, with the dialog colours the
// application sets at start-up.
#include "platform/ui/DialogUnits.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    AfxSetDialogBkColor();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
