// valtor-setup <build folder>
// Prepares the user's copy of the shipped folders and the settings that point the program to them.
#include "usersetup.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1) {
        std::fprintf(stderr, "Uso: valtor-setup <cartella di compilazione>\n");
        return 2;
    }
    try {
        const SetupOptions options = SetupOptions::forBuild(args.first());
        const SetupResult result = runSetup(options);
        if (!result.copied.isEmpty())
            std::printf(
                "Valtor: %lld file copiati in %s\n", qlonglong(result.copied.size()), qPrintable(options.userDataDir));
        if (!result.updated.isEmpty())
            std::printf("Valtor: %lld file aggiornati\n", qlonglong(result.updated.size()));
        // Which folders this user works in, and where each is set.
        for (const FolderSetting &f : result.folders)
            std::printf("Valtor: %s = %s (%s, %s)\n", qPrintable(f.name), qPrintable(f.folder),
                f.written ? "scritta" : "già impostata", qPrintable(Registry::filePath(f.root)));
    } catch (const ValtorError &e) {
        std::fprintf(stderr, "valtor-setup: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
