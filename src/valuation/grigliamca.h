#pragma once

#include <QString>
#include <QVariant>
#include <vector>

class ClientDataSet;

// The comparables grid as rows: one column per comparable and the subject last, one row per field. The grid
// of the document window and the printed MCA table are both laid out from it.

enum class EditorGrigliaMCA {
    Campo, // the field's own editor (number, date, text)
    Etichetta, // read-only centred label
    Memo,
    Pulsante, // the field with a button
    SoloPulsante,
    Casella, // check box
    Elenco, // drop-down of the level rows of its kind
};

struct VoceElencoMCA {
    QVariant valore; // the level row's IDUNICO
    QString cDescrizione;
};

struct RigaGrigliaMCA {
    bool lCategoria = false;
    QString cNome; // category: its own name; editor row: the field
    QString cTitolo;
    EditorGrigliaMCA editor = EditorGrigliaMCA::Campo;
    int nTipoLivello = 0; // level kind of a value row, 0 none
    std::vector<VoceElencoMCA> voci; // the drop-down's items (editor Elenco)
    bool lVisibile = true;
    bool lSolaLettura = false;
    std::vector<RigaGrigliaMCA> figli; // a category's rows
};

// The grid's rows in order for the property of IMMOBILI: the rows outside categories, the contract date and
// surface categories, the six surface groups, the twelve characteristics in their stored order and the
// results; visibility, captions and editors follow the property's settings and the levels table (nullptr or
// closed: no drop-down).
std::vector<RigaGrigliaMCA> RigheGrigliaMCA(const ClientDataSet &IMMOBILI, ClientDataSet *VALORICARATTERISTICHE);

// The level kind of the value row of a field (LIVELLODIPIANO 1 ... IMPIANTI 18), 0 for any other.
int TipoLivelloCampoMCA(const QString &cCampo);
