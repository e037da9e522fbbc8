// valtor-datagen <data folder> <output folder> [--xml]
// Writes the shipped system, texts and common folders from the readable sources of the data folder.
#include "generator.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool xml = args.removeAll(QStringLiteral("--xml")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "Uso: valtor-datagen <cartella dei dati> <cartella di uscita> [--xml]\n");
        return 2;
    }
    try {
        const Manifest manifest = Manifest::load(QDir(args.at(0)).filePath(QStringLiteral("tabelle.xml")));
        DataGenerator generator(args.at(0), args.at(1));
        if (xml)
            generator.setSystemFormat(PacketFormat::XmlUtf8);
        generator.generate(manifest);
    } catch (const ValtorError &e) {
        std::fprintf(stderr, "valtor-datagen: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
