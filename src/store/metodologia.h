#pragma once

#include <QtGlobal>

// The estimate methods of a document: the bits of DATI.METODOLOGIA, in the order of the methods' check list.
enum MetodoStima : int {
    MetodoConfrontoDiretto = 1,
    MetodoMCA = 2,
    MetodoCapitalizzazione = 4,
    MetodoCostApproach = 8,
    MetodoStimaLibera = 16,
};

constexpr bool UsaMetodo(qint64 nMetodologia, MetodoStima metodo)
{
    return (nMetodologia & metodo) != 0;
}
