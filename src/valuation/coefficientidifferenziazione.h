#pragma once

#include "platform/dataset/clientdataset.h"

#include <QList>
#include <QString>

// The archive of differentiation coefficients of the system folder ("COEFFICIENTIFABBRICATI.CDS",
// "COEFFICIENTITERRENI.CDS"): categories (PADRE 0) and their coefficients, each in ORDINE order. It is edited
// (and written back, binary, only then) or used to pick coefficients for a property (SELEZIONE: -1 category,
// 0 not chosen, 1 chosen; the file is then never written).
class ArchivioCoefficienti {
public:
    explicit ArchivioCoefficienti(const QString &cFile);
    ArchivioCoefficienti(const ArchivioCoefficienti &) = delete;
    ArchivioCoefficienti &operator=(const ArchivioCoefficienti &) = delete;

    ClientDataSet ClientDataSetCOEFF;
    int nSelected = 0;

    void Carica();
    // The rows in the tree's order: each category followed by its coefficients.
    QList<qint64> OrdineAlbero();
    bool Categoria(qint64 nId);
    // "NUOVA CATEGORIA" at the end; "Nuovo coefficiente" under the current category (the current row's
    // category for a coefficient; a category of its own in an empty table). The new row is current.
    void AppendiCategoria();
    void AppendiCoefficiente();
    // A category with coefficients is not deleted (the message names why); true when the current row went.
    bool PuoEliminare() const;
    void EliminaCorrente();
    // Swaps ORDINE with the previous or next row of the same PADRE.
    void Sposta(bool lSu);
    void Salva();

    // Picking: every coefficient 0, every category -1.
    void PreparaScelta();
    // Toggles a coefficient (categories are never chosen); single pick clears every other choice first.
    void Scegli(qint64 nId, bool lMultipla);
    bool Scelto(qint64 nId);
    QList<qint64> Scelti();
    // "category - coefficient" (" - coefficient" without a category) and the value of a row.
    QString DescrizioneScelta(qint64 nId);
    double Valore(qint64 nId);
    // The picks into the property's rows: appended with multi-pick, into the current row with single pick.
    void Conferma(ClientDataSet &ClientDataSetCOEFFICIENTI, bool lMultipla);

private:
    bool vai(qint64 nId);
    void appendi(qint64 nPadre, const QString &cDescrizione);

    QString m_cFile;
};
