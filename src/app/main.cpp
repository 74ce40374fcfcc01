#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "platform/TermSignals.h"
#include "settings/RegistryApi.h"

#include <QApplication>
#include <QIcon>

#include <cstdlib>

int main(int argc, char **argv)
{
    // glibc reads the zone file once when TZ names it, instead of checking
    // /etc/localtime on every time conversion of a long listing.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lystrand"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(LYSTRAND_VERSION_MAJOR)
                                            .arg(LYSTRAND_VERSION_MINOR)
                                            .arg(LYSTRAND_VERSION_PATCH));
    QApplication::setDesktopFileName(QStringLiteral("lystrand"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/lystrand.svg")));

    ProgramState state;
    frmLystrand window(state);
    platform::CloseOnTermSignals(&window);
    const int rc = window.Form_Initialize() ? app.exec() : 0;
    reg::CloseStore();
    return rc;
}
