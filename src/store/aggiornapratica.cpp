/*
 * Brings the tables of one working folder up to the layout the program now expects, by running a
 * fixed sequence of steps. A step looks for its own mark (a field, a field's width or a file) and
 * leaves the folder alone when the change is already there, so the sequence can be repeated on a
 * folder of any age. Tables are read through a shared cache, rebuilt in memory and then written;
 * where one mark covers several files, its file goes last, so an interrupted run is taken up
 * again. Later steps count on the fields, widths and tables left by earlier ones, so the order
 * matters.
 */
#include "aggiornapratica.h"

#include "aggiornamentiperizia.h"
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "common/numeri_date.h"
#include "creatabelle.h"
#include "platform/dataset/clientdataset.h"
#include "ricostruzionetabella.h"
#include "righecostapproach.h"
#include "store/metodologia.h"
#include "tabellelette.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <functional>
#include <memory>
#include <optional>

namespace {

using Tabella = std::unique_ptr<ClientDataSet>;

const QString fDATI = QStringLiteral("DATI.XML");
const QString fLOTTI = QStringLiteral("LOTTI.XML");
const QString fPROFESSIONISTA = QStringLiteral("PROFESSIONISTA.XML");
const QString fIMPOSTAZIONISTAMPA = QStringLiteral("IMPOSTAZIONISTAMPA.XML");
const QString fIMMOBILI = QStringLiteral("IMMOBILI.XML");
const QString fDATICATASTALI = QStringLiteral("DATICATASTALI.XML");
const QString fSOGGETTI = QStringLiteral("SOGGETTI.XML");
const QString fIPOCATASTALE = QStringLiteral("IPOCATASTALE.XML");
const QString fURBANISTICA = QStringLiteral("URBANISTICA.XML");
const QString fATTI = QStringLiteral("ATTI.XML");
const QString fCERTIFICAZIONI = QStringLiteral("CERTIFICAZIONI.XML");
const QString fALTRO = QStringLiteral("ALTRO.XML");
const QString fSOPRALLUOGHI = QStringLiteral("SOPRALLUOGHI.XML");
const QString fSTATOPOSSESSO = QStringLiteral("STATOPOSSESSO.XML");
const QString fFORMALITA = QStringLiteral("FORMALITA.XML");
const QString fGIUDIZICONFORMITA = QStringLiteral("GIUDIZICONFORMITA.XML");
const QString fONERIREGOLARIZZAZIONE = QStringLiteral("ONERIREGOLARIZZAZIONE.XML");
const QString fSPESE = QStringLiteral("SPESE.XML");
const QString fSUPERFICI = QStringLiteral("SUPERFICI.XML");
const QString fVALORIMEDI = QStringLiteral("VALORIMEDI.XML");
const QString fAGGIUSTAMENTISAGGI = QStringLiteral("AGGIUSTAMENTISAGGI.XML");
const QString fSPESESAGGI = QStringLiteral("SPESESAGGI.XML");
const QString fADEGUAMENTI = QStringLiteral("ADEGUAMENTI.XML");
const QString fMIGLIORAMENTI = QStringLiteral("MIGLIORAMENTI.XML");
const QString fCOSTAPPROACH = QStringLiteral("COSTAPPROACH.XML");
const QString fSALELENCO = QStringLiteral("SALELENCO.XML");
const QString fSALVOCI = QStringLiteral("SALVOCI.XML");
const QString fMCA = QStringLiteral("MCA.XML");
// Names two files: the level table in the system folder, opened by tabellaLivelli, and the copy
// that passo13 puts in the working folder.
const QString fVALORICARATTERISTICHE = QStringLiteral("VALORICARATTERISTICHE.CDS");

// The subjects and the renumbered cadastral kinds of step 2 wait under these names until both are complete.
const QString cSuffissoInAttesa = QStringLiteral(".AGG");

// Compared character by character with the stored DESCRIZIONE in passo28. If the wording changed
// here, the average-rate rows in existing folders would no longer be recognised and would count as
// adjustments.
const QString cDescrizioneSaggioMedio = QStringLiteral(
    "Saggio ordinario medio (centro di grandi dimensioni 0,50%-4,50% | centro di medie dimensioni 1,50%-5,50% | "
    "centro di limitate dimensioni 2,00%-6,00%)");

// The working folder. Most steps inspect tables that are already up to date: each table is parsed once and
// shared by the steps (and by the load that follows, when the caller keeps the tables read).
class Cartella {
public:
    // Keeps only a reference to the cache, so the TabelleLette passed in must outlive this object;
    // both public functions declare theirs first.
    Cartella(const QString &cCartella, TabelleLette &lette)
        : m_cartella(cCartella)
        , m_lette(lette)
    {
    }
    const QString &percorso() const { return m_cartella; }
    QString file(const QString &cNome) const { return QDir(m_cartella).filePath(cNome); }
    bool esiste(const QString &cNome) const { return EsisteFileSicuro(file(cNome)); }
    // The caller owns the table it gets and may edit it or add indexes, as passo02 and passo21 do.
    // The file changes only when the table is handed to scrivi.
    Tabella carica(const QString &cNome) const { return m_lette.carica(file(cNome)); }
    void scrivi(const ClientDataSet &tabella, const QString &cNome) const
    {
        // The cache drops the file before it is written. Steps often load a table that an earlier
        // step has just rewritten (IMMOBILI passes through many of them) and would otherwise start
        // from the old layout and lose the new fields.
        m_lette.dimentica(file(cNome));
        ScriviTabella(tabella, file(cNome));
    }
    void scrivi(const Tabella &tabella, const QString &cNome) const
    {
        // An empty pointer means that nothing had to change. It comes from ricostruita, or from a
        // step that prepares a rebuild only under a condition, and lets both write without a test
        // of their own.
        if (tabella)
            scrivi(*tabella, cNome);
    }
    // A table made by its creator.
    void crea(const QString &cNome, const std::function<void(const QString &)> &creatore) const
    {
        // The creators write their file themselves and take the folder, not the file name, so they
        // bypass scrivi. The cache is therefore told here, and the hook called here, before the
        // creator runs.
        m_lette.dimentica(file(cNome));
        runUpgradeWriteHook(file(cNome));
        creatore(m_cartella);
    }

private:
    QString m_cartella;
    TabelleLette &m_lette;
};

bool manca(const ClientDataSet &tabella, const QString &cCampo)
{
    // This is the usual test for a step's mark. Where a step adds several fields to one table, a
    // single one is tested, because they reach the file in the same write.
    return !tabella.findField(cCampo);
}

// Width of a text field; -1 when the table lacks it.
int larghezza(const ClientDataSet &tabella, const QString &cCampo)
{
    const Field *campo = tabella.findField(cCampo);
    // The -1 equals none of the widths the steps compare with, so a table without the field is not
    // widened. A test for "less than" needs its own lower bound, as in passo17.
    return campo ? campo->size() : -1;
}

void imposta(ClientDataSet &tabella, const QString &cCampo, const QVariant &valore)
{
    // A field the table lacks is passed over in silence. This suits fields that older layouts may
    // not have; fields a step has just added are mostly reached through fieldByName instead.
    if (Field *campo = tabella.findField(cCampo))
        campo->setValue(valore);
}

QVariant valore(const ClientDataSet &tabella, const QString &cCampo)
{
    const Field *campo = tabella.findField(cCampo);
    // A field the table lacks gives an invalid QVariant, which imposta then passes on as the
    // value.
    return campo ? campo->value() : QVariant();
}

QString n(const char *cNome, int i)
{
    // Builds the names of the numbered field families: n("LIBERO", 3) gives "LIBERO3". The
    // families in these steps run from 1 to 5.
    return QLatin1String(cNome) + QString::number(i);
}

// The rebuilt table when the rebuild changes the layout, otherwise none.
Tabella ricostruita(RicostruzioneTabella &ricostruzione)
{
    // Asking for a field that is already there does not count as a change of layout, so the result
    // is empty and nothing is written. That lets steps declare their fields without testing for
    // them first.
    return ricostruzione.cambiaLayout() ? ricostruzione.esegui() : Tabella();
}

// Adds fields to a table and writes it back when any was missing.
void aggiungiCampi(
    const Cartella &cartella, const QString &cFile, const std::function<void(RicostruzioneTabella &)> &definisci)
{
    Tabella tabella = cartella.carica(cFile);
    // The rebuild works on the loaded table by reference, so the table has to stay alive until the
    // rebuild has run.
    RicostruzioneTabella ricostruzione(*tabella);
    definisci(ricostruzione);
    cartella.scrivi(ricostruita(ricostruzione), cFile);
}

// ---------------------------------------------------------------- steps

void passo01(const Cartella &c)
{
    // FIRMA in the professional's table is the mark for all three tables of this step. The two
    // others are also tested on their own, so a repeated run leaves alone what an interrupted one
    // has already written.
    Tabella professionista = c.carica(fPROFESSIONISTA);
    if (!manca(*professionista, QStringLiteral("FIRMA")))
        return;
    Tabella nuovoProfessionista
        = RicostruzioneTabella(*professionista).aggiungi(QStringLiteral("FIRMA"), ftGraphic).esegui();

    Tabella immobili = c.carica(fIMMOBILI);
    Tabella nuoviImmobili;
    // Only the exact old width of 10 is widened. The resulting 20 is in turn the width by which
    // passo02 recognises a property table it has yet to convert.
    if (larghezza(*immobili, QStringLiteral("PIANO")) == 10)
        nuoviImmobili = RicostruzioneTabella(*immobili).perIdUnico().allarga(QStringLiteral("PIANO"), 20).esegui();

    Tabella impostazioni = c.carica(fIMPOSTAZIONISTAMPA);
    Tabella nuoveImpostazioni;
    if (manca(*impostazioni, QStringLiteral("STAMPAFIRMA"))) {
        // The first value after the type is the size and the second the value given to existing
        // rows, so the signature is printed by default. The row function also replaces the titles
        // with placeholders. It runs only while STAMPAFIRMA is absent, so titles changed
        // afterwards are not overwritten.
        nuoveImpostazioni = RicostruzioneTabella(*impostazioni)
                                .aggiungi(QStringLiteral("STAMPAFIRMA"), ftBoolean, 0, true)
                                .perRiga([](ClientDataSet &nuova, ClientDataSet &) {
                                    imposta(nuova, QStringLiteral("TITOLO1"), QStringLiteral("$TIPOSTIMA$"));
                                    imposta(nuova, QStringLiteral("SOTTOTITOLO1"),
                                        QStringLiteral("del più probabile valore di mercato "
                                                       "$IMMOBILEUBICATO$$TESTOACAPO$$COMUNIIMMOBILI$"));
                                    imposta(nuova, QStringLiteral("TITOLO2"), QStringLiteral("$COMMITTENTI$"));
                                    imposta(nuova, QStringLiteral("TITOLO3"), QStringLiteral("$NOMICOMMITTENTI$"));
                                })
                                .esegui();
    }

    // All three rebuilds are finished before the first write, so an error while rebuilding leaves
    // the folder as it was. The professional's table goes last because its FIRMA stops the step
    // from running again.
    c.scrivi(nuoviImmobili, fIMMOBILI);
    c.scrivi(nuoveImpostazioni, fIMPOSTAZIONISTAMPA);
    c.scrivi(nuovoProfessionista, fPROFESSIONISTA);
}

// Old cadastral kind -> current kind.
int nuovoTipoIpocatastale(int nTipo)
{
    // The kinds move in a circle, 1 to 3, 3 to 5 and 5 to 1, so the mapping must be applied
    // exactly once: a second pass would turn an old 1, by then 3, into 5. Nothing in the numbers
    // shows whether it has been done, which is why passo02 works with waiting files.
    switch (nTipo) {
    case 1:
        return 3;
    case 3:
        return 5;
    case 5:
        return 1;
    default:
        return nTipo; // 2 and 4 keep their number; kinds outside 1..5 are left as they are
    }
}

void passo02(const Cartella &c)
{
    const QString cIpocatastaleInAttesa = fIPOCATASTALE + cSuffissoInAttesa;
    const QString cSoggettiInAttesa = fSOGGETTI + cSuffissoInAttesa;
    // An interrupted run: while the renumbered kinds still wait, nothing of the step is in place and it runs
    // again; once they are in place, only the subjects are left to move.
    if (c.esiste(cIpocatastaleInAttesa)) {
        QFile::remove(c.file(cIpocatastaleInAttesa));
        QFile::remove(c.file(cSoggettiInAttesa));
    } else if (c.esiste(cSoggettiInAttesa)) {
        // Completing the move gives the subjects their width of 100. The width test below then
        // ends the step, and the kinds, already in place, are not renumbered a second time.
        SpostaFileTabella(c.file(cSoggettiInAttesa), c.file(fSOGGETTI));
    }

    Tabella soggetti = c.carica(fSOGGETTI);
    // The old width of 60 is the mark of the whole step, covering the renumbered kinds as well as
    // the subjects.
    if (larghezza(*soggetti, QStringLiteral("COGNOME-RAGSOC")) != 60)
        return;
    Tabella nuoviSoggetti
        = RicostruzioneTabella(*soggetti).perIdUnico().allarga(QStringLiteral("COGNOME-RAGSOC"), 100).esegui();

    Tabella immobili = c.carica(fIMMOBILI);
    // The properties have a mark of their own, the width of 20 left by passo01. If a run stops
    // after they are written, the next one finds 60 here and does not shuffle the cadastral notes
    // again.
    if (larghezza(*immobili, QStringLiteral("PIANO")) == 20) {
        // The rounding choice moves from the print settings to each property.
        Tabella impostazioni = c.carica(fIMPOSTAZIONISTAMPA);
        // The print settings are read from their first row, and those two values are copied to
        // every property.
        impostazioni->first();
        const QVariant arrotondato = valore(*impostazioni, QStringLiteral("VALORESTIMATOROUNDED"));
        const QVariant metodo = valore(*impostazioni, QStringLiteral("ROUNDMETODO"));
        Tabella nuoviImmobili = RicostruzioneTabella(*immobili)
                                    .perIdUnico()
                                    .allarga(QStringLiteral("PIANO"), 60)
                                    .aggiungi(QStringLiteral("VALORESTIMATOROUNDED"), ftBoolean)
                                    .aggiungi(QStringLiteral("ROUNDMETODO"), ftWideString, 6)
                                    .perRiga([&](ClientDataSet &nuova, ClientDataSet &vecchia) {
                                        // Entry i-1 names the old note that goes into new note i:
                                        // note 1 comes from old 5, note 3 from old 1, note 5 from
                                        // old 3, while 2 and 4 stay. This is nuovoTipoIpocatastale
                                        // read backwards, so a note stays with its kind; the two
                                        // must be changed together.
                                        static constexpr int daVecchia[] = {5, 2, 1, 4, 3};
                                        for (int i = 1; i <= 5; ++i) {
                                            // Reads from the old row and writes to the new one, so
                                            // no note is overwritten before it has been copied.
                                            imposta(nuova, n("NOTEIPOCATASTALI", i),
                                                valore(vecchia, n("NOTEIPOCATASTALI", daVecchia[i - 1])));
                                        }
                                        imposta(nuova, QStringLiteral("VALORESTIMATOROUNDED"), arrotondato);
                                        imposta(nuova, QStringLiteral("ROUNDMETODO"), metodo);
                                    })
                                    .esegui();
        c.scrivi(*nuoviImmobili, fIMMOBILI);
    }

    Tabella ipocatastale = c.carica(fIPOCATASTALE);
    Field &tipo = ipocatastale->fieldByName(QStringLiteral("TIPO"));
    for (ipocatastale->first(); !ipocatastale->eof(); ipocatastale->next()) {
        // A row without a kind stays without one; read as an integer it could not be told from a
        // real number.
        if (tipo.isNull())
            continue;
        const int nTipo = tipo.asInteger();
        if (nuovoTipoIpocatastale(nTipo) != nTipo) {
            ipocatastale->edit();
            tipo.setAsInteger(nuovoTipoIpocatastale(nTipo));
            ipocatastale->post();
        }
    }

    // The renumbering has no mark of its own: it becomes visible together with the subjects' new width.
    c.scrivi(*ipocatastale, cIpocatastaleInAttesa);
    // The subjects are set aside after the kinds. Waiting subjects without waiting kinds can then
    // be read as "kinds already moved", which is how the start of the step interprets them.
    c.scrivi(*nuoviSoggetti, cSoggettiInAttesa);
    // The kinds are moved first. Once their waiting file is gone, a later run knows that the
    // renumbering is in place and that only the subjects remain to be moved.
    SpostaFileTabella(c.file(cIpocatastaleInAttesa), c.file(fIPOCATASTALE));
    SpostaFileTabella(c.file(cSoggettiInAttesa), c.file(fSOGGETTI));
}

void passo03(const Cartella &c)
{
    // No separate test is needed: aggiungiCampi writes only when the field is absent. Existing
    // settings start with the photo detail switched on.
    aggiungiCampi(c, fIMPOSTAZIONISTAMPA,
        [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("DETTAGLIODOCFOTO"), ftBoolean, 0, true); });
}

