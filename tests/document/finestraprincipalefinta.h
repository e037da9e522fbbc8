/*
 * Stands in for the application's main window so that document windows can be tested without it.
 * The calls a document window makes are counted or listed in public fields, which a test reads
 * afterwards, while other public fields decide what the window gets back. Lookup tables reach it
 * through ambientePratica only once they have been loaded. The free function at the end fills an
 * already open document with one valued property.
 */
#pragma once

#include "common/configurazione.h"
#include "common/tabellericerca.h"
#include "document/finestraprincipale.h"
#include "document/tpraticaform.h"
#include "platform/dataset/clientdataset.h"
#include "store/documentopratica.h"

#include <QStringList>
#include <functional>

// A main window that records what the document windows ask of it. Its system folder is the shipped one.
class FinestraPrincipaleFinta : public FinestraPrincipale {
public:
    Configurazione config;
    ClientDataSet valoriCaratteristiche;
    // The municipalities, offices and land qualities, loaded by the tests that pick from them.
    TabelleRicerca tabelle;
    ClientDataSet soggettiCopia;
    ClientDataSet allegatiAppoggio;
    // The running sum of the changes asked for: a window that reports +1 and later -1 brings it
    // back to 0.
    int nMdiChilds = 0;
    QList<TPraticaForm *> elenco;
    QStringList salvataggi;
    bool lHideGroupBox = false;
    int pannelloNascosto = 0;
    QList<bool> richiesteCompagno;
    // What the save does; by default it leaves the document saved.
    std::function<void(TPraticaForm &)> salva = [](TPraticaForm &f) { f.documento().lPraticaModificata = false; };

    // A test that wants a system folder of its own must replace the path before
    // caricaTabelleRicerca, which reads it at that moment.
    FinestraPrincipaleFinta() { config.cSystemPath = QStringLiteral(VALTOR_SHIPPED_DIR "/Sistema"); }

    const Configurazione &configurazione() const override { return config; }
    void RichiediCompagno(bool lSingolo) override { richiesteCompagno << lSingolo; }
    AmbientePratica ambientePratica() override
    {
        AmbientePratica a {config, valoriCaratteristiche};
        // A table that was not loaded is inactive, and its pointer is then left as AmbientePratica
        // initialises it.
        if (tabelle.ClientDataSetCOMUNIFORLOOKUP.isActive())
            a.ClientDataSetCOMUNIFORLOOKUP = &tabelle.ClientDataSetCOMUNIFORLOOKUP;
        if (tabelle.ClientDataSetUFFICI.isActive())
            a.ClientDataSetUFFICI = &tabelle.ClientDataSetUFFICI;
        if (tabelle.ClientDataSetQUALITATERRENI.isActive())
            a.ClientDataSetQUALITATERRENI = &tabelle.ClientDataSetQUALITATERRENI;
        return a;
    }
    void caricaTabelleRicerca() { CaricaTabelleRicerca(tabelle, config.cSystemPath); }
    AppuntiPrincipale appunti() override { return {soggettiCopia, allegatiAppoggio}; }
    void CambiaNumeroFinestre(int nDelta) override { nMdiChilds += nDelta; }
    void AggiungiAElencoFinestre(TPraticaForm &f) override { elenco.append(&f); }
    void RimuoviDaElencoFinestre(TPraticaForm &f) override { elenco.removeAll(&f); }
    void SalvaPratica(TPraticaForm &f) override
    {
        // The name is noted before salva runs, so the list holds the name the document had when
        // the save was asked for, even if salva changes it.
        salvataggi.append(f.NomeDocumento());
        salva(f);
    }
    bool NascondiPannelloDopoApertura() const override { return lHideGroupBox; }
    void NascondiPannelloCopertura() override { ++pannelloNascosto; }
};

// The document's property in Frascati valued by direct comparison at 2.500 €/m² on one surface row of 83 m².
inline void ImmobileValutatoDiProva(DocumentoPratica &d)
{
    d.ClientDataSetDATI.edit();
    d.ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).setAsInteger(1);
    d.ClientDataSetDATI.post();
    // The row changed is the current one, so a property must already exist and be selected. The
    // surface row below is tied to it through the same row's IDUNICO.
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    immobili.edit();
    immobili.fieldByName(QStringLiteral("COMUNE")).setAsString(QStringLiteral("Frascati"));
    immobili.fieldByName(QStringLiteral("VALORESTIMATOUNI")).setAsFloat(2500);
    immobili.post();
    ClientDataSet &superfici = d.ClientDataSetSUPERFICI;
    superfici.append();
    superfici.fieldByName(QStringLiteral("IDIMMOBILE"))
        .setAsInteger(immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger());
    superfici.fieldByName(QStringLiteral("SUPLORDA")).setAsFloat(83);
    superfici.fieldByName(QStringLiteral("COEFFICIENTE")).setAsFloat(100);
    superfici.post();
}
