#pragma once

#include "store/documentopratica.h"

#include <QString>

class ClientDataSet;
class TPraticaForm;
struct Configurazione;

// The main window's clipboards, shared by every document window for the program's lifetime.
struct AppuntiPrincipale {
    ClientDataSet &ClientDataSetSOGGETTICOPIA; // subjects
    ClientDataSet &ClientDataSetALLEGATIAPPOGGIO; // section rows
};

// What a document window asks of the main window; the main window implements it, tests pass a fake.
class FinestraPrincipale {
public:
    virtual ~FinestraPrincipale() = default;

    virtual const Configurazione &configurazione() const = 0;
    // The folders and lookup tables every document borrows.
    virtual AmbientePratica ambientePratica() = 0;
    virtual AppuntiPrincipale appunti() = 0;

    // nMdiChilds: +1 when a window is created, -1 when its close frees it.
    virtual void CambiaNumeroFinestre(int nDelta) = 0;
    // The window list btnWindows: one item per window, its caption, the window attached.
    virtual void AggiungiAElencoFinestre(TPraticaForm &finestra) = 0;
    virtual void RimuoviDaElencoFinestre(TPraticaForm &finestra) = 0;

    // Saves the window's document as the Save command does (Save as for a document never saved); the window
    // reads its modified flag afterwards.
    virtual void SalvaPratica(TPraticaForm &finestra) = 0;

    // lHideGroupBox and the cover panel cxGroupBoxNASCONDI.
    virtual bool NascondiPannelloDopoApertura() const = 0;
    virtual void NascondiPannelloCopertura() = 0;
    // Asks the studio companion for clients and owners, or for one consultant; nothing without a companion.
    virtual void RichiediCompagno(bool lSingolo) { Q_UNUSED(lSingolo); }
};
