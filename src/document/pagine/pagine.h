#pragma once

#include "document/costruttorepagina.h"

#include <QList>

// The declarations of the document window's pages, one function per group of pages.
QList<DefinizionePagina> PaginePersone();
QList<DefinizionePagina> PagineDatiEStampa();
QList<DefinizionePagina> PagineImmobile();
QList<DefinizionePagina> PagineValori();
QList<DefinizionePagina> PagineSezioni();
QList<DefinizionePagina> PagineRelazione();

// The picture kept in a field of the page's table (the signature, the front-page picture), with its menu, as
// the element of the given name.
QWidget *ImmagineDellaPagina(
    TPraticaForm &f, CostruttorePagina &c, DocTable tabella, const QString &cCampo, const QString &cNome);

// Every page, in the order of the window's page control.
const QList<DefinizionePagina> &PagineDocumento();
