/*
 * Starts the Qt application and chooses the driver before any window exists, exiting with 1 if the
 * chosen library cannot be used.
 */
#include <QApplication>

#include "core/windows.h"
#include "display/MainFrm.h"
#include "driver.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostrana K7720A Soft Front Panel"));
    if (!driver::start())
        return 1;
    MainFrm& main_window = forms::get<MainFrm>();
    main_window.Form_Load();
    main_window.show();
    return QApplication::exec();
}
