#include "document/paginepratica.h"

#include "common/dataset_routines.h"
#include "common/messaggi.h"
#include "document/alberopratica.h"
#include "document/costruttorepagina.h"
#include "document/layoutpratica.h"
#include "document/tpraticaform.h"
#include "platform/dbui/datasource.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using T = TipoEditore;
using E = DefinizioneEditore;
using C = ColonnaGriglia;

const QStringList sino {QStringLiteral("Si"), QStringLiteral("No")};

// A page with its title bar and a scrolling body; returns the body's layout.
QWidget *nuovaPagina(const QString &cTitolo, QVBoxLayout *&corpo, QLabel **titolo = nullptr)
{
    auto *pagina = new QWidget;
    auto *colonna = new QVBoxLayout(pagina);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    auto *intestazione = new QLabel(cTitolo, pagina);
    intestazione->setProperty("ruolo", QStringLiteral("titoloPagina"));
    intestazione->setStyleSheet(QStringLiteral("QLabel { font-size: 11pt; font-weight: bold; padding: 6px 10px; "
                                               "border-bottom: 1px solid palette(mid); }"));
    colonna->addWidget(intestazione);
    if (titolo)
        *titolo = intestazione;
    auto *scorrimento = new QScrollArea(pagina);
    scorrimento->setWidgetResizable(true);
    scorrimento->setFrameShape(QFrame::NoFrame);
    auto *contenuto = new QWidget;
    corpo = new QVBoxLayout(contenuto);
    corpo->setContentsMargins(10, 8, 10, 8);
    corpo->setSpacing(8);
    scorrimento->setWidget(contenuto);
    colonna->addWidget(scorrimento, 1);
    return pagina;
}

// A section of a property: a grid of its rows, the detail group of the current row and its attachments.
struct Sezione {
    QString pagina;
    QString suffisso;
    DocTable tabella;
    QString titolo;
    QString griglia;
    QString grigliaAllegati;
    QList<C> colonne;
    QList<E> dettaglio;
};

const QList<E> stampa {
    {QStringLiteral("STAMPASCHEDAIMMOBILE"), QStringLiteral("Stampa nella scheda immobile"), T::Spunta},
    {QStringLiteral("STAMPAALLEGATI"), QStringLiteral("Inserisci file nel fascicolo allegati"), T::Spunta}};