void passo04(const Cartella &c)
{
    // The presence of MCA closes the step. Within it the data table has its own mark, so a run
    // stopped after that table was written only has the MCA table left to make.
    if (c.esiste(fMCA))
        return;
    Tabella dati = c.carica(fDATI);
    // The new field and the converted METODOLOGIA reach the file in the same write. That keeps the
    // conversion from being applied twice, which would turn a 3 into 5 and then into 9.
    if (manca(*dati, QStringLiteral("SAGGIOVARIAZIONESEMESTRALE"))) {
        Tabella nuoviDati = RicostruzioneTabella(*dati)
                                .aggiungi(QStringLiteral("SAGGIOVARIAZIONESEMESTRALE"), ftBCD, 2)
                                .perRiga([](ClientDataSet &nuova, ClientDataSet &) {
                                    Field *metodologia = nuova.findField(QStringLiteral("METODOLOGIA"));
                                    if (!metodologia || metodologia->isNull())
                                        return;
                                    // Read as sums of powers of two, 1 stays while 2 becomes 4 and
                                    // 4 becomes 8: 3 = 1+2 gives 5 = 1+4, 5 = 1+4 gives 9 = 1+8,
                                    // and 7 = 1+2+4 gives 13 = 1+4+8. Other values are kept.
                                    // passo21 tests the methodology in its new numbering.
                                    switch (metodologia->asInteger()) {
                                    case 3:
                                        metodologia->setAsInteger(5);
                                        break;
                                    case 5:
                                        metodologia->setAsInteger(9);
                                        break;
                                    case 7:
                                        metodologia->setAsInteger(13);
                                        break;
                                    default:
                                        break;
                                    }
                                })
                                .esegui();
        // The properties are written before the data table, whose field is the mark for both. On a
        // repeated run they already have these fields and are not written again.
        aggiungiCampi(c, fIMMOBILI, [](RicostruzioneTabella &r) {
            r.aggiungi(QStringLiteral("TIPOLOGIAIMMOBILEMCA"), ftWideString, 1, QStringLiteral("1"))
                .aggiungi(QStringLiteral("TIPOCALCOLOPIANO"), ftWideString, 1, QStringLiteral("1"))
                .aggiungi(QStringLiteral("TIPOCALCOLOMAN"), ftWideString, 1, QStringLiteral("4"))
                .aggiungi(QStringLiteral("TIPOCALCOLOORI"), ftWideString, 1, QStringLiteral("2"))
                .aggiungi(QStringLiteral("TIPOCALCOLOAFF"), ftWideString, 1, QStringLiteral("2"))
                .aggiungi(QStringLiteral("TIPOCALCOLOPAN"), ftWideString, 1, QStringLiteral("0"));
        });
        c.scrivi(*nuoviDati, fDATI);
    }
    // Made last, because the step does nothing more once this file exists.
    c.crea(fMCA, [](const QString &cartella) { CreaTabellaMCA(cartella); });
}

