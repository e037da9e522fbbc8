/*
 * Joins the six page groups into one ordered list, built on the first call and returned by
 * reference from then on.
 */
#include "document/pagine/pagine.h"

const QList<DefinizionePagina> &PagineDocumento()
{
    static const QList<DefinizionePagina> pagine = [] {
        // Read by position because the groups interleave: the print options, dati.at(1), come
        // fifth.
        const QList<DefinizionePagina> dati = PagineDatiEStampa();
        const QList<DefinizionePagina> persone = PaginePersone();
        const QList<DefinizionePagina> relazione = PagineRelazione();
        // perizia, registro, riepilogo, lotto
        QList<DefinizionePagina> tutte {dati.at(0), persone.at(0), persone.at(1), relazione.at(0), dati.at(1),
            relazione.at(1), relazione.at(2), relazione.at(3)};
        tutte += PagineImmobile();
        tutte += PagineValori();
        tutte += PagineSezioni();
        return tutte;
    }();
    return pagine;
}
