/*
 * Builds the window's pages from the definitions in PagineDocumento, keeping their order, and
 * finds the page for a tree node's kind, where the first definition listing that kind wins.
 */
#include "document/paginepratica.h"

#include "document/costruttorepagina.h"
#include "document/pagine/pagine.h"

QString PaginaDelNodo(int nTipoNodo)
{
    for (const DefinizionePagina &p : PagineDocumento())
        if (p.nodi.contains(nTipoNodo))
            return p.nome;
    return {};
}

QList<PaginaPratica> CreaPaginePratica(TPraticaForm &f)
{
    CostruttorePagina costruttore(f);
    QList<PaginaPratica> pagine;
    for (const DefinizionePagina &p : PagineDocumento())
        pagine.append({p.nome, costruttore.pagina(p)});
    return pagine;
}