void passo05(const Cartella &c)
{
    Tabella immobili = c.carica(fIMMOBILI);
    // One field stands for the two added here. The cadastral data and the print settings below are
    // checked separately, so each of the three tables can be at a different stage.
    if (manca(*immobili, QStringLiteral("NOTEURBANISTICA"))) {
        c.scrivi(RicostruzioneTabella(*immobili)
                     .perIdUnico()
                     .aggiungi(QStringLiteral("NOTEURBANISTICA"), ftWideMemo)
                     .aggiungi(QStringLiteral("VALOREUNISINGOLAPARTICELLA"), ftBoolean)
                     .esegui(),
            fIMMOBILI);
    }
    aggiungiCampi(c, fDATICATASTALI,
        [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("VALORESTIMATOUNITERRENO"), ftBCD, 2); });
    aggiungiCampi(c, fIMPOSTAZIONISTAMPA, [](RicostruzioneTabella &r) {
        r.aggiungi(QStringLiteral("TITOLOSTAMPA"), ftWideString, 150, QString(QLatin1String("")));
    });
}

// Steps 6 and 9: a side table and the property field that carries its total; the table is the mark.
void tabellaConImporto(const Cartella &c, const QString &cFile, const QString &cCampoImporto,
    const std::function<void(const QString &)> &creatore)
{
    if (c.esiste(cFile))
        return;
    // The total's field is added before the table is made. If the run stops in between, the table
    // is still absent, the step runs again, and the field already there causes no second write.
    aggiungiCampi(c, fIMMOBILI, [&](RicostruzioneTabella &r) { r.aggiungi(cCampoImporto, ftBCD, 2); });
    c.crea(cFile, creatore);
}

void passo06(const Cartella &c)
{
    // The table made here is read again by passo21, which adds its amounts to the depreciation of
    // the cost approach.
    tabellaConImporto(c, fADEGUAMENTI, QStringLiteral("IMPORTOADEGUAMENTI"),
        [](const QString &cartella) { CreaTabellaAdeguamenti(cartella); });
}

void passo07(const Cartella &c)
{
    aggiungiCampi(c, fIMPOSTAZIONISTAMPA,
        [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("STAMPAFORMULESUP"), ftBoolean, 0, true); });
}

void passo08(const Cartella &c)
{
    Tabella catastali = c.carica(fDATICATASTALI);
    if (!manca(*catastali, QStringLiteral("CATEGORIAPEROMI")))
        return;
    // Both fields go into one rebuild, so the single test on CATEGORIAPEROMI holds for the pair.
    c.scrivi(RicostruzioneTabella(*catastali)
                 .aggiungi(QStringLiteral("CATEGORIAPEROMI"), ftWideString, 5)
                 .aggiungi(QStringLiteral("CATEGORIADIVERSAPEROMI"), ftBoolean)
                 .esegui(),
        fDATICATASTALI);
}

void passo09(const Cartella &c)
{
    // As with the adjustments of passo06, passo21 later takes amounts from this table.
    tabellaConImporto(c, fMIGLIORAMENTI, QStringLiteral("IMPORTOMIGLIORAMENTI"),
        [](const QString &cartella) { CreaTabellaMiglioramenti(cartella); });
}

void passo10(const Cartella &c)
{
    Tabella dati = c.carica(fDATI);
    if (!manca(*dati, QStringLiteral("FINALITA")))
        return;
    // Prepared in memory but written only after the properties. The declaration of conformity is
    // switched on for existing files and comes with its standard text.
    Tabella nuoviDati
        = RicostruzioneTabella(*dati)
              .aggiungi(QStringLiteral("FINALITA"), ftMemo)
              .aggiungi(QStringLiteral("DATAVALOREMERCATO"), ftDate)
              .aggiungi(QStringLiteral("DIVIETOTRATTAMENTODATI"), ftBoolean, 0, true)
              .aggiungi(QStringLiteral("CONFORMEUNI11612"), ftBoolean, 0, true)
              .aggiungi(QStringLiteral("CONFORMEUNI11612DESC"), ftMemo, 0,
                  QStringLiteral("La presente relazione di stima risulta essere conforme alla norma UNI 11612:2015 "
                                 "(stima del valore di mercato degli immobili)."))
              .esegui();
    aggiungiCampi(
        c, fIMMOBILI, [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("TIPOCALCOLOSUP"), ftString, 1); });
    // Written last: FINALITA in this table makes later runs skip the step, including the field
    // added to the properties.
    c.scrivi(*nuoviDati, fDATI);
}

// Opens the main window's level table from the system folder when it is not open yet.
ClientDataSet &tabellaLivelli(AmbienteAggiornamento &ambiente)
{
    ClientDataSet &livelli = ambiente.ClientDataSetVALORICARATTERISTICHESYS;
    // The table belongs to the environment passed in, not to this step, and stays open afterwards.
    // One that is already open is used as it stands, without loading it or changing its index.
    if (!livelli.isActive()) {
        livelli.clearIndexes();
        livelli.loadFromFile(QDir(ambiente.configurazione.cSystemPath).filePath(fVALORICARATTERISTICHE));
        // IDUNICO closes the key so that it stays unique even if two rows share TIPO and VALORE.
        // The lookup in passo11 uses only the first two fields.
        livelli.addIndex(
            QStringLiteral("TIPO;VALORE;IDUNICO"), QStringLiteral("TIPO;VALORE;IDUNICO"), IndexOption::Unique);
        livelli.setIndexName(QStringLiteral("TIPO;VALORE;IDUNICO"));
    }
    return livelli;
}

