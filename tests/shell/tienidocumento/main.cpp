// Holds the lock of a document file, as another running copy of the program does, until its standard input
// closes: "preso" on standard output once it holds it, "occupato" when it cannot take it.
#include "store/filedocumento.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    BloccoDocumento blocco(QString::fromLocal8Bit(argv[1]));
    const bool preso = blocco.prendi() == BloccoDocumento::Esito::Preso;
    std::puts(preso ? "preso" : "occupato");
    std::fflush(stdout);
    if (!preso)
        return 1;
    while (std::getchar() != EOF) { }
    return 0;
}
