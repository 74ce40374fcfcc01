#include "app/ProgramState.h"
#include "app/frmLystrand.h"
#include "platform/PathArgument.h"
#include "platform/TermSignals.h"
#include "settings/RegistryApi.h"
#include "tree/FolderSelect.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>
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

    // One optional argument: a folder to list once the window is up (a file
    // manager's "Open with" passes it). Qt has taken its own options out of argv.
    QString folder;
    if (argc > 1) {
        const QByteArray arg(argv[1]);
        if (arg == "-h" || arg == "--help" || argc > 2 || (arg.startsWith('-') && arg != "-")) {
            std::fputs("Usage: lystrand [FOLDER]\n"
                       "Starts Lystrand and lists FOLDER as a click on its node would.\n"
                       "See lystrand-list(1) for listing without the window.\n",
                       arg == "-h" || arg == "--help" ? stdout : stderr);
            return arg == "-h" || arg == "--help" ? 0 : 2;
        }
        folder = platform::AbsolutePathArgument(argv[1]);
    }

    ProgramState state;
    frmLystrand window(state);
    platform::CloseOnTermSignals(&window);
    int rc = 0;
    if (window.Form_Initialize()) {
        if (!folder.isEmpty())
            ShowFolder(window.List(), folder);
        rc = window.Closed() ? 0 : app.exec();
    }
    reg::CloseStore();
    return rc;
}