void passo11(const Cartella &c, AmbienteAggiornamento &ambiente)
{
    Tabella mca = c.carica(fMCA);
    // ORDINE guards everything in this block, above all the replacement of level values by ids.
    // Run twice, that would take the ids for level values and look them up again.
    if (manca(*mca, QStringLiteral("ORDINE"))) {
        RicostruzioneTabella r(*mca);
        r.aggiungi(QStringLiteral("ORDINE"), ftInteger)
            .aggiungi(QStringLiteral("INDICEINCLUSI"), ftInteger)
            .aggiungi(QStringLiteral("DESCRIZIONEESTESA"), ftWideMemo)
            .aggiungi(QStringLiteral("VALOREIMMOBILESISTEMASTIMA"), ftBCD, 0);
        for (const char *cCampo : {"CALCOLORMPIANO", "CALCOLORMMANUTENZIONE", "CALCOLORMORIENTAMENTO",
                 "CALCOLORMAFFACCI", "CALCOLORMPANORAMA"})
            r.aggiungi(QLatin1String(cCampo), ftWideMemo);
        // These fields get room for five characters before the loop further down stores ids of the
        // level table in three of them. AFFACCI is widened too, but its content is not converted.
        for (const char *cCampo : {"STATOMANUTENZIONE", "ORIENTAMENTO", "AFFACCI", "PANORAMA"})
            r.allarga(QLatin1String(cCampo), 5);

        // Comparables numbered 1, 2, 3 ... per property in stored order; the subject sorts last.
        int nContatore = 0;
        QVariant idPrecedente;
        bool lPrimo = true;
        r.perRiga([&](ClientDataSet &nuova, ClientDataSet &vecchia) {
            const QVariant idImmobile = valore(vecchia, QStringLiteral("IDIMMOBILE"));
            if (lPrimo || idImmobile != idPrecedente)
                nContatore = 0;
            lPrimo = false;
            idPrecedente = idImmobile;
            Field &ordine = nuova.fieldByName(QStringLiteral("ORDINE"));
            const Field *subject = vecchia.findField(QStringLiteral("SUBJECT"));
            if (subject && !subject->isNull() && subject->asInteger() == 1)
                ordine.setAsInteger(99999);
            else
                ordine.setAsInteger(++nContatore);
        });
        // The row function runs inside this call, in stored order, and works on the counter and
        // the previous id by reference, so both must still be in scope here.
        Tabella nuova = r.esegui();

        // The characteristics held as level values become ids of rows of the level table.
        ClientDataSet &livelli = tabellaLivelli(ambiente);
        struct Livello {
            const char *campo;
            int tipo;
            bool intero;
        };
        // Each entry gives the field, the TIPO under which its levels are listed and whether its
        // text is read as a whole number. Only LIVELLODIPIANO is read with decimals. AFFACCI has
        // no entry and keeps its value.
        static constexpr Livello caratteristiche[] = {{"LIVELLODIPIANO", 1, false}, {"STATOMANUTENZIONE", 2, true},
            {"PANORAMA", 3, true}, {"ORIENTAMENTO", 4, true}};
        for (nuova->first(); !nuova->eof(); nuova->next()) {
            for (const Livello &l : caratteristiche) {
                Field *campo = nuova->findField(QLatin1String(l.campo));
                if (!campo)
                    continue;
                const QString cTesto = campo->asString();
                const double nValore
                    = l.intero ? double(InteroDaTestoTollerante(cTesto)) : NumeroDaTestoTollerante(cTesto);
                // A PANORAMA of "2" looks for the row with TIPO 3 and VALORE 2 and is replaced by
                // that row's IDUNICO. When no row matches, the field keeps its old content.
                if (livelli.locate(QStringLiteral("TIPO;VALORE"), {l.tipo, nValore})) {
                    nuova->edit();
                    campo->setValue(livelli.fieldByName(QStringLiteral("IDUNICO")).value());
                    nuova->post();
                }
            }
        }
        nuova->first();
        // Numbering, widths and ids reach the file in one write, so it never holds ORDINE beside
        // unconverted levels.
        c.scrivi(*nuova, fMCA);
    }
    // Stands outside the block above because the properties may still need these two fields when
    // the MCA table is already converted.
    aggiungiCampi(c, fIMMOBILI, [](RicostruzioneTabella &r) {
        r.aggiungi(QStringLiteral("MATRIX1"), ftBlob).aggiungi(QStringLiteral("MATRIX2"), ftBlob);
    });
}

void passo12(const Cartella &c)
{
    // Each part of this step has its own test, so a run that stopped halfway carries on with the
    // tables still to be done.
    aggiungiCampi(
        c, fPROFESSIONISTA, [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("PEC"), ftWideString, 100); });

    Tabella immobili = c.carica(fIMMOBILI);
    if (manca(*immobili, QStringLiteral("ATTESTAZIONEURBANISTICA"))) {
        // The standard statements are filled in for existing properties, but their two switches
        // start off, so older files do not begin to declare conformity by themselves.
        c.scrivi(
            RicostruzioneTabella(*immobili)
                .aggiungi(QStringLiteral("ATTESTAZIONEURBANISTICA"), ftBoolean, 0, false)
                .aggiungi(QStringLiteral("ATTESTAZIONEURBANISTICATESTO"), ftWideMemo, 0,
                    QStringLiteral("L'immobile è conforme ai titoli abilitativi edilizi sopra indicati e non è "
                                   "interessato da domande di concessione in sanatoria."))
                .aggiungi(QStringLiteral("ATTESTAZIONECATASTALE"), ftBoolean, 0, false)
                .aggiungi(QStringLiteral("ATTESTAZIONECATASTALETESTO"), ftWideMemo, 0,
                    QStringLiteral("L'immobile è conforme allo stato di fatto dei dati catastali e delle planimetrie "
                                   "dell'immobile come sopra indicato."))
                .aggiungi(QStringLiteral("VALOREMONOPARAMETRICO"), ftBCD, 2)
                .aggiungi(QStringLiteral("VALOREVAMTOT"), ftBCD, 2)
                .aggiungi(QStringLiteral("VALORIVAMTESTO"), ftWideMemo)
                .esegui(),
            fIMMOBILI);
    }

    Tabella impostazioni = c.carica(fIMPOSTAZIONISTAMPA);
    if (manca(*impostazioni, QStringLiteral("STAMPAIDALLEGATO"))) {
        c.scrivi(RicostruzioneTabella(*impostazioni)
                     .aggiungi(QStringLiteral("STAMPAIDALLEGATO"), ftBoolean)
                     .aggiungi(QStringLiteral("STAMPAIDALLEGATOEVERYPAGE"), ftBoolean)
                     .esegui(),
            fIMPOSTAZIONISTAMPA);
    }

    // The cadastral documents' table is the mark of the six: it is written last.
    if (manca(*c.carica(fIPOCATASTALE), QStringLiteral("VEDIVOCE"))) {
        // Each file is still checked by itself. After an interruption the documents table lacks
        // VEDIVOCE, the loop starts again from the first file, and those already extended are not
        // rewritten.
        for (const QString &cFile : {fURBANISTICA, fATTI, fCERTIFICAZIONI, fALTRO, fSOPRALLUOGHI, fIPOCATASTALE}) {
            aggiungiCampi(c, cFile, [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("VEDIVOCE"), ftInteger); });
        }
    }

    Tabella mca = c.carica(fMCA);
    if (manca(*mca, QStringLiteral("FORMULASUPERFICIE"))) {
        // The formula is a line of tab-separated parts with an empty first one: a surface of 85
        // becomes tab, 85, tab, 100. Existing comparables thus get a formula that stands for the
        // surface they already had.
        c.scrivi(RicostruzioneTabella(*mca)
                     .aggiungi(QStringLiteral("FORMULASUPERFICIE"), ftWideMemo)
                     .aggiungi(QStringLiteral("ALLEGATI"), ftWideMemo)
                     .perRiga([](ClientDataSet &nuova, ClientDataSet &vecchia) {
                         // The surface as a formula: the number in the program's format, at 100%.
                         nuova.fieldByName(QStringLiteral("FORMULASUPERFICIE"))
                             .setAsString(u'\t' + FormattaGenerale(NumeroOZero(vecchia, QStringLiteral("SUPERFICIE")))
                                 + u'\t' + QStringLiteral("100"));
                     })
                     .esegui(),
            fMCA);
    }
}

