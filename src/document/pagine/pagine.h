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

// Every page, in the order of the window's page control.
const QList<DefinizionePagina> &PagineDocumento();
