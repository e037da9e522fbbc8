#include "aggiornamentiperizia.h"

// The report-tree upgrades come with the node packages of the system folder; until then a tree is left as it
// is.

void AggiornaPraticaVerbale(const QString &, const Configurazione &)
{
}

void AggiornaPraticaEsecuzione301A(const QString &)
{
}

void AggiornaModelloEsecuzione(const QString &, const Configurazione &)
{
}