void passo13(const Cartella &c, AmbienteAggiornamento &ambiente)
{
    Tabella catastali = c.carica(fDATICATASTALI);
    if (manca(*catastali, QStringLiteral("VAMVALORE"))) {
        c.scrivi(RicostruzioneTabella(*catastali)
                     .aggiungi(QStringLiteral("VAMVALORE"), ftBCD, 2)
                     .aggiungi(QStringLiteral("VALORESTIMATOTOTTERRENO"), ftBCD, 2)
                     .esegui(),
            fDATICATASTALI);
    }

    Tabella immobili = c.carica(fIMMOBILI);
    if (manca(*immobili, QStringLiteral("TIPOCALCOLOLIB1"))) {
        RicostruzioneTabella r(*immobili);
        // The labels end in a colon here, and passo27 takes it off later. With it "Caratteristica
        // libera 1:" is 24 characters long, just within the width of 25, so a longer default text
        // would need a wider field.
        for (int i = 1; i <= 5; ++i) {
            r.aggiungi(n("TIPOCALCOLOLIB", i), ftWideString, 1, QStringLiteral("0"))
                .aggiungi(n("ETICHETTALIB", i), ftWideString, 25, QStringLiteral("Caratteristica libera %1:").arg(i));
        }
        c.scrivi(r.esegui(), fIMMOBILI);
    }

    Tabella mca = c.carica(fMCA);
    if (manca(*mca, QStringLiteral("LIBERO1"))) {
        RicostruzioneTabella r(*mca);
        // Five sets of nine fields, with LIBERO1 as the mark for all 45. VALORELIBERO and
        // DIFFERENZIALELIBERO start as integers and are turned into decimals by passo23.
        for (int i = 1; i <= 5; ++i) {
            r.aggiungi(n("LIBERO", i), ftWideString, 5)
                .aggiungi(n("VALORELIBERO", i), ftInteger)
                .aggiungi(n("DIFFERENZIALELIBERO", i), ftInteger)
                .aggiungi(n("RAPPORTOMERCANTILELIBERO", i), ftFloat)
                .aggiungi(n("PERCENTUALELIBERO", i), ftBCD, 2)
                .aggiungi(n("PREZZOMARGINALEUNILIBERO", i), ftBCD, 0)
                .aggiungi(n("PREZZOMARGINALELIBERO", i), ftBCD, 0)
                .aggiungi(n("PREZZOLIBERO", i), ftBCD, 0)
                .aggiungi(n("CALCOLORMLIBERO", i), ftWideMemo);
        }
        c.scrivi(r.esegui(), fMCA);
    }

    if (!c.esiste(fVALORICARATTERISTICHE)) {
        // The copy is made by a routine of its own rather than through scrivi or crea, so the hook
        // is called here first. The presence of the file is the mark, and a table already in the
        // folder is kept.
        runUpgradeWriteHook(c.file(fVALORICARATTERISTICHE));
        CopiaValoriCaratteristiche(c.percorso(), ambiente.configurazione);
    }
}

void passo14(const Cartella &c)
{
    aggiungiCampi(
        c, fIMMOBILI, [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("NONINSERIREVALORIOMI"), ftBoolean); });
}

void passo15(const Cartella &c)
{
    aggiungiCampi(c, fIMPOSTAZIONISTAMPA,
        [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("STAMPAFIRMAALLEGATI"), ftBoolean, 0, true); });
}

void passo16(const Cartella &c)
{
    Tabella catastali = c.carica(fDATICATASTALI);
    // The old width of 25 marks both changes to this table. The field becomes 30 here and 50 in
    // passo17, so an old folder goes through both widths in a single run.
    if (larghezza(*catastali, QStringLiteral("DIRITTO")) == 25) {
        c.scrivi(RicostruzioneTabella(*catastali)
                     .allarga(QStringLiteral("DIRITTO"), 30)
                     .aggiungi(QStringLiteral("CALVALORECATASTALE"), ftBoolean, 0, true)
                     .esegui(),
            fDATICATASTALI);
    }
    // Tested apart from the cadastral data: its own width of 50 shows whether the descriptions
    // still need widening.
    Tabella valoriMedi = c.carica(fVALORIMEDI);
    if (larghezza(*valoriMedi, QStringLiteral("DESCRIZIONE")) == 50)
        c.scrivi(RicostruzioneTabella(*valoriMedi).allarga(QStringLiteral("DESCRIZIONE"), 100).esegui(), fVALORIMEDI);
}

void passo17(const Cartella &c)
{
    Tabella catastali = c.carica(fDATICATASTALI);
    const int nLarghezza = larghezza(*catastali, QStringLiteral("DIRITTO"));
    // Takes any width below 50, such as the 30 left by passo16. The lower bound keeps out the -1
    // that larghezza returns for a table without the field.
    if (nLarghezza >= 0 && nLarghezza < 50)
        c.scrivi(RicostruzioneTabella(*catastali).allarga(QStringLiteral("DIRITTO"), 50).esegui(), fDATICATASTALI);
}

void passo19(const Cartella &c)
{
    // The table of expenses and the income field do not depend on each other; each is added only
    // if absent.
    if (!c.esiste(fSPESESAGGI))
        c.crea(fSPESESAGGI, [](const QString &cartella) { CreaTabellaSpeseSaggi(cartella); });
    aggiungiCampi(
        c, fIMMOBILI, [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("REDDITOLORDOANNUALE"), ftBCD, 2); });
}

void passo20(const Cartella &c)
{
    // Both switches are added as off for existing files, in the print settings and in the
    // properties.
    aggiungiCampi(c, fIMPOSTAZIONISTAMPA,
        [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("STAMPADIVERGENZA"), ftBoolean, 0, false); });
    aggiungiCampi(c, fIMMOBILI,
        [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("COEFFCOSTOCOSTRUZIONE"), ftBoolean, 0, false); });
}

