#pragma once

#include <QList>
#include <QString>

class ClientDataSet;

// The in-memory work tables of the survey import.

// IMMOBILIVISURA: one row per cadastral item read from a survey (recreated empty and open).
void CreaTabellaImmobiliVisura(ClientDataSet &tabella);
// IMMOBILISOGGETTI: the owners found in a survey PDF for a new document (recreated empty and open).
void CreaTabellaSoggettiVisura(ClientDataSet &tabella);
// The values every new row of IMMOBILIVISURA starts with: whole share, full ownership.
void ValoriInizialiRigaVisura(ClientDataSet &tabella);

// One target entry of the "Immobile" column: an existing property (positive value) or one to create
// (negative value, minus its position in the list when it was added).
struct VoceImmobileVisura {
    QString cDescrizione;
    int nImmagine = 0; // 0 building, 1 land
    int nValore = 0;
};

// The target entries of the survey rows.
class ElencoImmobiliVisura {
public:
    const QList<VoceImmobileVisura> &voci() const { return m_voci; }
    int count() const { return int(m_voci.size()); }
    void append(const VoceImmobileVisura &voce) { m_voci.append(voce); }

    // A property to create: "n) COMUNE (PR)" or "n) Immobile"; returns its value -n.
    int AggiungiVoceImmobile(const QString &cComune, const QString &cProvincia, int nTipo);
    // Points the current row of IMMOBILIVISURA at the entry of its municipality and kind (nIndiceTipo 0
    // building, 1 land), adding the entry the first time; sets TIPOIMMOBILE.
    void AssegnaGruppoImmobile(ClientDataSet &riga, int nIndiceTipo);

private:
    QList<VoceImmobileVisura> m_voci;
};
