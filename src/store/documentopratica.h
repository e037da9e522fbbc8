#pragma once

#include "filedocumento.h"
#include "legamipratica.h"
#include "platform/dataset/clientdataset.h"
#include "tablelayout.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class GestoriFinestra;
class RigheCostApproach;
class TabelleLette;
struct Configurazione;

// What an open document borrows from the main window.
struct AmbientePratica {
    const Configurazione &configurazione;
    // The system folder's level table, which the schema upgrades read (loaded by them when not open).
    ClientDataSet &ClientDataSetVALORICARATTERISTICHESYS;
    // Lookup sources of the pages: municipalities, offices, land qualities.
    ClientDataSet *ClientDataSetCOMUNIFORLOOKUP = nullptr;
    ClientDataSet *ClientDataSetUFFICI = nullptr;
    ClientDataSet *ClientDataSetQUALITATERRENI = nullptr;
    // The valuation methods' cost-approach row builders, for the schema upgrades.
    RigheCostApproach *righeCostApproach = nullptr;
};

// The land qualities of the program's table, in its order; none without the table.
QStringList ElencoQualitaTerreni(const AmbientePratica &ambiente);

// One open document below its window: its tables, its state and the loading, saving and freezing of the
// tables. The window owns one and binds its pages to the datasets; tests and batch work build one on a
// working folder without any window.
class DocumentoPratica {
public:
    explicit DocumentoPratica(const AmbientePratica &ambiente);
    ~DocumentoPratica();
    DocumentoPratica(const DocumentoPratica &) = delete;
    DocumentoPratica &operator=(const DocumentoPratica &) = delete;

    const AmbientePratica &ambiente() const { return m_ambiente; }

    // Handlers bound by the load; set them before ApriTutto. Without them their bindings are left out.
    void setGestoriFinestra(GestoriFinestra *finestra);
    GestoriFinestra *gestoriFinestra() const { return m_finestra; }
    // The display text of one kind bound to the fields the binding rules give it: the shared field texts
    // (TestoCampoNumero ...) unless replaced here; an empty handler leaves those fields their plain text.
    void setGestoreTesto(TestoCampo testo, Field::GetTextHandler gestore);
    // Names of the handlers and display texts the load leaves out because nobody implements them yet.
    QStringList gestoriAssenti() const;

    // Runs the schema upgrades on the working folder, then loads every window table that is not open yet: its
    // indexes, its current index, its events and display texts, its first steps. The report tree is filtered
    // "TIPONODO>-1" on every call. A missing or damaged file stops the load with the engine's error: the
    // tables before it stay open and bound, it and the later ones stay closed.
    void ApriTutto();
    // Posts what is being edited and writes every open window table into the working folder in its form, then
    // the free-valuation workbook when the method is selected and the window holds one.
    void SalvaTutto();

    // Freezing nests: only the outermost freeze remembers the rows and disables the controls, and only its
    // unfreeze restores them (a remembered row that is gone sends its table to the first row). A partial
    // freeze leaves the report tree free. An unfreeze without a freeze does nothing.
    void CongelaTutto(bool lParziale);
    void ScongelaTutto(bool lParziale);
    bool lCongelato() const { return m_nCongelamenti > 0; }

    // The after-post handling that a page runs when it opens: marks the document modified and shows or hides
    // the table's detail group. The bound AfterPost and AfterDelete show or hide the group only, as the tables'
    // stamps tell whether a post changed anything.
    void ClientDataSetAfterPost(ClientDataSet &dataSet);

    // The dataset of a document table; tableOf is the inverse (nullptr for a dataset that is not one).
    ClientDataSet &tabella(DocTable tabella);
    const DocTable *tableOf(const ClientDataSet &dataSet) const;
    // The window's datasets, in loading order.
    QList<ClientDataSet *> tabelleFinestra();
    QString percorsoFile(DocTable tabella) const;