void passo21(const Cartella &c, AmbienteAggiornamento &ambiente)
{
    // The table is made before the properties are tested, since the rows built further down are
    // put into it. One that already exists keeps its content.
    if (!c.esiste(fCOSTAPPROACH))
        c.crea(fCOSTAPPROACH, [](const QString &cartella) { CreaTabellaCostApproach(nullptr, cartella); });

    Tabella immobili = c.carica(fIMMOBILI);
    if (!manca(*immobili, QStringLiteral("CA_SPESETECNICHE")))
        return;
    // The CA_ fields are declared for every property, whatever the methodology. Values are put
    // into them only when the file uses the cost approach.
    RicostruzioneTabella r(*immobili);
    for (const char *cCampo : {"CA_SPESETECNICHE", "CA_ONERI", "CA_SOMMACOSTO"})
        r.aggiungi(QLatin1String(cCampo), ftBCD, 2);
    r.aggiungi(QStringLiteral("CA_TIPOVALOREAREA"), ftInteger);
    for (const char *cCampo : {"CA_PERCVALOREAREA", "CA_UTILEPROMOTORE", "CA_VALORENUOVO", "CA_DEPREZZAMENTO"})
        r.aggiungi(QLatin1String(cCampo), ftBCD, 2);
    r.aggiungi(QStringLiteral("CA_TIPODEPREZZAMENTO"), ftInteger);
    for (const char *cCampo :
        {"CA_COSTOCOSTRUZIONE_PERC", "CA_SPESETECNICHE_PERC", "CA_ONERI_PERC", "CA_VALOREAREA_PERC",
            "CA_COSTOCOSTRUZIONE_PARZ", "CA_SPESETECNICHE_PARZ", "CA_ONERI_PARZ", "CA_VALOREAREA_PARZ"})
        r.aggiungi(QLatin1String(cCampo), ftBCD, 2);
    r.aggiungi(QStringLiteral("CA_USASUPCOMM"), ftBoolean);

    Tabella dati = c.carica(fDATI);
    dati->first();
    // The methodology is read from the first row of the data table and expected in the numbering
    // introduced by passo04.
    const bool lCostApproach = UsaMetodo(qint64(NumeroOZero(*dati, QStringLiteral("METODOLOGIA"))), MetodoCostApproach);
    if (lCostApproach) {
        r.perRiga([](ClientDataSet &nuova, ClientDataSet &vecchia) {
            // A COEFFGLOBALE other than 1 selects depreciation type 2, otherwise type 0. The same
            // comparison further down decides whether a coefficient row is made, so the two must
            // stay alike.
            const bool lCoefficiente = NumeroOZero(vecchia, QStringLiteral("COEFFGLOBALE")) != 1.0;
            nuova.fieldByName(QStringLiteral("CA_TIPOVALOREAREA")).setAsInteger(0);
            nuova.fieldByName(QStringLiteral("CA_PERCVALOREAREA")).setAsFloat(20);
            nuova.fieldByName(QStringLiteral("CA_TIPODEPREZZAMENTO")).setAsInteger(lCoefficiente ? 2 : 0);
            // The value as new is the area plus the building cost: VALOREAREATOT 20000 and
            // COSTOCOSTRUZIONETOT 100000 give CA_SOMMACOSTO 100000 and CA_VALORENUOVO 120000.
            const double nSommaCosto = NumeroOZero(vecchia, QStringLiteral("COSTOCOSTRUZIONETOT"));
            nuova.fieldByName(QStringLiteral("CA_SOMMACOSTO")).setAsFloat(nSommaCosto);
            nuova.fieldByName(QStringLiteral("CA_VALORENUOVO"))
                .setAsFloat(NumeroOZero(vecchia, QStringLiteral("VALOREAREATOT")) + nSommaCosto);
            nuova.fieldByName(QStringLiteral("CA_USASUPCOMM")).setAsBoolean(true);
        });
    }
    Tabella nuovi = r.esegui();

    // The row builder is optional. Without it the properties still get their fields and the
    // presets above, but no cost rows and no depreciation, and the step will not come back to them
    // because the new fields are then in place.
    if (lCostApproach && ambiente.righeCostApproach) {
        RigheCostApproach &righe = *ambiente.righeCostApproach;
        Tabella superfici = c.carica(fSUPERFICI);
        // The range set for each property below works on the leading field of the active index, so
        // IDIMMOBILE has to come first in it.
        superfici->addIndex(QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
            IndexOption::Unique);
        superfici->setIndexName(QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"));
        Tabella costApproach = c.carica(fCOSTAPPROACH);
        // The row functions receive the table with this index active; it groups the rows by
        // property, then by type and order.
        costApproach->addIndex(QStringLiteral("IDIMMOBILE;TIPO;ORDINE;IDUNICO"),
            QStringLiteral("IDIMMOBILE;TIPO;ORDINE;IDUNICO"), IndexOption::Unique);
        costApproach->setIndexName(QStringLiteral("IDIMMOBILE;TIPO;ORDINE;IDUNICO"));
        for (nuovi->first(); !nuovi->eof(); nuovi->next()) {
            const qint64 nId = nuovi->fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
            superfici->setRange({nId}, {nId});
            righe.RigheSuperficiCostApproach(nId, *superfici, *costApproach,
                NumeroOZero(*nuovi, QStringLiteral("COSTOCOSTRUZIONEUNI")), false, true);
            const double nAdeguamenti
                = righe.RigheAdeguamentiCostApproach(nId, *costApproach, c.percorso(), QStringLiteral("ADEGUAMENTI"));
            const double nMiglioramenti
                = righe.RigheAdeguamentiCostApproach(nId, *costApproach, c.percorso(), QStringLiteral("MIGLIORAMENTI"));
            // Adjustments and improvements are added up, plus the coefficient row when the global
            // coefficient is not 1: 3000 and 2000 make 5000, and a coefficient amount of 10000
            // brings it to 15000.
            double nDeprezzamento = nAdeguamenti + nMiglioramenti;
            if (NumeroOZero(*nuovi, QStringLiteral("COEFFGLOBALE")) != 1.0)
                nDeprezzamento += righe.RigaCoefficientiCostApproach(*nuovi, *costApproach);
            nuovi->edit();
            nuovi->fieldByName(QStringLiteral("CA_DEPREZZAMENTO")).setAsFloat(nDeprezzamento);
            nuovi->post();
        }
        // The row functions may leave a row in edit or the table limited to one property. The
        // pending row is posted and the range lifted before the table is written out.
        PostSeInModifica(*costApproach);
        costApproach->cancelRange();
        c.scrivi(*costApproach, fCOSTAPPROACH);
        nuovi->first();
    }
    // Written at the very end: CA_SPESETECNICHE in this file tells later runs that the step,
    // including the cost rows, is done.
    c.scrivi(*nuovi, fIMMOBILI);
}

void passo22(const Cartella &c)
{
    // The list is the mark of the pair: it is made last.
    if (!c.esiste(fSALELENCO)) {
        // The entries are made anew whenever the list is absent, even if an interrupted run has
        // left a file of that name.
        c.crea(fSALVOCI, [](const QString &cartella) { CreaTabellaSalVoci(nullptr, cartella); });
        c.crea(fSALELENCO, [](const QString &cartella) { CreaTabellaSalElenco(nullptr, cartella); });
    }
    Tabella immobili = c.carica(fIMMOBILI);
    // CA_TIPOCALCOLO stands for all six fields added here. It starts at 0 for existing properties,
    // while the others get no starting value.
    if (manca(*immobili, QStringLiteral("CA_TIPOCALCOLO"))) {
        RicostruzioneTabella r(*immobili);
        r.aggiungi(QStringLiteral("CA_TIPOCALCOLO"), ftInteger, 0, 0)
            .aggiungi(QStringLiteral("CA_MANUALINPUT"), ftBoolean);
        for (const char *cCampo : {"CA_TOTALESAL", "CA_LAVORIMANCANTI", "CA_VALORECOMMFINALE", "CA_UTILI"})
            r.aggiungi(QLatin1String(cCampo), ftBCD, 2);
        c.scrivi(r.esegui(), fIMMOBILI);
    }
}

void passo23(const Cartella &c)
{
    Tabella mca = c.carica(fMCA);
    if (manca(*mca, QStringLiteral("PREZZOOFFERTA"))) {
        RicostruzioneTabella r(*mca);
        r.aggiungi(QStringLiteral("SUPERFICIEPRINCIPALE"), ftBCD, 2)
            .aggiungi(QStringLiteral("PREZZOOFFERTA"), ftBCD, 2)
            .aggiungi(QStringLiteral("RAPPORTOSTRUMENTALE"), ftBCD, 4);
        // passo13 added these two families as integers; as decimals with two places they can hold
        // 3.25 as well as 3. The change of type shares the mark PREZZOOFFERTA with the new fields,
        // since all of them are written together.
        for (int i = 1; i <= 5; ++i)
            r.cambiaTipo(n("VALORELIBERO", i), ftBCD, 2).cambiaTipo(n("DIFFERENZIALELIBERO", i), ftBCD, 2);
        c.scrivi(r.esegui(), fMCA);
    }
    Tabella immobili = c.carica(fIMMOBILI);
    if (manca(*immobili, QStringLiteral("MODALITAVERIFICAMCA"))) {
        c.scrivi(RicostruzioneTabella(*immobili)
                     .aggiungi(QStringLiteral("DIFFERENZIASUPERFICI"), ftBoolean)
                     .aggiungi(QStringLiteral("MODALITAVERIFICAMCA"), ftString, 1, QStringLiteral("0"))
                     .esegui(),
            fIMMOBILI);
    }
}

void passo26(const Cartella &c)
{
    // The three printed values start switched on for existing files.
    aggiungiCampi(c, fIMPOSTAZIONISTAMPA, [](RicostruzioneTabella &r) {
        r.aggiungi(QStringLiteral("STAMPAVALORECAT"), ftBoolean, 0, true)
            .aggiungi(QStringLiteral("STAMPAVALOREOMI"), ftBoolean, 0, true)
            .aggiungi(QStringLiteral("STAMPAVALOREVAM"), ftBoolean, 0, true);
    });
    aggiungiCampi(
        c, fIMMOBILI, [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("INPUTPERC"), ftBoolean, 0, true); });
    // FORMALITA is the mark of the pair: written last.
    if (manca(*c.carica(fFORMALITA), QStringLiteral("VEDIVOCE"))) {
        // SPESE and FORMALITA may have been made only a moment earlier by tabelleEsecuzione, which
        // therefore has to run before this step.
        for (const QString &cFile : {fSPESE, fFORMALITA}) {
            aggiungiCampi(c, cFile, [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("VEDIVOCE"), ftInteger); });
        }
    }
    // Widening goes through the same helper: when the description already has this width the
    // layout does not change and the file is not touched.
    aggiungiCampi(c, fLOTTI, [](RicostruzioneTabella &r) { r.allarga(QStringLiteral("DESCRIZIONE"), 70); });
}

void passo27(const Cartella &c)
{
    Tabella immobili = c.carica(fIMMOBILI);
    // DEFAULTFOGLIO marks the starting positions, the order numbers and the cleaned labels alike.
    if (manca(*immobili, QStringLiteral("DEFAULTFOGLIO"))) {
        RicostruzioneTabella r(*immobili);
        r.aggiungi(QStringLiteral("DEFAULTFOGLIO"), ftInteger, 0, 1)
            .aggiungi(QStringLiteral("DEFAULTCOLONNA"), ftInteger, 0, 2)
            .aggiungi(QStringLiteral("DEFAULTRIGA"), ftInteger, 0, 2)
            .aggiungi(QStringLiteral("ORDINECALCOLOPIANO"), ftInteger, 0, 1)
            .aggiungi(QStringLiteral("ORDINECALCOLOMAN"), ftInteger, 0, 2)
            .aggiungi(QStringLiteral("ORDINECALCOLOORI"), ftInteger, 0, 3)
            .aggiungi(QStringLiteral("ORDINECALCOLOAFF"), ftInteger, 0, 4)
            .aggiungi(QStringLiteral("ORDINECALCOLOPAN"), ftInteger, 0, 5);
        // The five fixed characteristics hold positions 1 to 5, so the free ones follow as 6 to
        // 10. passo31 goes on from there with 11 and 12.
        for (int i = 1; i <= 5; ++i)
            r.aggiungi(n("ORDINECALCOLOLIB", i), ftInteger, 0, 5 + i);
        r.perRiga([](ClientDataSet &nuova, ClientDataSet &) {
            for (int i = 1; i <= 5; ++i) {
                Field *etichetta = nuova.findField(n("ETICHETTALIB", i));
                // Takes one final colon off, so the default "Caratteristica libera 1:" of passo13
                // loses it. Labels that do not end in a colon, including empty ones, are kept.
                if (etichetta && etichetta->asString().endsWith(u':'))
                    etichetta->setAsString(etichetta->asString().chopped(1));
            }
        });
        c.scrivi(r.esegui(), fIMMOBILI);
    }
    // ATTI is the mark of the three: written last.
    if (larghezza(*c.carica(fATTI), QStringLiteral("TRASCRITTONUM")) == 10) {
        // The order of the list matters: the width of ATTI is what the test above looks at. Files
        // already widened by an interrupted run are passed over by aggiungiCampi.
        for (const QString &cFile : {fSTATOPOSSESSO, fFORMALITA, fATTI})
            aggiungiCampi(c, cFile, [](RicostruzioneTabella &r) { r.allarga(QStringLiteral("TRASCRITTONUM"), 20); });
    }
}