QList<Sezione> sezioni()
{
    const QStringList tipiAtto {QStringLiteral("Atto di compravendita"), QStringLiteral("Atto di donazione"),
        QStringLiteral("Atto di divisione"), QStringLiteral("Atto di permuta"),
        QStringLiteral("Dichiarazione di successione"), QStringLiteral("Riunione di usufrutto"),
        QStringLiteral("Altro")};
    return {
        {QStringLiteral("cxTabSheetATTI"), QStringLiteral("ATTI"), DocTable::ATTI,
            QStringLiteral("Atti di provenienza"), QStringLiteral("cxGridATTI"), QStringLiteral("cxGridATTALLEGATI"),
            {{"TIPOLOGIA", "Tipologia", 200}, {"NOTAIONOME", "Notaio", 160}, {"NOTAIODATA", "Data atto", 90},
                {"NOTAIOREP", "Repertorio", 80}, {"DIRITTO", "Diritto", 120}, {"NOTE", "Note"}},
            {{"TIPOLOGIA", "Tipologia:", T::ElencoLibero, tipiAtto, 2},
                {"DESCRIZIONE", "Descrizione:", T::Testo, {}, 2}, {"NOTAIONOME", "Notaio:"},
                {"NOTAIOCOMUNE", "Sede notaio:"}, {"NOTAIODATA", "Data atto:", T::Data},
                {"NOTAIOREP", "Repertorio n.:"}, {"NOTAIORAC", "Raccolta n.:"}, {"REGISTRATOPRESSO", "Registrato a:"},
                {"REGISTRATODATA", "Data registrazione:", T::Data}, {"REGISTRATONUM", "Numero:"},
                {"REGISTRATOVOLUME", "Volume:"}, {"TRASCRITTOPRESSO", "Trascritto a:"},
                {"TRASCRITTODATA", "Data trascrizione:", T::Data}, {"TRASCRITTONUM", "Numero trascrizione:"},
                {"DIRITTO", "Diritto trasferito:"}, {"DIVENDO", "Quota (numeratore):", T::Numero},
                {"DIVORE", "Quota (denominatore):", T::Numero}, {"NOTE", "Nota breve:", T::Testo, {}, 2},
                {"NOTE2", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoATTINOTE2")}}},
        {QStringLiteral("cxTabSheetIPOCATASTALE"), QStringLiteral("IPOCATASTALE"), DocTable::IPOCATASTALE,
            QStringLiteral("Situazione ipo-catastale"), QStringLiteral("cxGridIPOCATASTALE"),
            QStringLiteral("cxGridIPOALLEGATI"),
            {{"DATA", "Data", 90}, {"DESCRIZIONE", "Descrizione", 320}, {"NOTE", "Annotazioni"}},
            {{"DATA", "Data:", T::Data}, {"IPOTECAATTIVA", "Attiva", T::Spunta},
                {"DESCRIZIONE", "Descrizione:", T::Testo, {}, 2},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoIPOCATASTALENOTE")}}},
        {QStringLiteral("cxTabSheetURBANISTICA"), QStringLiteral("URBANISTICA"), DocTable::URBANISTICA,
            QStringLiteral("Situazione urbanistica"), QStringLiteral("cxGridURBANISTICA"),
            QStringLiteral("cxGridURBALLEGATI"),
            {{"TIPOPRATICAEDILIZIA", "Tipo pratica edilizia", 200}, {"NUMEROPRATICAEDILIZIA", "Numero", 80},
                {"DATAPRATICAEDILIZIA", "Data", 90}, {"NUMERODOCAUTORIZZATIVO", "Titolo n.", 80},
                {"DATADOCAUTORIZZATIVO", "Data titolo", 90}, {"NOTE", "Note"}},
            {{"TIPOPRATICAEDILIZIA", "Tipo pratica edilizia:", T::ElencoLibero,
                 {QStringLiteral("Licenza edilizia"), QStringLiteral("Concessione edilizia"),
                     QStringLiteral("Permesso di costruire"), QStringLiteral("D.I.A."), QStringLiteral("S.C.I.A."),
                     QStringLiteral("C.I.L.A."), QStringLiteral("Condono edilizio"), QStringLiteral("Agibilità")},
                 2},
                {"NUMEROPRATICAEDILIZIA", "Numero pratica:"}, {"DATAPRATICAEDILIZIA", "Data pratica:", T::Data},
                {"NUMERODOCAUTORIZZATIVO", "Numero titolo:"}, {"DATADOCAUTORIZZATIVO", "Data titolo:", T::Data},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoURBANISTICANOTE")}}},
        {QStringLiteral("cxTabSheetCERTIFICAZIONI"), QStringLiteral("CERTIFICAZIONI"), DocTable::CERTIFICAZIONI,
            QStringLiteral("Certificazioni"), QStringLiteral("cxGridCERTIFICAZIONI"),
            QStringLiteral("cxGridCERALLEGATI"),
            {{"TIPOLOGIA", "Tipologia", 220}, {"REDATTORE", "Redattore", 180}, {"DATA", "Data", 90}, {"NOTE", "Note"}},
            {{"TIPOLOGIA", "Tipologia:", T::ElencoLibero,
                 {QStringLiteral("Certificazione Energetica"), QStringLiteral("Certificato di agibilità"),
                     QStringLiteral("Conformità impianto elettrico"), QStringLiteral("Conformità impianto termico"),
                     QStringLiteral("Conformità impianto idraulico")},
                 2},
                {"REDATTORE", "Redattore:"}, {"DATA", "Data:", T::Data},
                {"CLASSEENERGETICA", "Classe energetica:", T::Elenco,
                    {"", "A4", "A3", "A2", "A1", "B", "C", "D", "E", "F", "G"}},
                {"EPGLNREN", "EPgl,nren (kWh/m² anno):", T::Numero},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoCERTIFICAZIONINOTE")}}},
        {QStringLiteral("cxTabSheetALTRO"), QStringLiteral("ALTRO"), DocTable::ALTRO,
            QStringLiteral("Altra documentazione"), QStringLiteral("cxGridALTRO"), QStringLiteral("cxGridALTALLEGATI"),
            {{"DESCRIZIONE", "Descrizione", 320}, {"NOTE", "Annotazioni"}},
            {{"DESCRIZIONE", "Descrizione:", T::Testo, {}, 2},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoALTRONOTE")}}},
        {QStringLiteral("cxTabSheetSOPRALLUOGHI"), QStringLiteral("SOPRALLUOGHI"), DocTable::SOPRALLUOGHI,
            QStringLiteral("Sopralluoghi e rilievi"), QStringLiteral("cxGridSOPRALLUOGHI"),
            QStringLiteral("cxGridSPLALLEGATI"), {{"DATA", "Data", 90}, {"NOTE", "Annotazioni"}},
            {{"DATA", "Data del sopralluogo:", T::Data},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoSOPRALLUOGHINOTE")}}},
        {QStringLiteral("cxTabSheetSERVITU"), QStringLiteral("SERVITU"), DocTable::SERVITU, QStringLiteral("Servitù"),
            QStringLiteral("cxGridSERVITU"), QString(),
            {{"TIPOLOGIA", "Tipologia", 160}, {"DESCRIZIONE", "Descrizione"}},
            {{"TIPOLOGIA", "Tipologia:", T::Elenco, {QStringLiteral("Attiva"), QStringLiteral("Passiva")}},
                {"DESCRIZIONE", "Descrizione:", T::Memo, {}, 2}, {"MANUTENZIONE", "Manutenzione:", T::Memo, {}, 2}}},
        {QStringLiteral("cxTabSheetVINCOLI"), QStringLiteral("VINCOLI"), DocTable::VINCOLI, QStringLiteral("Vincoli"),
            QStringLiteral("cxGridVINCOLI"), QString(), {{"DESCRIZIONE", "Descrizione", 320}, {"NOTE", "Note"}},
            {{"DESCRIZIONE", "Descrizione:", T::Testo, {}, 2}, {"NOTE", "Note:", T::Memo, {}, 2}}},
        {QStringLiteral("cxTabSheetDOCFOTO"), QStringLiteral("DOCFOTO"), DocTable::DOCFOTO,
            QStringLiteral("Documentazione fotografica"), QStringLiteral("cxGridDOCFOTO"), QString(),
            {{"DATA", "Data", 90}, {"NOTE", "Didascalia"}},
            {{"DATA", "Data:", T::Data}, {"PAGINAINTERA", "Stampa a pagina intera", T::Spunta},
                {"NOTE", "Didascalia:", T::Memo, {}, 2}}},
        {QStringLiteral("cxTabSheetSTATOPOSSESSO"), QStringLiteral("STATOPOSSESSO"), DocTable::STATOPOSSESSO,
            QStringLiteral("Stato di possesso"), QStringLiteral("cxGridSTATOPOSSESSO"),
            QStringLiteral("cxGridSTAALLEGATI"), {{"NOMEOCCUPANTE", "Occupante", 220}, {"NOTE", "Note"}},
            {{"NOMEOCCUPANTE", "Nominativo occupante:", T::Testo, {}, 2}, {"DATASTIPULA", "Data stipula:", T::Data},
                {"INIZIOLOCAZIONE", "Inizio locazione:", T::Data}, {"FINELOCAZIONE", "Fine locazione:", T::Data},
                {"IMPORTODICHIARATO", "Canone:", T::Numero},
                {"ANTECEDENTEPIGNORAMENTO", "Contratto stipulato antecedente al pignoramento o sentenza di fallimento",
                    T::Spunta, {}, 2, QStringLiteral("cxDBCheckBoxANTECEDENTEPIGNORAMENTO")},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoSTATOPOSSESSONOTE")}}},
        {QStringLiteral("cxTabSheetFORMALITA"), QStringLiteral("FORMALITA"), DocTable::FORMALITA,
            QStringLiteral("Formalità, vincoli ed oneri"), QStringLiteral("cxGridFORMALITA"),
            QStringLiteral("cxGridFORALLEGATI"),
            {{"DATA", "Data", 90}, {"AFAVORE", "A favore", 180}, {"CONTRO", "Contro", 180}, {"NOTE", "Note"}},
            {{"DATA", "Data:", T::Data}, {"DERIVANTEDA", "Derivante da:"}, {"AFAVORE", "A favore di:"},
                {"CONTRO", "Contro:"}, {"ACARICOACQUIRENTE", "A carico dell'acquirente", T::Spunta},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoFORMALITANOTE")}}},
        {QStringLiteral("cxTabSheetGIUDIZI"), QStringLiteral("GIUDIZI"), DocTable::GIUDIZICONFORMITA,
            QStringLiteral("Giudizi di conformità"), QStringLiteral("cxGridGIUDIZI"),
            QStringLiteral("cxGridGIUALLEGATI"),
            {{"DATA", "Data", 90}, {"TEMPIREGOLARIZZAZIONE", "Tempi di regolarizzazione", 180},
                {"STAMPASCHEDAIMMOBILE", "Stampa", 60}, {"NOTE", "Note"}},
            {{"DATA", "Data:", T::Data}, {"TEMPIREGOLARIZZAZIONE", "Tempi di regolarizzazione:"},
                {"STATODIFATTO", "Stato di fatto:", T::Memo, {}, 2},
                {"STATOAUTORIZZATO", "Stato autorizzato:", T::Memo, {}, 2},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoGIUDIZINOTE")}}},
        {QStringLiteral("cxTabSheetSPESE"), QStringLiteral("SPESE"), DocTable::SPESE, QStringLiteral("Spese"),
            QStringLiteral("cxGridSPESE"), QStringLiteral("cxGridSPEALLEGATI"),
            {{"DESCRIZIONE", "Descrizione spesa", 380}, {"IMPORTOSPESA", "Importo spesa", 110},
                {"SCADUTA", "Scaduta", 70}, {"VALOREINFORMAZIONE", "Valore"}},
            {{"DESCRIZIONE", "Descrizione:", T::Memo, {}, 2}, {"IMPORTOSPESA", "Importo spesa:", T::Numero},
                {"SCADUTA", "Scaduta", T::Spunta}, {"VALOREINFORMAZIONE", "Informazione:", T::Memo, {}, 2},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoSPESENOTE")}}},
    };
}

QWidget *paginaSezione(TPraticaForm &f, const Sezione &s)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(s.titolo, corpo);
    CostruttorePagina costruttore(f.elementi(), f.dataSource(s.suffisso), s.suffisso);
    QTableView *griglia = costruttore.griglia(s.griglia, s.colonne);
    griglia->setMinimumHeight(160);
    corpo->addWidget(griglia, 1);
    QList<E> dettaglio = s.dettaglio;
    if (s.tabella != DocTable::VINCOLI && s.tabella != DocTable::SERVITU && s.tabella != DocTable::DOCFOTO)
        dettaglio += stampa;
    QGroupBox *gruppo
        = costruttore.gruppo(QStringLiteral("dxLayoutControl") + s.suffisso + QStringLiteral("GroupDETTAGLIO"),
            QStringLiteral("Dettaglio"), dettaglio);
    corpo->addWidget(gruppo);
    if (!s.grigliaAllegati.isEmpty()) {
        auto *allegati = new QGroupBox(QStringLiteral("File allegati"));
        auto *l = new QVBoxLayout(allegati);
        auto *elenco = new QListWidget(allegati);
        elenco->setObjectName(s.grigliaAllegati);
        elenco->setMaximumHeight(90);
        l->addWidget(elenco);
        f.elementi().dichiara(s.grigliaAllegati, QString(), elenco);
        corpo->addWidget(allegati);
    }
    return pagina;
}

QWidget *paginaDati(TPraticaForm &f)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Dati generali"), corpo);
    CostruttorePagina c(f.elementi(), f.dataSource(QStringLiteral("DATI")), QStringLiteral("DATI"));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlDATIGroupTIPOLOGIA"), QStringLiteral("Tipologia"),
        {{"TIPOSTIMA", "Tipo di stima:", T::Numero}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlDATIGroupINCARICO"), QStringLiteral("Incarico"),
        {{"DATAINCARICO", "Data incarico:", T::Data}, {"DATAVALOREMERCATO", "Data del valore:", T::Data},
            {"FINALITA", "Finalità della stima:", T::Memo, {}, 2}, {"GIURATA", "Perizia giurata", T::Spunta}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlDATIGroupPERIZIATRIBUNALE"),
        QStringLiteral("Dati relativi alla perizia"),
        {{"TRIBUNALE", "Tribunale di:"}, {"NUMEROANNOPROCEDURA", "Procedura n./anno:"},
            {"QUESITOCTU", "Quesito del giudice:", T::Memo, {}, 2}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlDATIGroupMETODOLOGIA"), QStringLiteral("Metodologia"),
        {{"METODOLOGIA", "Metodi di stima (somma):", T::Numero},
            {"CALCOLAVALORIOMI", "Calcola i valori OMI", T::Spunta},
            {"SAGGIOVARIAZIONESEMESTRALE", "Saggio di variazione semestrale %:", T::Numero},
            {"CONFORMEUNI11612", "Stima conforme alla norma UNI 11612", T::Spunta},
            {"METODOLOGIASTIMA", "Descrizione della metodologia:", T::Memo, {}, 2},
            {"NOTE", "Note:", T::Memo, {}, 2}}));
    corpo->addStretch();
    return pagina;
}

QWidget *paginaImmobile(TPraticaForm &f)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Immobile"), corpo);
    CostruttorePagina c(f.elementi(), f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("IMMOBILI"));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlIMMOBILIGroupDATIGENERALI"),
        QStringLiteral("Dati generali dell'immobile"),
        {{"COMUNE", "Comune:"}, {"PROVINCIA", "Provincia:"}, {"FRAZIONE", "Frazione:"}, {"CAP", "C.A.P.:"},
            {"INDIRIZZO", "Indirizzo:"}, {"NCIVICO", "Numero civico:"}, {"PIANO", "Piano:"}, {"SCALA", "Scala:"},
            {"INTERNO", "Interno:"}, {"TIPOLOGIAIMMOBILE", "Tipologia immobile:"},
            {"DESCRIZIONE", "Descrizione:", T::Memo, {}, 2},
            {"IMPIANTITECNOLOGICI", "Impianti tecnologici:", T::Memo, {}, 2}, {"FINITURE", "Finiture:", T::Memo, {}, 2},
            {"STATOCONSERVAZIONE", "Stato di conservazione e manutenzione:", T::Memo, {}, 2},
            {"QUOTEUNIVOCHE", "Quote di proprietà uguali per tutte le particelle", T::Spunta, {}, 2},
            {"QUOTETESTO", "Quote di proprietà:", T::Memo, {}, 2}}));
    CostruttorePagina catasto(
        f.elementi(), f.dataSource(QStringLiteral("DATICATASTALI")), QStringLiteral("DATICATASTALI"));
    auto *gruppoCatasto = new QGroupBox(QStringLiteral("Dati catastali"));
    auto *l = new QVBoxLayout(gruppoCatasto);
    QTableView *griglia = catasto.griglia(QStringLiteral("cxGridDATICATASTALI"),
        {{"CATASTO", "Catasto", 60}, {"SEZIONE", "Sez.", 50}, {"FOGLIO", "Foglio", 60}, {"MAPPALE", "Mappale", 70},
            {"SUB", "Sub.", 50}, {"CATEGORIA", "Categoria", 80}, {"CLASSE", "Classe", 60},
            {"CONSISTENZA", "Consistenza", 90}, {"SUPCAT", "Sup. m²", 80}, {"RENDITA", "Rendita", 90},
            {"VALORECATASTALE", "Valore catastale"}});
    griglia->setMinimumHeight(120);
    l->addWidget(griglia);
    corpo->addWidget(gruppoCatasto);
    corpo->addWidget(catasto.gruppo(QStringLiteral("dxLayoutControlDATICATASTALIGroupDETTAGLIO"),
        QStringLiteral("Dettaglio particella"),
        {{"CATASTO", "Catasto:", T::Elenco, {QStringLiteral("CF"), QStringLiteral("CT")}}, {"SEZIONE", "Sezione:"},
            {"FOGLIO", "Foglio:"}, {"MAPPALE", "Mappale:"}, {"SUB", "Subalterno:"},
            {"UBICAZIONE", "Ubicazione:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemUBICAZIONE")},
            {"CATEGORIA", "Categoria:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemCATEGORIA")},
            {"CLASSE", "Classe:"},
            {"CONSISTENZA", "Consistenza:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemCONSISTENZA")},
            {"SUPCAT", "Superficie, m²:", T::Numero, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemSUPERFICIE")},
            {"RENDITA", "Rendita catastale:", T::Numero, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemRENDITA")},
            {"RAL", "Reddito agrario:", T::Numero, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemREDDITOAGRARIO")},
            {"DIRITTO", "Diritto:"}, {"VALORECATASTALE", "Valore catastale:", T::Numero},
            {"CALVALORECATASTALE", "Calcolo automatico del valore catastale", T::Spunta},
            {"QUOTETESTO", "Quote di proprietà:", T::Memo, {}, 2,
                QStringLiteral("dxLayoutControlDATICATASTALIItemQUOTE")},
            {"GRAFFATITESTO", "Particelle graffate:", T::Memo, {}, 2,
                QStringLiteral("dxLayoutControlIMMOBILIItemPARTICELLEGRAFFATE")}}));
    corpo->addStretch();
    return pagina;
}

QWidget *paginaSuperfici(TPraticaForm &f)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Calcolo delle superfici"), corpo);
    CostruttorePagina c(f.elementi(), f.dataSource(QStringLiteral("SUPERFICI")), QStringLiteral("SUPERFICI"));
    QTableView *griglia = c.griglia(QStringLiteral("cxGridSUPERFICI"),
        {{"DESCRIZIONE", "Descrizione", 300}, {"SUPLORDA", "Sup. lorda m²", 110},
            {"SUPCATASTALE", "Sup. catastale m²", 120}, {"SUPREALE", "Sup. reale m²", 110},
            {"COEFFICIENTE", "Coefficiente %", 110}, {"SUPCOMM", "Sup. commerciale m²"}});
    griglia->setMinimumHeight(220);
    corpo->addWidget(griglia, 1);
    CostruttorePagina ci(f.elementi(), f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("IMMOBILI"));
    corpo->addWidget(ci.gruppo(QStringLiteral("dxLayoutControlSUPERFICIGroupTOTALE"), QStringLiteral("Totale"),
        {{"SUPCOMM", "Superficie commerciale, m²:", T::Numero}, {"USASUPREALI", "Usa le superfici reali", T::Spunta}}));
    corpo->addStretch();
    return pagina;
}

QWidget *paginaValori(TPraticaForm &f)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Valori, coefficienti e stime"), corpo);
    CostruttorePagina coeff(f.elementi(), f.dataSource(QStringLiteral("COEFFICIENTI")), QStringLiteral("COEFFICIENTI"));
    auto *gruppoGriglia = new QGroupBox(QStringLiteral("Coefficienti di differenziazione"));
    gruppoGriglia->setObjectName(QStringLiteral("dxLayoutControlVALORIGroupGRIGLIA"));
    f.elementi().dichiara(gruppoGriglia->objectName(), gruppoGriglia->title(), gruppoGriglia);
    auto *l = new QVBoxLayout(gruppoGriglia);
    QTableView *griglia = coeff.griglia(
        QStringLiteral("cxGridCOEFFICIENTI"), {{"DESCRIZIONE", "Descrizione", 360}, {"COEFFICIENTE", "Coefficiente"}});
    griglia->setMinimumHeight(140);
    l->addWidget(griglia);
    corpo->addWidget(gruppoGriglia);
    CostruttorePagina c(f.elementi(), f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("IMMOBILI"));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlVALORIGroupCONFRONTO"),
        QStringLiteral("Confronto diretto"),
        {{"VALORESTIMATOUNI", "Valore unitario €/m²:", T::Numero}, {"COEFFGLOBALE", "Coefficiente globale:", T::Numero},
            {"VALORESTIMATOUNICOEFF", "Valore unitario corretto €/m²:", T::Numero},
            {"SUPCOMM", "Superficie commerciale m²:", T::Numero},
            {"VALOREMEDIOUNI", "Valore medio unitario €/m²:", T::Numero},
            {"VALOREMEDIOTOT", "Valore medio totale:", T::Numero}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlVALORIGroupCAPITALIZZAZIONE"),
        QStringLiteral("Capitalizzazione del reddito"),
        {{"REDDITONETTOANNUALE", "Reddito netto annuo:", T::Numero},
            {"SAGGIOCAPITALIZZAZIONE", "Saggio di capitalizzazione %:", T::Numero},
            {"VALORESTIMATORED", "Valore di capitalizzazione:", T::Numero}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlVALORIGroupCOSTO"), QStringLiteral("Cost approach"),
        {{"COSTOCOSTRUZIONEUNI", "Costo di costruzione €/m²:", T::Numero},
            {"COSTOCOSTRUZIONETOT", "Costo di costruzione totale:", T::Numero},
            {"VALOREAREATOT", "Valore dell'area:", T::Numero}, {"VALORESTIMATOCOS", "Valore di costo:", T::Numero}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlVALORIGroupRISULTATO"), QStringLiteral("Valore di stima"),
        {{"IMPORTOADEGUAMENTI", "Adeguamenti e correzioni:", T::Numero},
            {"IMPORTOMIGLIORAMENTI", "Miglioramenti:", T::Numero},
            {"QUOTASTIMATADIVENDO", "Quota stimata (numeratore):", T::Numero},
            {"QUOTASTIMATADIVORE", "Quota stimata (denominatore):", T::Numero},
            {"VALORESTIMATOTOT", "Valore stimato:", T::Numero},
            {"VALORESTIMATOTOTROUND", "Valore arrotondato:", T::Numero}}));
    corpo->addStretch();
    return pagina;
}

QWidget *paginaLotto(TPraticaForm &f)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Lotto"), corpo);
    CostruttorePagina c(f.elementi(), f.dataSource(QStringLiteral("LOTTI")), QStringLiteral("LOTTI"));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlLOTTIGroupDATI"), QStringLiteral("Lotto"),
        {{"DESCRIZIONE", "Descrizione:", T::Testo, {}, 2},
            {"GIUDIZIODIVISIBILITA", "Giudizio di divisibilità della quota:", T::Memo, {}, 2},
            {"RIDUZIONEVALORE", "Riduzione per immediatezza della vendita:", T::Numero},
            {"PERCRIDUZIONEVALORE", "Percentuale di riduzione per immediatezza della vendita:", T::Numero},
            {"ONERINOTARILI", "Oneri notarili e provvigioni mediatori carico dell'acquirente:", T::Numero},
            {"CANCELLAZIONETRASCRIZIONI",
                "Spese di cancellazione delle trascrizioni ed iscrizioni a carico dell'acquirente:", T::Numero},
            {"PERCRIDUZIONEOCCUPAZIONE", "Percentuale di riduzione per lo stato di occupazione:", T::Numero},
            {"APPLICAOFFERTAMINIMA", "Applica l'offerta minima", T::Spunta},
            {"VALOREOFFERTAMINIMA", "Valore dell'offerta minima:", T::Numero},
            {"VALORESTIMATO", "Valore stimato del lotto:", T::Numero}}));
    corpo->addStretch();
    return pagina;
}

QWidget *paginaPersona(TPraticaForm &f, const QString &suffisso, const QString &titolo)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(titolo, corpo);
    CostruttorePagina c(f.elementi(), f.dataSource(suffisso), suffisso);
    if (suffisso == QLatin1String("SOGGETTI")) {
        QTableView *griglia = c.griglia(QStringLiteral("cxGridSOGGETTI"),
            {{"COGNOME-RAGSOC", "Cognome / Ragione sociale", 220}, {"NOME", "Nome", 140},
                {"CODFIS", "Codice fiscale", 150}, {"COMMITTENTE", "Committente", 80}, {"NATURA", "Natura"}});
        griglia->setMinimumHeight(140);
        auto *elenco = new QGroupBox(QStringLiteral("Elenco committenti e proprietari"));
        elenco->setObjectName(QStringLiteral("dxLayoutControlSOGGETTIGroupELENCO"));
        f.elementi().dichiara(elenco->objectName(), elenco->title(), elenco);
        auto *l = new QVBoxLayout(elenco);
        l->addWidget(griglia);
        corpo->addWidget(elenco);
    }
    QList<E> anagrafica {{"COGNOME-RAGSOC", "Cognome / Ragione sociale:"}, {"NOME", "Nome:"},
        {"SESSO", "Sesso:", T::Elenco, {QStringLiteral("MASCHILE"), QStringLiteral("FEMMINILE")}},
        {"LDINAS", "Luogo di nascita:"}, {"PDINAS", "Provincia:"}, {"DDINAS", "Data di nascita:", T::Data},
        {"CALCCODICE", "Calcola il codice fiscale", T::Spunta}, {"CODFIS", "Codice fiscale:"}, {"PIVA", "Partita IVA:"},
        {"IDIRES", "Indirizzo di residenza:"}, {"NCIVICODIRES", "Numero civico:"}, {"LDIRES", "Comune di residenza:"},
        {"PDIRES", "Provincia:"}, {"CAPDIRES", "C.A.P.:"}, {"TELEFONO", "Telefono:"}, {"EMAIL", "E-mail:"}};
    if (suffisso == QLatin1String("SOGGETTI")) {
        anagrafica.prepend(
            {"NATURA", "Natura:", T::Elenco, {QStringLiteral("PERSONA FISICA"), QStringLiteral("PERSONA GIURIDICA")}});
        anagrafica << E {"COMMITTENTE", "Committente", T::Spunta, {}, 1,
            QStringLiteral("dxLayoutControlSOGGETTIItemCOMMITTENTE")}
                   << E {"TIPOSOGGETTOESECUZIONE", "Tipo soggetto:", T::Numero, {}, 1,
                          QStringLiteral("dxLayoutControlSOGGETTIItemTIPOSOGGETTO")};
    } else {
        anagrafica << E {"TITOLOPROFESSIONALE", "Titolo professionale:"} << E {"ALBO", "Iscritto all'albo:"}
                   << E {"NUMEROALBO", "Numero iscrizione:"} << E {"PEC", "PEC:"};
    }
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControl") + suffisso + QStringLiteral("GroupDETTAGLIO"),
        QStringLiteral("Dati anagrafici"), anagrafica));
    corpo->addStretch();
    return pagina;
}

QWidget *paginaImpostazioniStampa(TPraticaForm &f)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Opzioni di stampa e frontespizi"), corpo);
    CostruttorePagina c(
        f.elementi(), f.dataSource(QStringLiteral("IMPOSTAZIONISTAMPA")), QStringLiteral("IMPOSTAZIONISTAMPA"));
    corpo->addWidget(
        c.gruppo(QStringLiteral("dxLayoutControlIMPOSTAZIONISTAMPAGroupFRONTESPIZIO"), QStringLiteral("Frontespizio"),
            {{"TITOLOSTAMPA", "Titolo della stampa:", T::Testo, {}, 2}, {"TITOLO1", "Titolo 1:", T::Testo, {}, 2},
                {"SOTTOTITOLO1", "Sottotitolo:", T::Testo, {}, 2}, {"TITOLO2", "Titolo 2:", T::Testo, {}, 2},
                {"TITOLO3", "Titolo 3:", T::Testo, {}, 2}, {"DATASTAMPA", "Data di stampa:", T::Data},
                {"FONTNAME", "Carattere:"}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlIMPOSTAZIONISTAMPAGroupOPZIONI"),
        QStringLiteral("Opzioni"),
        {{"STAMPANUMEROPAGINE", "Stampa i numeri di pagina", T::Spunta},
            {"PAGINARIEPILOGATIVA", "Stampa la pagina riepilogativa", T::Spunta},
            {"SHADECAPITOLI", "Evidenzia i capitoli", T::Spunta}, {"STAMPAFIRMA", "Stampa la firma", T::Spunta},
            {"STAMPAIDALLEGATO", "Stampa identificativo allegati", T::Spunta},
            {"STAMPAIDALLEGATOEVERYPAGE", "Stampa identificativo allegati su ogni pagina", T::Spunta, {}, 1,
                QStringLiteral("cxDBCheckBoxSTAMPAIDALLEGATOPAGINA")},
            {"STAMPADATICONPRIVACY", "Stampa con oscuramento dei dati personali", T::Spunta, {}, 1,
                QStringLiteral("cxDBCheckBoxSTAMPADATICONPRIVACY")},
            {"VALORESTIMATOROUNDED", "Stampa il valore arrotondato", T::Spunta},
            {"DATAGIURAMENTO", "Data del giuramento:", T::Data, {}, 1, QStringLiteral("cxDBDateEditDATAGIURAMENTO")},
            {"TRIBUNALE", "Tribunale:", T::Testo, {}, 1, QStringLiteral("cxDBTextEditTRIBUNALE")}}));
    corpo->addStretch();
    return pagina;
}

QWidget *paginaSemplice(const QString &titolo, const QString &testo)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(titolo, corpo);
    auto *etichetta = new QLabel(testo);
    etichetta->setWordWrap(true);
    corpo->addWidget(etichetta);
    corpo->addStretch();
    return pagina;
}

// Sets a range on the table's current index: from and to the same partial key.
void restringi(ClientDataSet &t, const QVariantList &chiave)
{
    if (t.isActive())
        t.setRange(chiave, chiave);
}

const QHash<int, QString> &paginePerNodo()
{
    static const QHash<int, QString> pagine {
        {NodoLotto, QStringLiteral("cxTabSheetLOTTO")},
        {NodoFabbricato, QStringLiteral("cxTabSheetIMMOBILI")},
        {NodoTerreno, QStringLiteral("cxTabSheetIMMOBILI")},
        {NodoSuperfici, QStringLiteral("cxTabSheetSUPERFICI")},
        {NodoValori, QStringLiteral("cxTabSheetVALORIESTIME")},
        {NodoConfrontoDiretto, QStringLiteral("cxTabSheetVALORIESTIME")},
        {NodoMCA, QStringLiteral("cxTabSheetVALORIESTIME")},
        {NodoCapitalizzazione, QStringLiteral("cxTabSheetVALORIESTIME")},
        {NodoCostApproach, QStringLiteral("cxTabSheetVALORIESTIME")},
        {NodoStimaLibera, QStringLiteral("cxTabSheetVALORIESTIME")},
        {NodoAltraDocumentazione, QStringLiteral("cxTabSheetALTRO")},
        {NodoSopralluoghi, QStringLiteral("cxTabSheetSOPRALLUOGHI")},
        {NodoFotografie, QStringLiteral("cxTabSheetDOCFOTO")},
        {NodoIpocatastale, QStringLiteral("cxTabSheetIPOCATASTALE")},
        {NodoUrbanistica, QStringLiteral("cxTabSheetURBANISTICA")},
        {NodoAtti, QStringLiteral("cxTabSheetATTI")},
        {NodoServitu, QStringLiteral("cxTabSheetSERVITU")},
        {NodoCertificazioni, QStringLiteral("cxTabSheetCERTIFICAZIONI")},
        {NodoVincoli, QStringLiteral("cxTabSheetVINCOLI")},
        {NodoStatoPossesso, QStringLiteral("cxTabSheetSTATOPOSSESSO")},
        {NodoFormalita, QStringLiteral("cxTabSheetFORMALITA")},
        {NodoGiudizi, QStringLiteral("cxTabSheetGIUDIZI")},
        {NodoSpese, QStringLiteral("cxTabSheetSPESE")},
    };
    return pagine;
}

ClientDataSet *tabellaSezione(DocumentoPratica &d, int tipo)
{
    switch (tipo) {
    case NodoAltraDocumentazione:
        return &d.ClientDataSetALTRO;
    case NodoSopralluoghi:
        return &d.ClientDataSetSOPRALLUOGHI;
    case NodoFotografie:
        return &d.ClientDataSetDOCFOTO;
    case NodoIpocatastale:
        return &d.ClientDataSetIPOCATASTALE;
    case NodoUrbanistica:
        return &d.ClientDataSetURBANISTICA;
    case NodoAtti:
        return &d.ClientDataSetATTI;
    case NodoServitu:
        return &d.ClientDataSetSERVITU;
    case NodoCertificazioni:
        return &d.ClientDataSetCERTIFICAZIONI;
    case NodoVincoli:
        return &d.ClientDataSetVINCOLI;
    case NodoStatoPossesso:
        return &d.ClientDataSetSTATOPOSSESSO;
    case NodoFormalita:
        return &d.ClientDataSetFORMALITA;
    case NodoGiudizi:
        return &d.ClientDataSetGIUDIZI;
    case NodoSpese:
        return &d.ClientDataSetSPESE;
    default:
        return nullptr;
    }
}

} // namespace

QString PaginaDelNodo(int nTipoNodo)
{
    return paginePerNodo().value(nTipoNodo);
}

QList<PaginaPratica> CreaPaginePratica(TPraticaForm &f)
{
    QList<PaginaPratica> pagine {
        {QStringLiteral("cxTabSheetDATI"), paginaDati(f)},
        {QStringLiteral("cxTabSheetSOGGETTI"),
            paginaPersona(f, QStringLiteral("SOGGETTI"), QStringLiteral("Soggetti"))},
        {QStringLiteral("cxTabSheetPROFESSIONISTA"),
            paginaPersona(f, QStringLiteral("PROFESSIONISTA"), QStringLiteral("Consulente tecnico"))},
        {QStringLiteral("cxTabSheetPERIZIA"),
            paginaSemplice(QStringLiteral("Testo della relazione"),
                QStringLiteral("Capitoli e paragrafi della relazione di stima."))},
        {QStringLiteral("cxTabSheetIMPOSTAZIONISTAMPA"), paginaImpostazioniStampa(f)},
        {QStringLiteral("cxTabSheetALLEGATI"),
            paginaSemplice(QStringLiteral("Registro documenti"), QStringLiteral("Documenti della pratica."))},
        {QStringLiteral("cxTabSheetRIEPILOGO"),
            paginaSemplice(
                QStringLiteral("Riepilogo valori"), QStringLiteral("Riepilogo dei valori di lotti e immobili."))},
        {QStringLiteral("cxTabSheetLOTTO"), paginaLotto(f)},
        {QStringLiteral("cxTabSheetIMMOBILI"), paginaImmobile(f)},
        {QStringLiteral("cxTabSheetSUPERFICI"), paginaSuperfici(f)},
        {QStringLiteral("cxTabSheetVALORIESTIME"), paginaValori(f)},
    };
    for (const Sezione &s : sezioni())
        pagine.append({s.pagina, paginaSezione(f, s)});
    return pagine;
}

void ApriNodoPratica(TPraticaForm &f, const QModelIndex &, const QModelIndex &nuovo)
{
    if (!nuovo.isValid())
        return;
    DocumentoPratica &d = f.documento();
    ModelloAlberoImmobili &albero = f.albero();
    const int tipo = albero.tipo(nuovo);
    const int id = albero.id(nuovo);
    if (tipo == NodoLotto) {
        if (!d.ClientDataSetLOTTI.locate(QStringLiteral("IDUNICO"), {id})) {
            MessaggioErrore(QStringLiteral("Identificativo lotto non trovato"));
            return;
        }
        // The lot's first property becomes current.
        d.ClientDataSetIMMOBILI.locate(QStringLiteral("IDLOTTO"), {id});
    } else {
        d.ClientDataSetIMMOBILI.locate(QStringLiteral("IDUNICO"), {id});
        d.ClientDataSetLOTTI.locate(
            QStringLiteral("IDUNICO"), {d.ClientDataSetIMMOBILI.fieldByName(QStringLiteral("IDLOTTO")).asInteger()});
        restringi(d.ClientDataSetDATICATASTALI, {id});
    }
    if (tipo == NodoSuperfici)
        restringi(d.ClientDataSetSUPERFICI, {id});
    if (tipo == NodoValori || tipo == NodoConfrontoDiretto)
        restringi(d.ClientDataSetCOEFFICIENTI, {id});
    if (tipo == NodoMCA)
        restringi(d.ClientDataSetMCA, {id});
    if (ClientDataSet *sezione = tabellaSezione(d, tipo)) {
        if (tipo == NodoIpocatastale)
            restringi(*sezione, {id, 1});
        else if (tipo == NodoSpese)
            restringi(*sezione, {id, 1});
        else
            restringi(*sezione, {id});
    }
    const QString pagina = PaginaDelNodo(tipo);
    if (!pagina.isEmpty())
        f.mostraPagina(pagina);
}

void ApriVoceNavigazione(TPraticaForm &f, const QString &cVoce)
{
    static const QHash<QString, QString> pagine {
        {QStringLiteral("dxNavBarItemDATI"), QStringLiteral("cxTabSheetDATI")},
        {QStringLiteral("dxNavBarItemCONSULENTE"), QStringLiteral("cxTabSheetPROFESSIONISTA")},
        {QStringLiteral("dxNavBarItemSOGGETTI"), QStringLiteral("cxTabSheetSOGGETTI")},
        {QStringLiteral("dxNavBarItemPERIZIA"), QStringLiteral("cxTabSheetPERIZIA")},
        {QStringLiteral("dxNavBarItemRIEPILOGO"), QStringLiteral("cxTabSheetRIEPILOGO")},
        {QStringLiteral("dxNavBarItemREGISTRO"), QStringLiteral("cxTabSheetALLEGATI")},
        {QStringLiteral("dxNavBarItemSTAMPA"), QStringLiteral("cxTabSheetIMPOSTAZIONISTAMPA")},
    };
    f.mostraPagina(pagine.value(cVoce));
}

void DopoScorrimentoTabella(TPraticaForm &, ClientDataSet &)
{
}

void ImpostaGruppoDettaglioPagina(TPraticaForm &f, DocTable tabella, bool lVisibile)
{
    const TableLayout &layout = layoutOf(tabella);
    const QString suffisso
        = tabella == DocTable::GIUDIZICONFORMITA ? QStringLiteral("GIUDIZI") : QString::fromLatin1(layout.name);
    const QString nome = QStringLiteral("dxLayoutControl") + suffisso + QStringLiteral("GroupDETTAGLIO");
    if (f.elementi().contiene(nome))
        f.elementi()[nome].setVisibile(lVisibile);
}