    // Side tables: each change loads its own copy from the working folder, runs, and writes it back in its
    // form, so no stale copy outlives it and the valuation dialogs' writes are never overwritten.
    void ModificaTabellaLaterale(DocTable tabella, const std::function<void(ClientDataSet &)> &modifica);

    // Whether the document holds work that is not saved: a change marked in lPraticaModificata, a row of a
    // saved table posted, deleted or emptied through any cursor, a file of the working folder written, renamed
    // or removed, or the free-valuation workbook edited, since the last SegnaNonModificata.
    bool PraticaModificata() const;
    // The document as it is now counts as unmodified (after a save, or its changes given up).
    void SegnaNonModificata();
    // A print output written into the working folder: the next save keeps it with the document, but it is no
    // change by itself.
    void RegistraUscitaStampa(const QString &cFile);

    // State.
    QString cArchivioPath;
    QString cNomeFilePraticaQV;
    // A new document that has no file yet: its save asks for a name, and it is in no recent list.
    bool lMaiSalvato = false;
    // Changes marked by hand; PraticaModificata tells whether the document holds unsaved work.
    bool lPraticaModificata = false;
    // Opened while another held it: a save goes to another name.
    bool lSolaLettura = false;
    // The document file as this window last read or wrote it, and the lock held on it (none when read-only,
    // new, or where no lock can be made).
    ImprontaFileDocumento improntaFile;
    std::unique_ptr<BloccoDocumento> blocco;
    bool lPraticaEsecuzioneImmobiliare = false;
    int nOrdineSuperfici = 0;
    int nOrdineCoefficienti = 0;
    int nComparabiliAttivi = 0;
    bool lErroreNelSistemaDiStima = false;
    bool lSistemaDiStimaApplicabile = false;
    // Rows remembered by the freeze: slots 1 to 21 (slot 0 unused).
    std::array<Bookmark, 22> aTbPos;

    // The window's tables.
    ClientDataSet ClientDataSetDATI;
    ClientDataSet ClientDataSetLOTTI;
    ClientDataSet ClientDataSetIMMOBILI;
    ClientDataSet ClientDataSetDATICATASTALI;
    ClientDataSet ClientDataSetSOGGETTI;
    ClientDataSet ClientDataSetPROFESSIONISTA;
    ClientDataSet ClientDataSetIMPOSTAZIONISTAMPA;
    ClientDataSet ClientDataSetPERIZIA;
    ClientDataSet ClientDataSetSUPERFICI;
    ClientDataSet ClientDataSetCOEFFICIENTI;
    ClientDataSet ClientDataSetMCA;
    ClientDataSet ClientDataSetVALORICARATTERISTICHE;
    ClientDataSet ClientDataSetIPOCATASTALE;
    ClientDataSet ClientDataSetURBANISTICA;
    ClientDataSet ClientDataSetATTI;
    ClientDataSet ClientDataSetCERTIFICAZIONI;
    ClientDataSet ClientDataSetALTRO;
    ClientDataSet ClientDataSetSERVITU;
    ClientDataSet ClientDataSetVINCOLI;
    ClientDataSet ClientDataSetSOPRALLUOGHI;
    ClientDataSet ClientDataSetDOCFOTO;
    ClientDataSet ClientDataSetSTATOPOSSESSO;
    ClientDataSet ClientDataSetFORMALITA;
    ClientDataSet ClientDataSetGIUDIZI;
    ClientDataSet ClientDataSetONERIREGOLARIZZAZIONE;
    ClientDataSet ClientDataSetSPESE;
    // OMI quotations of the system folder, loaded per property by the pages.
    ClientDataSet ClientDataSetVALORI;