void passo28(const Cartella &c)
{
    Tabella immobili = c.carica(fIMMOBILI);
    // The last field of the group serves as the mark for all of them, since one write brings them
    // in together.
    if (!manca(*immobili, QStringLiteral("CA_PERCUTILE4AREA")))
        return;
    RicostruzioneTabella r(*immobili);
    r.aggiungi(QStringLiteral("CALCOLOSAGGIO"), ftInteger);
    for (const char *cCampo : {"REDDITORIF", "PREZZORIF", "IMPORTOMUTUORIF", "SAGGIOMUTUORIF", "ANNIMUTUORIF",
             "PERCAMMRIF", "RAPPORTOTERRENORIF", "REDDITIANNUICOMPG", "SUPCOMMCOMPG", "PREZZIMERCATOCOMPH",
             "SUPCOMMCOMPH", "CA_PERCUTILE4AREA"})
        r.aggiungi(QLatin1String(cCampo), ftBCD, 2);

    Tabella aggiustamenti;
    // The adjustments are loaded only if there is a property to work on. For an empty table the
    // row function never runs, so the empty pointer is not used.
    if (!immobili->isEmpty()) {
        aggiustamenti = c.carica(fAGGIUSTAMENTISAGGI);
        aggiustamenti->addIndex(
            QStringLiteral("IDIMMOBILE;IDUNICO"), QStringLiteral("IDIMMOBILE;IDUNICO"), IndexOption::Unique);
        aggiustamenti->setIndexName(QStringLiteral("IDIMMOBILE;IDUNICO"));
    }
    // The income capitalisation is chosen where a rate is set and an adjustment other than the average rate
    // row has a positive value.
    r.perRiga([&](ClientDataSet &nuova, ClientDataSet &vecchia) {
        bool lCalcolo = false;
        // Without a capitalisation rate the answer is 0 and the adjustments are not searched.
        if (NumeroOZero(vecchia, QStringLiteral("SAGGIOCAPITALIZZAZIONE")) != 0.0) {
            const QVariant id = valore(vecchia, QStringLiteral("IDUNICO"));
            // Limits the adjustments to this property; this needs the index above, which begins
            // with IDIMMOBILE.
            aggiustamenti->setRange({id}, {id});
            const Field &descrizione = aggiustamenti->fieldByName(QStringLiteral("DESCRIZIONE"));
            // Stops at the first row that qualifies. A property with the average rate row at 3.5
            // and another at 0.5 gets 1; with the average row alone, or with others that are zero
            // or negative, it gets 0.
            for (aggiustamenti->first(); !aggiustamenti->eof() && !lCalcolo; aggiustamenti->next()) {
                lCalcolo = descrizione.asString() != cDescrizioneSaggioMedio
                    && NumeroOZero(*aggiustamenti, QStringLiteral("VALORE")) > 0;
            }
        }
        nuova.fieldByName(QStringLiteral("CALCOLOSAGGIO")).setAsInteger(lCalcolo ? 1 : 0);
    });
    c.scrivi(r.esegui(), fIMMOBILI);
}

void passo30(const Cartella &c)
{
    Tabella immobili = c.carica(fIMMOBILI);
    // The last field added is the one tested, here and for the MCA table below. The two tables are
    // checked and written independently.
    if (manca(*immobili, QStringLiteral("TIPODETRAZIONESUPEXT"))) {
        c.scrivi(RicostruzioneTabella(*immobili)
                     .aggiungi(QStringLiteral("TIPOCALCOLOSUPEXT"), ftWideString, 1, QStringLiteral("0"))
                     .aggiungi(QStringLiteral("ETICHETTASUPEXT"), ftWideString, 25)
                     .aggiungi(QStringLiteral("GRUPPOSUPEXT"), ftMemo)
                     .aggiungi(QStringLiteral("CTSUPEXT"), ftBCD, 4)
                     .aggiungi(QStringLiteral("PREZZOMQSUPEXT"), ftBCD, 2)
                     .aggiungi(QStringLiteral("TIPODETRAZIONESUPEXT"), ftInteger, 0, 0)
                     .esegui(),
            fIMMOBILI);
    }
    Tabella mca = c.carica(fMCA);
    if (manca(*mca, QStringLiteral("CALCOLORMSUPEXT"))) {
        c.scrivi(RicostruzioneTabella(*mca)
                     .aggiungi(QStringLiteral("SUPEXT"), ftWideString, 5)
                     .aggiungi(QStringLiteral("VALORESUPEXT"), ftBCD, 2)
                     .aggiungi(QStringLiteral("DIFFERENZIALESUPEXT"), ftBCD, 2)
                     .aggiungi(QStringLiteral("RAPPORTOMERCANTILESUPEXT"), ftFloat)
                     .aggiungi(QStringLiteral("PERCENTUALESUPEXT"), ftBCD, 2)
                     .aggiungi(QStringLiteral("PREZZOMARGINALEUNISUPEXT"), ftBCD, 0)
                     .aggiungi(QStringLiteral("PREZZOMARGINALESUPEXT"), ftBCD, 0)
                     .aggiungi(QStringLiteral("PREZZOSUPEXT"), ftBCD, 0)
                     .aggiungi(QStringLiteral("CALCOLORMSUPEXT"), ftWideMemo)
                     .esegui(),
            fMCA);
    }
}

void passo31(const Cartella &c)
{
    Tabella immobili = c.carica(fIMMOBILI);
    if (manca(*immobili, QStringLiteral("TIPOCALCOLOSER"))) {
        // Services and installations take positions 11 and 12, after the 6 to 10 that passo27 gave
        // to the free characteristics. Both start with calculation type "0".
        c.scrivi(RicostruzioneTabella(*immobili)
                     .aggiungi(QStringLiteral("TIPOCALCOLOSER"), ftWideString, 1, QStringLiteral("0"))
                     .aggiungi(QStringLiteral("ORDINECALCOLOSER"), ftInteger, 0, 11)
                     .aggiungi(QStringLiteral("TIPOCALCOLOIMP"), ftWideString, 1, QStringLiteral("0"))
                     .aggiungi(QStringLiteral("ORDINECALCOLOIMP"), ftInteger, 0, 12)
                     .esegui(),
            fIMMOBILI);
    }
    Tabella mca = c.carica(fMCA);
    if (manca(*mca, QStringLiteral("SERVIZI"))) {
        RicostruzioneTabella r(*mca);
        for (int i = 1; i <= 5; ++i) {
            r.aggiungi(n("PREZZONUOVOLIBERO", i), ftBCD, 0)
                .aggiungi(n("VETUSTALIBERO", i), ftInteger)
                .aggiungi(n("VITALIBERO", i), ftInteger);
        }
        // The group name is appended to each prefix, so SERVIZI yields SERVIZI, VALORESERVIZI,
        // DIFFERENZIALESERVIZI and so on, twelve fields per group. With the fifteen above that
        // makes 39 new fields under the single mark SERVIZI.
        for (const char *cGruppo : {"SERVIZI", "IMPIANTI"}) {
            const QString g = QLatin1String(cGruppo);
            r.aggiungi(g, ftWideString, 5)
                .aggiungi(QLatin1String("VALORE") + g, ftInteger)
                .aggiungi(QLatin1String("DIFFERENZIALE") + g, ftInteger)
                .aggiungi(QLatin1String("RAPPORTOMERCANTILE") + g, ftFloat)
                .aggiungi(QLatin1String("PERCENTUALE") + g, ftBCD, 2)
                .aggiungi(QLatin1String("PREZZONUOVO") + g, ftBCD, 0)
                .aggiungi(QLatin1String("VETUSTA") + g, ftInteger)
                .aggiungi(QLatin1String("VITA") + g, ftInteger)
                .aggiungi(QLatin1String("PREZZOMARGINALEUNI") + g, ftBCD, 0)
                .aggiungi(QLatin1String("PREZZOMARGINALE") + g, ftBCD, 0)
                .aggiungi(QLatin1String("PREZZO") + g, ftBCD, 0)
                .aggiungi(QLatin1String("CALCOLORM") + g, ftWideMemo);
        }
        c.scrivi(r.esegui(), fMCA);
    }
}

