#pragma once

#include "composition/tabellecomposizione.h"
#include "platform/core/formatsettings.h"
#include "platform/dataset/clientdataset.h"
#include "testsupport.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace provacomposizione {

// A plain RTF text of one paragraph.
QString Rtf(const QString &corpo);

// The report tree's fields, the dataset created.
void DefinisciPerizia(ClientDataSet &ds);
// One node of a report tree: parent, order, kind, title, plain text (stored as RTF), printed.
struct NodoPerizia {
    int padre, ordine, tipo;
    const char *titolo;
    const char *testo;
    bool stampa;
};
// Nodes get IDUNICO 1, 2, ... in the order given.
void AggiungiNodi(ClientDataSet &ds, const std::vector<NodoPerizia> &nodi);
// The shipped system folder of the build tree.
QString CartellaSistema();

// A document to compose: two lots, three properties in two towns (Roma, Frascati) and two buildings (the two
// flats in a building of a complex), five subjects (three
// clients, one of them born abroad and one a company; the execution's promoter, debtors, judge and
// custodian), the professional, print settings, inspections, attachments index and regularisation costs,
// with the table files of the working folder written. CONIUGAZIONI is the shipped table.
class PraticaComposizione {
public:
    PraticaComposizione();

    // Writes the working folder's table files again after a change of the datasets.
    void SalvaFile();
    // Saves one row of a side table of the working folder (SOPRALLUOGHI, ALLEGATI ...) by replacing the file.
    void ScriviSopralluoghi(const QList<QDate> &date);
    // Moves the subject cursor to the row with that surname.
    void VaiASoggetto(const QString &cognome);
    // Keeps one lot only: every property in lot 1.
    void UnSoloLotto();

    ScopedFormatSettings formato {u',', u'.'};
    TempFolder cartella;
    ClientDataSet DATI, LOTTI, IMMOBILI, STABILI, DATICATASTALI, SOGGETTI, PROFESSIONISTA, IMPOSTAZIONISTAMPA, ALLEGATI,
        ONERI, CONIUGAZIONI;
    TabelleComposizione tabelle;
};

} // namespace provacomposizione