    // Side tables and the attachments index.
    ClientDataSet ClientDataSetSTABILI;
    ClientDataSet ClientDataSetVALORIMEDI;
    ClientDataSet ClientDataSetAGGIUSTAMENTISAGGI;
    ClientDataSet ClientDataSetSPESESAGGI;
    ClientDataSet ClientDataSetADEGUAMENTI;
    ClientDataSet ClientDataSetMIGLIORAMENTI;
    ClientDataSet ClientDataSetCOSTAPPROACH;
    ClientDataSet ClientDataSetSALELENCO;
    ClientDataSet ClientDataSetSALVOCI;
    ClientDataSet ClientDataSetALLEGATI;

private:
    // lette: the tables the upgrade steps read, taken instead of reading the file again.
    void caricaTabella(const TableLayout &layout, ClientDataSet &dataSet, TabelleLette *lette = nullptr);
    static void caricaFileTabella(
        const TableLayout &layout, const QString &cFile, ClientDataSet &dataSet, TabelleLette *lette = nullptr);
    void collegaTabella(DocTable tabella, ClientDataSet &dataSet);
    void scollegaTabella(DocTable tabella);
    void collegaTesti(DocTable tabella, ClientDataSet &dataSet);
    void passiDopoCaricamento(DocTable tabella, ClientDataSet &dataSet);
    // Runs the window's rule bound to a field of a loaded table, when there is one.
    void eseguiRegola(DocTable tabella, const char *cCampo);
    void aggiornaGruppoDettaglio(DocTable tabella, ClientDataSet &dataSet);
    void dopoScrittura(ClientDataSet &dataSet);
    // The tables and the working folder as they are now are the saved ones; what is marked in
    // lPraticaModificata stays.
    void PrendiImpronta();
    void salvaStimaLibera();

    // A file of the working folder as the last SegnaNonModificata found it; small files keep a digest, so
    // that a file written again with the same bytes is no change.
    struct ImprontaFile {
        qint64 nDimensione = 0;
        qint64 nModifica = 0;
        qint64 nStato = 0;
        quint64 nInode = 0;
        QByteArray digest;
        // The same write of the file: size, times and inode alike (the digest aside).
        bool stessaScrittura(const ImprontaFile &altra) const
        {
            return nDimensione == altra.nDimensione && nModifica == altra.nModifica && nStato == altra.nStato
                && nInode == altra.nInode;
        }
    };
    std::map<QString, ImprontaFile> improntaCartella(bool lDigest) const;
    bool cartellaModificata() const;
    // Size, times and inode of a file; none when it cannot be read.
    static std::optional<ImprontaFile> statoFile(const QString &cFile);
    // What the save last wrote of a window table: the rows' stamp and the file it left there. A table whose
    // rows did not change since, and whose file is still that one, is not written again.
    struct TabellaScritta {
        ChangeStamp righe;
        QString cFile;
        ImprontaFile file;
    };

    AmbientePratica m_ambiente;
    bool m_lImpronta = false;
    std::vector<std::pair<DocTable, ChangeStamp>> m_tabelleSalvate;
    std::map<QString, ImprontaFile> m_cartellaSalvata;
    QSet<QString> m_usciteStampa;
    GestoriFinestra *m_finestra = nullptr;
    std::vector<LegameCampo> m_legamiCampi; // the window's field rules
    std::array<Field::GetTextHandler, numeroTestiCampo> m_testi;
    // What undoes each table's bindings, by DocTable.
    std::vector<std::vector<std::function<void()>>> m_scollega;
    std::vector<std::optional<TabellaScritta>> m_scritte; // by DocTable
    int m_nCongelamenti = 0;
    std::array<bool, 22> m_congelata {};
};

// Freezes the document for its lifetime: every exit path, an exception included, unfreezes.
class CongelamentoGuard {
public:
    CongelamentoGuard(DocumentoPratica &documento, bool lParziale);
    ~CongelamentoGuard();
    CongelamentoGuard(const CongelamentoGuard &) = delete;
    CongelamentoGuard &operator=(const CongelamentoGuard &) = delete;

private:
    DocumentoPratica &m_documento;
    bool m_lParziale;
};