void tabelleEsecuzione(const Cartella &c)
{
    // Only the court tables that are missing are made (the others hold the user's rows); the possession
    // table, the mark of the set, last.
    if (!c.esiste(fFORMALITA))
        c.crea(fFORMALITA, [](const QString &cartella) { CreaTabellaFormalita(nullptr, cartella); });
    if (!c.esiste(fGIUDIZICONFORMITA))
        c.crea(fGIUDIZICONFORMITA, [](const QString &cartella) { CreaTabellaGiudiziConformita(nullptr, cartella); });
    if (!c.esiste(fONERIREGOLARIZZAZIONE))
        c.crea(fONERIREGOLARIZZAZIONE, [](const QString &cartella) { CreaTabellaOneriRegolarizzazione(cartella); });
    if (!c.esiste(fSPESE))
        c.crea(fSPESE, [](const QString &cartella) { CreaTabellaSpese(nullptr, cartella); });
    if (!c.esiste(fLOTTI)) {
        // Unlike the other tables this one must not start empty. It is built and given its first
        // lot in memory, then written in one go, so an interrupted run cannot leave a file without
        // a lot.
        ClientDataSet lotti;
        CreaTabellaLotti(&lotti, QString());
        lotti.append();
        lotti.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(QStringLiteral("Lotto 1"));
        lotti.fieldByName(QStringLiteral("ORDINE")).setAsInteger(1);
        lotti.post();
        c.scrivi(lotti, fLOTTI);
    }
    if (!c.esiste(fSTATOPOSSESSO))
        c.crea(fSTATOPOSSESSO, [](const QString &cartella) { CreaTabellaStatoPossesso(nullptr, cartella); });

    Tabella immobili = c.carica(fIMMOBILI);
    if (manca(*immobili, QStringLiteral("TIPOLOGIAIMMOBILE"))) {
        RicostruzioneTabella r(*immobili);
        // Existing properties are assigned to lot 1, in keeping with the single "Lotto 1" made
        // above for folders that had no lots.
        r.aggiungi(QStringLiteral("IDENTIFICAZIONECATASTALE"), ftBoolean)
            .aggiungi(QStringLiteral("IDLOTTO"), ftInteger, 0, 1);
        // The two families of secondary surfaces may already be present in a table that lacks the
        // rest, so each is tested by its first field and added only if needed.
        if (manca(*immobili, QStringLiteral("TIPOCALCOLOSUPSEC1"))) {
            for (int i = 1; i <= 5; ++i)
                r.aggiungi(n("TIPOCALCOLOSUPSEC", i), ftWideString, 1, QStringLiteral("0"));
            for (int i = 1; i <= 5; ++i)
                r.aggiungi(n("ETICHETTASUPSEC", i), ftWideString, 25);
        }
        if (manca(*immobili, QStringLiteral("GRUPPOSUPSEC1"))) {
            for (int i = 1; i <= 5; ++i)
                r.aggiungi(n("GRUPPOSUPSEC", i), ftMemo);
        }
        r.aggiungi(QStringLiteral("TIPOLOGIAIMMOBILE"), ftWideString, 25);
        c.scrivi(r.esegui(), fIMMOBILI);
    }

    Tabella certificazioni = c.carica(fCERTIFICAZIONI);
    // Here and in the data and planning tables below, one of the added fields is tested for the
    // whole group, which is written in a single rebuild.
    if (manca(*certificazioni, QStringLiteral("CLASSEENERGETICA"))) {
        c.scrivi(RicostruzioneTabella(*certificazioni)
                     .aggiungi(QStringLiteral("CLASSEENERGETICA"), ftWideString, 2)
                     .aggiungi(QStringLiteral("EPGLNREN"), ftBCD, 2)
                     .esegui(),
            fCERTIFICAZIONI);
    }

    Tabella dati = c.carica(fDATI);
    if (manca(*dati, QStringLiteral("CALCOLAVALORIOMI"))) {
        c.scrivi(RicostruzioneTabella(*dati)
                     .aggiungi(QStringLiteral("TRIBUNALE"), ftWideString, 80)
                     .aggiungi(QStringLiteral("NUMEROANNOPROCEDURA"), ftWideString, 20)
                     .aggiungi(QStringLiteral("QUESITOCTU"), ftWideMemo)
                     .aggiungi(QStringLiteral("PRATICAESECUZIONEIMMOBILIARE"), ftBoolean)
                     .aggiungi(QStringLiteral("CALCOLAVALORIOMI"), ftBoolean, 0, true)
                     .esegui(),
            fDATI);
    }

    aggiungiCampi(
        c, fSOGGETTI, [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("TIPOSOGGETTOESECUZIONE"), ftInteger); });

    Tabella mca = c.carica(fMCA);
    // SUPSEC1 stands for all 45 fields, nine for each of the five secondary surfaces. This table
    // is tested apart from the properties, which hold the matching labels and calculation types.
    if (manca(*mca, QStringLiteral("SUPSEC1"))) {
        RicostruzioneTabella r(*mca);
        for (int i = 1; i <= 5; ++i) {
            r.aggiungi(n("SUPSEC", i), ftWideString, 5)
                .aggiungi(n("VALORESUPSEC", i), ftBCD, 2)
                .aggiungi(n("DIFFERENZIALESUPSEC", i), ftBCD, 2)
                .aggiungi(n("RAPPORTOMERCANTILESUPSEC", i), ftFloat)
                .aggiungi(n("PERCENTUALESUPSEC", i), ftBCD, 2)
                .aggiungi(n("PREZZOMARGINALEUNISUPSEC", i), ftBCD, 0)
                .aggiungi(n("PREZZOMARGINALESUPSEC", i), ftBCD, 0)
                .aggiungi(n("PREZZOSUPSEC", i), ftBCD, 0)
                .aggiungi(n("CALCOLORMSUPSEC", i), ftWideMemo);
        }
        c.scrivi(r.esegui(), fMCA);
    }

    aggiungiCampi(c, fIMPOSTAZIONISTAMPA,
        [](RicostruzioneTabella &r) { r.aggiungi(QStringLiteral("STAMPADATICONPRIVACY"), ftBoolean); });

    Tabella urbanistica = c.carica(fURBANISTICA);
    if (manca(*urbanistica, QStringLiteral("INTESTATARIO"))) {
        c.scrivi(RicostruzioneTabella(*urbanistica)
                     .aggiungi(QStringLiteral("INTESTATARIO"), ftWideString, 100)
                     .aggiungi(QStringLiteral("PROGETTISTA"), ftWideString, 100)
                     .aggiungi(QStringLiteral("ESECUTORE"), ftWideString, 100)
                     .esegui(),
            fURBANISTICA);
    }
}

} // namespace

void AggiornaTabelleEsecuzione(const QString &cCartella)
{
    // Runs only the step for the court tables, with a cache of its own that lasts for this call.
    // The folder must already hold the other tables the step loads, among them MCA, which passo04
    // makes. Every part tests for its own change, so repeating the call is harmless.
    TabelleLette lette;
    tabelleEsecuzione(Cartella(cCartella, lette));
}

void AggiornaPratica(const QString &cCartella, AmbienteAggiornamento &ambiente)
{
    // Stands in when the caller brings no cache. It is declared before the folder object, which
    // refers to it until the function ends.
    TabelleLette proprie;
    const Cartella c(cCartella, ambiente.tabelleLette ? *ambiente.tabelleLette : proprie);
    // The steps run in this order because later ones build on earlier ones: passo02 expects the
    // width set by passo01, and passo11 needs the MCA table of passo04. An error ends the run at
    // that point, and the next run passes over the completed steps by their marks.
    passo01(c);
    passo02(c);
    passo03(c);
    passo04(c);
    passo05(c);
    passo06(c);
    passo07(c);
    passo08(c);
    passo09(c);
    passo10(c);
    passo11(c, ambiente);
    passo12(c);
    passo13(c, ambiente);
    passo14(c);
    passo15(c);
    passo16(c);
    passo17(c);
    // This call and the other unnumbered ones below fill the gaps in the numbering (18, 24, 25 and
    // 29) and have to keep their places in the sequence.
    AggiornaPraticaVerbale(cCartella, ambiente.configurazione);
    passo19(c);
    passo20(c);
    // Needs the methodology as renumbered by passo04 and the two side tables made by passo06 and
    // passo09.
    passo21(c, ambiente);
    passo22(c);
    passo23(c);
    tabelleEsecuzione(c);
    AggiornaPraticaEsecuzione301A(cCartella);
    passo26(c);
    // Follows passo13, whose labels it shortens, and tabelleEsecuzione, which makes the FORMALITA
    // and STATOPOSSESSO tables it may widen.
    passo27(c);
    passo28(c);
    AggiornaModelloEsecuzione(cCartella, ambiente.configurazione);
    passo30(c);
    passo31(c);
}
