#include "document/paginepratica.h"

#include "common/automatismicampi.h"
#include "common/configurazione.h"
#include "common/dataset_routines.h"
#include "common/griglie.h"
#include "common/messaggi.h"
#include "common/testirtf.h"
#include "composition/editoriperizia.h"
#include "document/alberopratica.h"
#include "document/costruttorepagina.h"
#include "document/elencoallegati.h"
#include "document/finestraprincipale.h"
#include "document/fogliostimalibera.h"
#include "document/grigliacomparabili.h"
#include "document/layoutpratica.h"
#include "document/legamipagina.h"
#include "document/registrodocumenti.h"
#include "document/scansionepagine.h"
#include "document/stimalibera.h"
#include "document/tallegaticomparabiliform.h"
#include "document/tpraticaform.h"
#include "document/valutazionefinestra.h"
#include "imports/compagnostudio.h"
#include "platform/dbui/datasource.h"
#include "platform/dbui/editorbindings.h"
#include "platform/dbui/fieldbinding.h"
#include "platform/ui/valtorapplication.h"
#include "store/righepratica.h"
#include "valuation/comparabilialtrapratica.h"
#include "valuation/finestravalutazione.h"
#include "valuation/listeimmobile.h"
#include "valuation/quotediritti.h"
#include "valuation/superficicoefficienti.h"
#include "valuation/testimca.h"
#include "valuation/timpostamcaform.h"
#include "valuation/ttabellavaloricaratteristicheform.h"
#include "valuation/valorecatastale.h"
#include "valuation/valoriagricolimedi.h"

#include <QAction>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The menu of the levels button: the levels editor of a kind on the document's copy of the table, which the
// window then reloads; the comparison is recalculated so that the grid lists the new levels.
void MenuValoriCaratteristiche(TPraticaForm &f, QPushButton *pulsante)
{
    auto *menu = new QMenu(pulsante);
    const std::pair<const char *, int> voci[] = {{"Livello di piano ...", 1}, {"Orientamento prevalente ...", 4},
        {"Panorama ...", 3}, {"Stato di manutenzione ...", 2}, {"Affacci ...", 5}};
    const auto apri = [&f](int nTipo) {
        DocumentoPratica &d = f.documento();
        ClientDataSet &livelli = d.ClientDataSetVALORICARATTERISTICHE;
        const QString cFile = QDir(d.cArchivioPath).filePath(QStringLiteral("VALORICARATTERISTICHE.CDS"));
        if (livelli.isActive())
            livelli.saveToFile(cFile, PacketFormat::Binary);
        if (!ApriTabellaValoriCaratteristiche(nTipo, d.cArchivioPath))
            return;
        livelli.close();
        livelli.loadFromFile(cFile);
        livelli.clearIndexes();
        livelli.addIndex(
            QStringLiteral("PrimaryIndex"), QStringLiteral("TIPO;IDUNICO"), IndexOption::Primary | IndexOption::Unique);
        livelli.setIndexName(QStringLiteral("PrimaryIndex"));
        livelli.first();
        f.serviziValutazione().ClientDataSetMCAOnChange(nullptr);
    };
    for (const auto &[testo, nTipo] : voci) {
        QAction *a = menu->addAction(QString::fromUtf8(testo));
        a->setData(nTipo);
        QObject::connect(a, &QAction::triggered, menu, [apri, n = nTipo] { apri(n); });
    }
    QList<QAction *> libere;
    for (int n = 1; n <= 5; ++n) {
        QAction *a = menu->addAction(QStringLiteral("Caratteristica libera #%1 ...").arg(n));
        a->setData(5 + n);
        QObject::connect(a, &QAction::triggered, menu, [apri, n] { apri(5 + n); });
        libere << a;
    }
    // The free characteristics take the property's labels.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&f, libere] {
        const ClientDataSet &imm = f.documento().ClientDataSetIMMOBILI;
        for (int n = 1; n <= 5; ++n) {
            const Field *e = imm.isActive() ? imm.findField(QStringLiteral("ETICHETTALIB%1").arg(n)) : nullptr;
            if (e && !e->asString().isEmpty())
                libere[n - 1]->setText(e->asString() + QStringLiteral(" ..."));
        }
    });
    pulsante->setMenu(menu);
}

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

// A group of editors of a section page, with its element name.
struct GruppoSezione {
    QString nome;
    QString titolo;
    QList<E> editori;
};

// A section of a property: a grid of its rows in a titled group, the detail groups of the current row, the
// attachments and, in court documents, the article text the section answers.
struct Sezione {
    QString pagina;
    QString suffisso;
    DocTable tabella;
    QString titolo;
    QString griglia;
    QString grigliaAllegati;
    QList<C> colonne;
    QList<E> dettaglio;
    QList<GruppoSezione> gruppi = {};
    QString articolo = {};
    QString gruppoAllegati = {};
    // Groups of the property's own fields shown on the page.
    QList<GruppoSezione> gruppiImmobile = {};
};

const QList<E> stampa {
    {QStringLiteral("STAMPASCHEDAIMMOBILE"), QStringLiteral("Stampa nella scheda immobile"), T::Spunta},
    {QStringLiteral("STAMPAALLEGATI"), QStringLiteral("Inserisci file nel fascicolo allegati"), T::Spunta}};

const QString testoArticolo
    = QStringLiteral("Elementi richiesti dall'art. 173-bis disp. att. c.p.c. e dal quesito del giudice.");

QList<E> datiNotaio(const QString &suffisso)
{
    return {{"NOTAIONOME", "Notaio:", T::Testo, {}, 1, QStringLiteral("dxLayoutControl") + suffisso + "ItemNOTAIO"},
        {"NOTAIOCOMUNE", "Sede notaio:"}, {"NOTAIODATA", "Data atto:", T::Data}, {"NOTAIOREP", "Repertorio n.:"},
        {"NOTAIORAC", "Raccolta n.:"}};
}

QList<Sezione> sezioni()
{
    const QStringList tipiAtto {QStringLiteral("Atto di compravendita"), QStringLiteral("Atto di donazione"),
        QStringLiteral("Atto di divisione"), QStringLiteral("Atto di permuta"),
        QStringLiteral("Dichiarazione di successione"), QStringLiteral("Riunione di usufrutto"),
        QStringLiteral("Altro")};
    const QStringList stati {QStringLiteral("Libero"), QStringLiteral("Occupato"), QStringLiteral("Altro")};
    const QStringList qualita {QStringLiteral("Proprietario"), QStringLiteral("Comproprietario"),
        QStringLiteral("Conduttore"), QStringLiteral("Usufruttuario"),
        QStringLiteral("Coniuge con diritto di abitazione"), QStringLiteral("Comodato d'uso gratuito"),
        QStringLiteral("Promittente acquirente"), QStringLiteral("Senza alcun titolo"), QStringLiteral("Altro")};
    const QStringList tipiFormalita {QStringLiteral("Iscrizione ipotecaria"),
        QStringLiteral("Trascrizione pregiudizievole"), QStringLiteral("Domanda giudiziale"),
        QStringLiteral("Convenzione matrimoniale"),
        QStringLiteral("Provvedimento di assegnazione della casa coniugale"),
        QStringLiteral("Atto di asservimento urbanistico"), QStringLiteral("Pignoramento"),
        QStringLiteral("Sentenza di fallimento"), QStringLiteral("Altre trascrizioni"),
        QStringLiteral("Altre limitazioni d'uso")};
    const QStringList tipiGiudizio {QStringLiteral("Conformità edilizia"), QStringLiteral("Conformità catastale"),
        QStringLiteral("Conformità urbanistica"), QStringLiteral("Corrispondenza dati catastali/atto")};
    const QStringList giudizi {QStringLiteral("Conforme"), QStringLiteral("Non conforme")};
    return {
        {QStringLiteral("cxTabSheetATTI"), QStringLiteral("ATTI"), DocTable::ATTI,
            QStringLiteral("Atti di provenienza"), QStringLiteral("cxGridATTI"), QStringLiteral("cxGridATTALLEGATI"),
            {{"TIPOLOGIA", "Tipologia", 200}, {"NOTAIONOME", "Notaio", 160}, {"NOTAIODATA", "Data atto", 90},
                {"NOTAIOREP", "Repertorio", 80}, {"DIRITTO", "Diritto", 120}, {"NOTE", "Note"}},
            {{"TIPOLOGIA", "Tipologia:", T::ElencoLibero, tipiAtto, 2},
                {"DESCRIZIONE", "Descrizione:", T::Testo, {}, 2}, {"DIRITTO", "Diritto trasferito:"},
                {"DIVENDO", "Quota (numeratore):", T::Numero}, {"DIVORE", "Quota (denominatore):", T::Numero},
                {"NOTE2", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoATTINOTE2")}},
            {{QStringLiteral("dxLayoutControlATTIGroupROGITO"), QStringLiteral("Dati del rogito:"),
                 datiNotaio(QStringLiteral("ATTI"))},
                {QStringLiteral("dxLayoutControlATTIGroupALTRIDATI"), QStringLiteral("Altri dati"),
                    {{"NOTE", "Estremi:", T::Memo, {}, 2}}},
                {QStringLiteral("dxLayoutControlATTIGroupREGISTRAZIONE"),
                    QStringLiteral("Registrazione e trascrizione"),
                    {{"REGISTRATOPRESSO", "Registrato a:"}, {"REGISTRATODATA", "Data registrazione:", T::Data},
                        {"REGISTRATONUM", "Numero:"}, {"REGISTRATOVOLUME", "Volume:"},
                        {"TRASCRITTOPRESSO", "Trascritto a:"}, {"TRASCRITTODATA", "Data trascrizione:", T::Data},
                        {"TRASCRITTONUM", "Numero trascrizione:"}}}}},
        {QStringLiteral("cxTabSheetIPOCATASTALE"), QStringLiteral("IPOCATASTALE"), DocTable::IPOCATASTALE,
            QStringLiteral("Situazione ipo-catastale"), QStringLiteral("cxGridIPOCATASTALE"),
            QStringLiteral("cxGridIPOALLEGATI"),
            {{"DATA", "Data", 90}, {"DESCRIZIONE", "Descrizione", 320}, {"NOTE", "Annotazioni"}},
            {{"DATA", "Data:", T::Data},
                {"IPOTECAATTIVA", "Attiva", T::Spunta, {}, 1,
                    QStringLiteral("dxLayoutControlIPOCATASTALEItemIPOTECAATTIVA")},
                {"DESCRIZIONE", "Descrizione:", T::Testo, {}, 2},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoIPOCATASTALENOTE")}},
            {}, QStringLiteral("dxLayoutGroupART_IPOCASTALE"), {},
            {{QStringLiteral("dxLayoutControlIPOCATASTALEGroupATTESTAZIONE"), QStringLiteral("Conformità catastale"),
                {{"ATTESTAZIONECATASTALE", "Attestazione di conformità catastale:", T::Spunta, {}, 2},
                    {"ATTESTAZIONECATASTALETESTO", "Testo dell'attestazione:", T::Memo, {}, 2}}}}},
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
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoURBANISTICANOTE")}},
            {{QStringLiteral("dxLayoutControlURBANISTICAGroupNOMINATIVI"), QStringLiteral("Nominativi"),
                {{"PROGETTISTA", "Progettista:"}, {"ESECUTORE", "Esecutore:"}, {"INTESTATARIO", "Intestatario:"}}}},
            QStringLiteral("dxLayoutGroupART_URBANISTICA"), QStringLiteral("dxLayoutGroupFILE_URBALLEGATI"),
            {{QStringLiteral("dxLayoutAutoCreatedGroupATTESTAZIONEURBANISTICA"),
                QStringLiteral("Conformità urbanistica"),
                {{"ATTESTAZIONEURBANISTICA", "Attestazione di conformità urbanistica", T::Spunta, {}, 2},
                    {"ATTESTAZIONEURBANISTICATESTO", "Testo dell'attestazione:", T::Memo, {}, 2},
                    {"NORMEPRGPUC", "Norme di piano:", T::Memo, {}, 2},
                    {"NOTEURBANISTICA", "Annotazioni urbanistiche:", T::Memo, {}, 2,
                        QStringLiteral("dxLayoutControlIMMOBILIItemNOTEURBANISTICA"), nullptr, {}, {},
                        QStringLiteral("cxDBMemoIMMOBILINOTEURBANISTICA")}}}}},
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
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoCERTIFICAZIONINOTE")}},
            {{QStringLiteral("dxLayoutControlCERTIFICAZIONIGroupENERGETICA"),
                QStringLiteral("Dati prestazione energetica"),
                {{"CLASSEENERGETICA", "Classe energetica:", T::Elenco,
                     {"", "A4", "A3", "A2", "A1", "B", "C", "D", "E", "F", "G"}},
                    {"EPGLNREN", "EPgl,nren (kWh/m² anno):", T::Numero}}}}},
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
            {{"STATO", "Stato:", T::Indice, stati},
                {"STATOALTRO", "Altro stato:", T::Testo, {}, 1,
                    QStringLiteral("dxLayoutControlSTATOPOSSESSOItemALTROSTATO")},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoSTATOPOSSESSONOTE")}},
            {{QStringLiteral("dxLayoutControlSTATOPOSSESSOGroupOCCUPANTE"), QStringLiteral("Dati occupante"),
                 {{"NOMEOCCUPANTE", "Nominativo occupante:", T::Testo, {}, 2},
                     {"QUALITA", "In qualità di:", T::Indice, qualita},
                     {"QUALITAALTRO", "Altro titolo:", T::Testo, {}, 1,
                         QStringLiteral("dxLayoutControlSTATOPOSSESSOItemALTROTITOLO")}}},
                {QStringLiteral("dxLayoutControlSTATOPOSSESSOGroupROGITO"), QStringLiteral("Dati del rogito"),
                    datiNotaio(QStringLiteral("STATOPOSSESSO"))},
                {QStringLiteral("dxLayoutControlSTATOPOSSESSOGroupREGISTRAZIONE"), QStringLiteral("Dati registrazione"),
                    {{"DATASTIPULA", "Data stipula:", T::Data}, {"REGISTRATOPRESSO", "Registrato a:"},
                        {"REGISTRATODATA", "Data registrazione:", T::Data}, {"REGISTRATOSERIE", "Serie:"},
                        {"REGISTRATONUM", "Numero:"},
                        {"REGISTRATOVOLUME", "Volume:", T::Testo, {}, 1,
                            QStringLiteral("dxLayoutControlSTATOPOSSESSOItemVOLUME")},
                        {"CODICEIDENTIFICATIVOCONTRATTO", "Codice identificativo:", T::Testo, {}, 1,
                            QStringLiteral("dxLayoutControlSTATOPOSSESSOItemCODICEIDENTIFICATIVO")},
                        {"ANTECEDENTEPIGNORAMENTO",
                            "Contratto stipulato antecedente al pignoramento o sentenza di fallimento", T::Spunta, {},
                            2, QStringLiteral("cxDBCheckBoxANTECEDENTEPIGNORAMENTO")}}},
                {QStringLiteral("dxLayoutControlSTATOPOSSESSOGroupLOCAZIONE"), QStringLiteral("Dati locazione"),
                    {{"TIPOCONTRATTOLOCAZIONE", "Tipo di contratto:"}, {"IMPORTODICHIARATO", "Canone:", T::Numero},
                        {"INIZIOLOCAZIONE", "Inizio locazione:", T::Data},
                        {"FINELOCAZIONE", "Fine locazione:", T::Data}}},
                {QStringLiteral("dxLayoutControlSTATOPOSSESSOGroupTRASCRIZIONE"), QStringLiteral("Trascrizione"),
                    {{"TRASCRITTOPRESSO", "Trascritto a:"}, {"TRASCRITTODATA", "Data trascrizione:", T::Data},
                        {"TRASCRITTONUM", "Numero trascrizione:"}}}},
            QStringLiteral("dxLayoutGroupART_STATOPOSSESSO")},
        {QStringLiteral("cxTabSheetFORMALITA"), QStringLiteral("FORMALITA"), DocTable::FORMALITA,
            QStringLiteral("Formalità, vincoli ed oneri"), QStringLiteral("cxGridFORMALITA"),
            QStringLiteral("cxGridFORALLEGATI"),
            {{"DATA", "Data", 90}, {"AFAVORE", "A favore", 180}, {"CONTRO", "Contro", 180}, {"NOTE", "Note"}},
            {{"TIPO", "Tipo:", T::Indice, tipiFormalita},
                {"TIPOALTRO", "Altro tipo:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlFORMALITAItemALTROTIPO")},
                {"DATA", "Data:", T::Data}, {"DERIVANTEDA", "Derivante da:"}, {"AFAVORE", "A favore di:"},
                {"CONTRO", "Contro:"}, {"ACARICOACQUIRENTE", "A carico dell'acquirente", T::Spunta},
                {"FORMALITAPRESSO", "Formalità presso:", T::Indice, {"", "Notaio", "Tribunale"}},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoFORMALITANOTE")}},
            {{QStringLiteral("dxLayoutControlFORMALITAGroupIPOTECA"), QStringLiteral("Dati dell'ipoteca"),
                 {{"TIPOIPOTECA", "Tipo di ipoteca:"}, {"STATOIPOTECA", "Stato:"},
                     {"IMPORTOIPOTECA", "Importo ipoteca:", T::Numero},
                     {"IMPORTOCAPITALE", "Importo capitale:", T::Numero}, {"DURATAIPOTECA", "Durata:"}}},
                {QStringLiteral("dxLayoutControlFORMALITAGroupDESCRIZIONE"), QStringLiteral("Descrizione "),
                    {{"DESCRIZIONEFORMALITA", "Descrizione:", T::Memo, {}, 2,
                        QStringLiteral("dxLayoutControlFORMALITAItemDESCRIZIONEFORMALITA"), nullptr, {}, {},
                        QStringLiteral("cxDBMemoFORMALITADESCRIZIONE")}}},
                {QStringLiteral("dxLayoutControlFORMALITAGroupNOTAIO"), QStringLiteral("Dati del pubblico ufficiale"),
                    datiNotaio(QStringLiteral("FORMALITA"))}},
            QStringLiteral("dxLayoutGroupART_FORMALITA"), QStringLiteral("dxLayoutGroupFILE_FORMALITA")},
        {QStringLiteral("cxTabSheetGIUDIZI"), QStringLiteral("GIUDIZI"), DocTable::GIUDIZICONFORMITA,
            QStringLiteral("Giudizi di conformità"), QStringLiteral("cxGridGIUDIZI"),
            QStringLiteral("cxGridGIUALLEGATI"),
            {{"TIPO", "Tipo", 60}, {"DATA", "Data", 90}, {"TEMPIREGOLARIZZAZIONE", "Tempi di regolarizzazione", 180},
                {"STAMPASCHEDAIMMOBILE", "Stampa", 60}, {"NOTE", "Note"}},
            {{"TIPO", "Giudizio di:", T::Indice, tipiGiudizio}, {"GIUDIZIO", "Esito:", T::Indice, giudizi},
                {"DATA", "Data:", T::Data}, {"TEMPIREGOLARIZZAZIONE", "Tempi di regolarizzazione:"},
                {"STATODIFATTO", "Stato di fatto:", T::Memo, {}, 2},
                {"STATOAUTORIZZATO", "Stato autorizzato:", T::Memo, {}, 2},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoGIUDIZINOTE")}},
            {}, QStringLiteral("dxLayoutGroupART_GIUDIZI")},
        {QStringLiteral("cxTabSheetSPESE"), QStringLiteral("SPESE"), DocTable::SPESE, QStringLiteral("Spese"),
            QStringLiteral("cxGridSPESE"), QStringLiteral("cxGridSPEALLEGATI"),
            {{"DESCRIZIONE", "Descrizione spesa", 380}, {"IMPORTOSPESA", "Importo spesa", 110},
                {"SCADUTA", "Scaduta", 70}, {"VALOREINFORMAZIONE", "Valore"}},
            {{"DESCRIZIONE", "Descrizione:", T::Memo, {}, 2}, {"IMPORTOSPESA", "Importo spesa:", T::Numero},
                {"SCADUTA", "Scaduta", T::Spunta}, {"VALOREINFORMAZIONE", "Informazione:", T::Memo, {}, 2},
                {"NOTE", "Annotazioni:", T::Memo, {}, 2, QStringLiteral("cxDBMemoSPESENOTE")}},
            {}, QStringLiteral("dxLayoutGroupART_SPESE")},
    };
}

// A titled group holding one widget.
QGroupBox *gruppoCon(RegistroElementi &el, const QString &nome, const QString &titolo, QWidget *contenuto)
{
    auto *box = new QGroupBox(titolo);
    box->setObjectName(nome);
    auto *l = new QVBoxLayout(box);
    l->addWidget(contenuto);
    el.dichiara(nome, titolo, box);
    return box;
}

// A sub-tab bar whose tabs are elements: their visibility follows the rules.
QTabBar *schede(RegistroElementi &el, const QString &nome, const QList<QPair<QString, QString>> &voci)
{
    auto *barra = new QTabBar;
    barra->setObjectName(nome);
    barra->setExpanding(false);
    barra->setDrawBase(true);
    for (int i = 0; i < voci.size(); ++i) {
        barra->addTab(voci.at(i).second);
        ElementoLayout &scheda = el.dichiara(voci.at(i).first, voci.at(i).second);
        scheda.setApplicaStato([barra, i](const ElementoLayout &e) { barra->setTabVisible(i, e.visibile()); });
    }
    el.dichiara(nome, QString(), barra);
    return barra;
}

QLabel *etichettaCalcolo(RegistroElementi &el, const QString &nome, QWidget *parent = nullptr)
{
    auto *l = new QLabel(parent);
    l->setObjectName(nome);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("QLabel { color: palette(dark); }"));
    el.dichiara(nome, QString(), l);
    return l;
}

QWidget *paginaSezione(TPraticaForm &f, const Sezione &s)
{
    RegistroElementi &el = f.elementi();
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(s.titolo, corpo);
    CostruttorePagina costruttore(el, f.dataSource(s.suffisso), s.suffisso);
    auto *principale = new QGroupBox(s.titolo);
    const QString nomePrincipale = QStringLiteral("dxLayoutControl") + s.suffisso + QStringLiteral("GroupMAIN");
    principale->setObjectName(nomePrincipale);
    el.dichiara(nomePrincipale, s.titolo, principale);
    auto *lp = new QVBoxLayout(principale);
    if (s.tabella == DocTable::IPOCATASTALE) {
        QTabBar *barra = schede(el, QStringLiteral("cxPageControlIPOCATASTALE"),
            {{QStringLiteral("cxTabSheetESTRATTIMAPPA"), QStringLiteral("Estratti di mappa")},
                {QStringLiteral("cxTabSheetVISURE"), QStringLiteral("Visure catastali")},
                {QStringLiteral("cxTabSheetPLANIMETRIE"), QStringLiteral("Planimetrie")},
                {QStringLiteral("cxTabSheetFRAZIONAMENTI"), QStringLiteral("Tipi di frazionamento")},
                {QStringLiteral("cxTabSheetISPEZIONIIPOTECARIE"), QStringLiteral("Ispezioni ipotecarie")}});
        QObject::connect(
            barra, &QTabBar::currentChanged, pagina, [&f](int i) { cxPageControlIPOCATASTALEChange(f, i); });
        lp->addWidget(barra);
    }
    if (s.tabella == DocTable::SPESE) {
        QTabBar *barra = schede(el, QStringLiteral("cxPageControlSPESE"),
            {{QStringLiteral("cxTabSheetSPESESPESE"), QStringLiteral("Spese")},
                {QStringLiteral("cxTabSheetSPESEINFORMAZIONI"), QStringLiteral("Informazioni aggiuntive")}});
        QObject::connect(barra, &QTabBar::currentChanged, pagina, [&f](int i) { cxPageControlSPESEChange(f, i); });
        lp->addWidget(barra);
    }
    QTableView *griglia = costruttore.griglia(s.griglia, s.colonne);
    griglia->setMinimumHeight(150);
    el.dichiara(s.griglia + QStringLiteral("DBTableView1"), QString(), griglia);
    lp->addWidget(griglia, 1);
    corpo->addWidget(principale, 1);
    if (s.tabella == DocTable::GIUDIZICONFORMITA) {
        CostruttorePagina oneri(
            el, f.dataSource(QStringLiteral("ONERIREGOLARIZZAZIONE")), QStringLiteral("ONERIREGOLARIZZAZIONE"));
        QTableView *g = oneri.griglia(QStringLiteral("cxGridONERIREGOLARIZZAZIONE"),
            {{"DESCRIZIONE", "Onere di regolarizzazione", 420}, {"COSTO", "Costo"}});
        g->setMinimumHeight(90);
        corpo->addWidget(gruppoCon(
            el, QStringLiteral("dxLayoutControlGIUDIZIGroupONERI"), QStringLiteral("Costi di regolarizzazione"), g));
    }
    if (s.tabella == DocTable::DOCFOTO) {
        auto *foto = new QLabel(QStringLiteral("Nessuna fotografia"));
        foto->setObjectName(QStringLiteral("cxImageDOCFOTO"));
        foto->setAlignment(Qt::AlignCenter);
        foto->setMinimumHeight(180);
        foto->setFrameShape(QFrame::StyledPanel);
        el.dichiara(foto->objectName(), QString(), foto);
        corpo->addWidget(foto);
    }
    // The detail of the current row: the editors of the row, its groups and its print switches.
    auto *dettaglio = new QWidget;
    const QString nomeDettaglio = QStringLiteral("dxLayoutControl") + s.suffisso + QStringLiteral("GroupDETTAGLIO");
    dettaglio->setObjectName(nomeDettaglio);
    auto *ld = new QVBoxLayout(dettaglio);
    ld->setContentsMargins(0, 0, 0, 0);
    QList<E> editori = s.dettaglio;
    if (s.tabella != DocTable::VINCOLI && s.tabella != DocTable::SERVITU && s.tabella != DocTable::DOCFOTO)
        editori += stampa;
    ld->addWidget(costruttore.gruppo(QStringLiteral("dxLayoutControl") + s.suffisso + QStringLiteral("GroupRIGA"),
        QStringLiteral("Dettaglio"), editori));
    for (const GruppoSezione &g : s.gruppi)
        ld->addWidget(costruttore.gruppo(g.nome, g.titolo, g.editori));
    el.dichiara(nomeDettaglio, QString(), dettaglio);
    corpo->addWidget(dettaglio);
    if (!s.gruppiImmobile.isEmpty()) {
        CostruttorePagina immobile(el, f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("IMMOBILI"));
        for (const GruppoSezione &g : s.gruppiImmobile)
            corpo->addWidget(immobile.gruppo(g.nome, g.titolo, g.editori));
    }
    if (s.tabella == DocTable::IPOCATASTALE) {
        auto *note = new QPlainTextEdit;
        note->setObjectName(QStringLiteral("cxDBRichEditNOTEIPOCATASTALI"));
        note->setMinimumHeight(70);
        new MemoBinding(note, f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("NOTEIPOCATASTALI1"));
        el.dichiara(note->objectName(), QString(), note);
        el.dichiara(QStringLiteral("cxDBMemoIMMOBILINOTEIPOCATASTALI"), QString(), note);
        corpo->addWidget(gruppoCon(el, QStringLiteral("dxLayoutControlIPOCATASTALEGroupNOTE"),
            QStringLiteral("Annotazioni dell'immobile"), note));
    }
    if (!s.grigliaAllegati.isEmpty()) {
        auto *elenco = new ElencoAllegati(f.documento());
        elenco->setObjectName(s.grigliaAllegati);
        elenco->setMaximumHeight(110);
        elenco->setSezione(f.dataSource(s.suffisso), CodiceAllegatiPagina(s.pagina));
        el.dichiara(s.grigliaAllegati, QString(), elenco);
        const QString nome
            = s.gruppoAllegati.isEmpty() ? QStringLiteral("dxLayoutGroupFILE_") + s.suffisso : s.gruppoAllegati;
        QGroupBox *gruppo = gruppoCon(el, nome, QStringLiteral("File allegati"), elenco);
        gruppo->layout()->addWidget(ControlliScansione(f, *elenco, el));
        corpo->addWidget(gruppo);
    }
    if (!s.articolo.isEmpty()) {
        auto *testo = new QLabel(testoArticolo);
        testo->setWordWrap(true);
        corpo->addWidget(gruppoCon(el, s.articolo, QStringLiteral("Riferimenti normativi"), testo));
    }
    return pagina;
}

// The estimate methods as a check list over the bit set METODOLOGIA; its items are elements of their own.
QWidget *listaMetodologia(TPraticaForm &f)
{
    auto *lista = new QListWidget;
    lista->setObjectName(QStringLiteral("cxDBCheckListBoxMETODOLOGIA"));
    const QStringList voci {QStringLiteral("Stima per confronto diretto"),
        QStringLiteral("Stima per Market comparison approach"),
        QStringLiteral("Stima per capitalizzazione del reddito"), QStringLiteral("Stima per Cost approach"),
        QStringLiteral("Stima libera")};
    for (int i = 0; i < voci.size(); ++i) {
        auto *voce = new QListWidgetItem(voci.at(i), lista);
        voce->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        voce->setCheckState(Qt::Unchecked);
        ElementoLayout &e = f.elementi().dichiara(QStringLiteral("cxDBCheckListBoxMETODOLOGIA%1").arg(i), voci.at(i));
        e.setApplicaStato([voce](const ElementoLayout &stato) {
            voce->setFlags(stato.abilitato() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsUserCheckable);
        });
    }
    lista->setMaximumHeight(lista->sizeHintForRow(0) * voci.size() + 8);
    new CheckListBinding(lista, f.dataSource(QStringLiteral("DATI")), QStringLiteral("METODOLOGIA"));
    f.elementi().dichiara(lista->objectName(), QString(), lista);
    // The tree shows the nodes of the methods chosen as soon as they change.
    QObject::connect(f.dataSource(QStringLiteral("DATI")), &DataSource::fieldChanged, lista, [&f](Field *campo) {
        if (campo && campo->name() == QLatin1String("METODOLOGIA"))
            f.HideNodesByTipologia();
    });
    return lista;
}

QWidget *paginaDati(TPraticaForm &f)
{
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Dati generali"), corpo);
    RegistroElementi &el = f.elementi();
    CostruttorePagina c(el, f.dataSource(QStringLiteral("DATI")), QStringLiteral("DATI"));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlDATIGroupTIPOLOGIA"), QStringLiteral("Tipologia"),
        {{"TIPOSTIMA", "Tipo di stima:", T::Indice,
            {QString(), QStringLiteral("Giudizio di stima"), QStringLiteral("Stima sommaria"),
                QStringLiteral("Stima analitica")}}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlDATIGroupINCARICO"), QStringLiteral("Incarico"),
        {{"DATAINCARICO", "Data incarico:", T::Data}, {"DATAVALOREMERCATO", "Data del valore:", T::Data},
            {"FINALITA", "Finalità della stima:", T::Memo, {}, 2}, {"GIURATA", "Perizia giurata", T::Spunta}}));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlDATIGroupPERIZIATRIBUNALE"),
        QStringLiteral("Dati relativi alla perizia"),
        {{"TRIBUNALE", "Tribunale di:"}, {"NUMEROANNOPROCEDURA", "Procedura n./anno:"},
            {"QUESITOCTU", "Quesito del giudice:", T::Memo, {}, 2}}));
    QGroupBox *metodi = c.gruppo(QStringLiteral("dxLayoutControlDATIGroupMETODOLOGIA"), QStringLiteral("Metodologia"),
        {{"CALCOLAVALORIOMI", "Calcola i valori OMI", T::Spunta},
            {"SAGGIOVARIAZIONESEMESTRALE", "Saggio di variazione semestrale %:", T::Numero},
            {"CONFORMEUNI11612", "Stima conforme alla norma UNI 11612", T::Spunta, {}, 2}});
    static_cast<QGridLayout *>(metodi->layout())->addWidget(listaMetodologia(f), 0, 0, 1, 1);
    corpo->addWidget(metodi);
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlDATIGroupMETODOLOGIASTIMA"), QStringLiteral("Descrizione"),
        {{"METODOLOGIASTIMA", "Descrizione della metodologia:", T::Memo, {}, 2}, {"NOTE", "Note:", T::Memo, {}, 2}}));
    corpo->addStretch();
    return pagina;
}

void pulsanteEditore(
    QWidget *gruppo, const QString &cEditore, const QString &cSuggerimento, std::function<void()> apri);

QWidget *paginaImmobile(TPraticaForm &f)
{
    RegistroElementi &el = f.elementi();
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Immobile"), corpo);
    el.dichiara(QStringLiteral("dxLayoutControlIMMOBILI"), QString()).collegaRiferimento(pagina);
    CostruttorePagina c(el, f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("IMMOBILI"));
    QGroupBox *generali = c.gruppo(QStringLiteral("dxLayoutControlIMMOBILIGroupDATIGENERALI"),
        QStringLiteral("Dati generali dell'immobile"),
        {{"COMUNE", "Comune:"}, {"PROVINCIA", "Provincia:"}, {"FRAZIONE", "Frazione:"}, {"CAP", "C.A.P.:"},
            {"INDIRIZZO", "Indirizzo:"}, {"NCIVICO", "Numero civico:"}, {"TIPOLOGIAIMMOBILE", "Tipologia immobile:"},
            {"OMICODICEZONADESC", "Zona OMI:", T::Testo, {}, 1,
                QStringLiteral("dxLayoutControlIMMOBILIItemOMICODICEZONA")},
            {"DESCRIZIONE", "Descrizione:", T::Memo, {}, 2}});
    auto *stabile = new QPushButton(QStringLiteral("Fabbricato / complesso ..."));
    stabile->setObjectName(QStringLiteral("cxButtonSTABILE"));
    el.dichiara(stabile->objectName(), QString(), stabile);
    static_cast<QGridLayout *>(generali->layout())->addWidget(stabile, 10, 1, Qt::AlignRight);
    pulsanteEditore(generali, QStringLiteral("cxDBIMMOBILIOMICODICEZONADESC"), QStringLiteral("Selezione zona OMI"),
        [&f] { f.serviziValutazione().ApriZonaOMI(); });
    corpo->addWidget(generali);
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlIMMOBILIGroupPIANO"), QStringLiteral("Piano e interno"),
        {{"PIANO", "Piano:"}, {"SCALA", "Scala:"}, {"INTERNO", "Interno:"}}, 3));
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlIMMOBILIGroupCARATTERISTICHE"),
        QStringLiteral("Caratteristiche"),
        {{"IMPIANTITECNOLOGICI", "Impianti tecnologici:", T::Memo, {}, 2}, {"FINITURE", "Finiture:", T::Memo, {}, 2},
            {"STATOCONSERVAZIONE", "Stato di conservazione e manutenzione:", T::Memo, {}, 2},
            {"QUOTEUNIVOCHE", "Quote di proprietà uguali per tutte le particelle", T::Spunta, {}, 2},
            {"QUOTETESTO", "Quote di proprietà:", T::Memo, {}, 2},
            {"VALOREUNISINGOLAPARTICELLA", "Valore unitario per singola particella", T::Spunta, {}, 2}}));
    CostruttorePagina catasto(el, f.dataSource(QStringLiteral("DATICATASTALI")), QStringLiteral("DATICATASTALI"));
    QTableView *griglia = catasto.griglia(QStringLiteral("cxGridDATICATASTALI"),
        {{"CATASTO", "Catasto", 60}, {"SEZIONE", "Sez.", 50}, {"FOGLIO", "Foglio", 60}, {"MAPPALE", "Mappale", 70},
            {"SUB", "Sub.", 50}, {"CATEGORIA", "Categoria", 80},
            {"CATEGORIA", "Qualità", 110, QStringLiteral("QUALITA")}, {"CLASSE", "Classe", 60},
            {"CONSISTENZA", "Consistenza", 90}, {"SUPCAT", "Sup. m²", 80}, {"RENDITA", "Rendita", 90},
            {"VALORESTIMATOUNITERRENO", "Valore stimato a m²", 120}, {"VALORECATASTALE", "Valore catastale"}});
    griglia->setMinimumHeight(120);
    corpo->addWidget(
        gruppoCon(el, QStringLiteral("dxLayoutControlIMMOBILIGroupGRID"), QStringLiteral("Dati catastali"), griglia));
    corpo->addWidget(catasto.gruppo(QStringLiteral("dxLayoutControlDATICATASTALIGroupDETTAGLIO"),
        QStringLiteral("Dettaglio particella"),
        {{"CATASTO", "Catasto:", T::Elenco, {QStringLiteral("CF"), QStringLiteral("CT")}}, {"SEZIONE", "Sezione:"},
            {"FOGLIO", "Foglio:"}, {"MAPPALE", "Mappale:"}, {"SUB", "Subalterno:"},
            {"UBICAZIONE", "Ubicazione:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemUBICAZIONE")},
            {"ZONA", "Zona censuaria:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemZONA"), nullptr, {},
                {}, QStringLiteral("cxDBLookupComboBoxZONAURBANISTICA")},
            {"CATEGORIA", "Categoria:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemCATEGORIA")},
            {"CATEGORIA", "Qualità:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemQUALITA")},
            {"CLASSE", "Classe:"},
            {"CONSISTENZA", "Consistenza:", T::Testo, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemCONSISTENZA")},
            {"SUPCAT", "Superficie, m²:", T::Numero, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemSUPERFICIE")},
            {"RENDITA", "Rendita catastale:", T::Numero, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemRENDITA"),
                nullptr, {}, {}, QStringLiteral("cxDBTextEditRENDITA")},
            {"RAL", "Reddito agrario:", T::Numero, {}, 1, QStringLiteral("dxLayoutControlIMMOBILIItemREDDITOAGRARIO")},
            {"DIRITTO", "Diritto:"},
            {"VALORECATASTALE", "Valore catastale:", T::Numero, {}, 1, {}, nullptr, {}, {},
                QStringLiteral("cxDBTextEditVALORECATASTALE")},
            {"CALVALORECATASTALE", "Calcolo automatico del valore catastale", T::Spunta},
            {"VALORESTIMATOUNITERRENO", "Valore stimato a m²:", T::Numero, {}, 1,
                QStringLiteral("dxLayoutItemVALORESTIMATOUNITERRENO"), nullptr, {}, {},
                QStringLiteral("cxDBTextEditVALORESTIMATOUNITERRENO")},
            {"CATEGORIADIVERSAPEROMI", "Categoria diversa per OMI", T::Spunta},
            {"CATEGORIAPEROMI", "Categoria catastale:", T::Testo, {}, 1,
                QStringLiteral("dxLayoutControlIMMOBILIItemCATEGORIAPEROMI")},
            {"GRAFFATITESTO", "Particelle graffate:", T::Memo, {}, 2,
                QStringLiteral("dxLayoutControlIMMOBILIItemPARTICELLEGRAFFATE")},
            {"QUOTETESTO", "Quote di proprietà:", T::Memo, {}, 2,
                QStringLiteral("dxLayoutControlDATICATASTALIItemQUOTE")}}));
    corpo->addWidget(
        catasto.gruppo(QStringLiteral("dxLayoutControlIMMOBILIGroupOMI"), QStringLiteral("Dati per calcolo valore OMI"),
            {{"OMITIPOLOGIA", "Tipologia OMI:"},
                {"OMISTATO", "Stato OMI:", T::ElencoLibero, {}, 1, {}, nullptr, {}, {},
                    QStringLiteral("cxDBComboBoxOMISTATO")},
                {"OMISUPMQ", "Superficie OMI, m²:", T::Numero}, {"OMIVALORE", "Valore OMI:", T::Numero}}));
    // The shares of the property (copied into every parcel) and of one parcel, edited in their dialog.
    const auto pulsanteQuote = [&f, pagina](const QString &cGruppo, const QString &cNome, bool lImmobile) {
        auto *gruppo = pagina->findChild<QGroupBox *>(cGruppo);
        if (!gruppo)
            return;
        auto *b = new QPushButton(QStringLiteral("Modifica quote ..."), gruppo);
        b->setObjectName(cNome);
        QObject::connect(b, &QPushButton::clicked, &f, [&f, lImmobile] {
            runReporting([&f, lImmobile] {
                DocumentoPratica &d = f.documento();
                ClientDataSet &ds = lImmobile ? d.ClientDataSetIMMOBILI : d.ClientDataSetDATICATASTALI;
                if (!ds.isActive() || ds.isEmpty())
                    return;
                QString cQuote = ds.fieldByName(QStringLiteral("QUOTE")).asString();
                QString cTesto = ds.fieldByName(QStringLiteral("QUOTETESTO")).asString();
                if (!ApriModificaQuote(d.ClientDataSetSOGGETTI, cQuote, cTesto))
                    return;
                const auto scrivi = [&](ClientDataSet &t) {
                    InModifica(t);
                    t.fieldByName(QStringLiteral("QUOTE")).setAsString(cQuote);
                    t.fieldByName(QStringLiteral("QUOTETESTO")).setAsString(cTesto);
                    t.post();
                };
                scrivi(ds);
                if (lImmobile) {
                    ClientDataSet &catasto = d.ClientDataSetDATICATASTALI;
                    for (catasto.first(); !catasto.eof(); catasto.next())
                        scrivi(catasto);
                }
            });
        });
        auto *griglia = static_cast<QGridLayout *>(gruppo->layout());
        griglia->addWidget(b, griglia->rowCount(), 1, Qt::AlignLeft);
    };
    pulsanteQuote(
        QStringLiteral("dxLayoutControlIMMOBILIGroupCARATTERISTICHE"), QStringLiteral("cxButtonQUOTEIMMOBILE"), true);
    pulsanteQuote(
        QStringLiteral("dxLayoutControlDATICATASTALIGroupDETTAGLIO"), QStringLiteral("cxButtonQUOTEPARTICELLA"), false);
    if (auto *dettaglio
        = pagina->findChild<QGroupBox *>(QStringLiteral("dxLayoutControlDATICATASTALIGroupDETTAGLIO"))) {
        auto *avviso
            = new QLabel(QStringLiteral("⚠ Età dell'usufruttuario mancante: il valore catastale è quello della "
                                        "piena proprietà."),
                dettaglio);
        avviso->setObjectName(QStringLiteral("dxLayoutLabelETAMANCANTE"));
        avviso->setVisible(false);
        auto *griglia = static_cast<QGridLayout *>(dettaglio->layout());
        griglia->addWidget(avviso, griglia->rowCount(), 0, 1, griglia->columnCount());
    }
    // Leaving an input of the cadastral value recomputes it when the row's switch is on.
    for (const QString &cEditore : {QStringLiteral("cxDBDATICATASTALICATASTO"),
             QStringLiteral("cxDBDATICATASTALICATEGORIA"), QStringLiteral("cxDBTextEditRENDITA"),
             QStringLiteral("cxDBDATICATASTALIDIRITTO"), QStringLiteral("cxDBDATICATASTALIDIVENDO"),
             QStringLiteral("cxDBDATICATASTALIDIVORE"), QStringLiteral("cxDBDATICATASTALIETA")}) {
        if (QWidget *e = pagina->findChild<QWidget *>(cEditore))
            ImpostaHint(
                *e, QStringLiteral("CALCOLAVALOREIMMOBILE;") + QString::fromLatin1(kCampiValoreCatastale), false);
    }
    CostruttorePagina totali(el, f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("IMMOBILI"));
    corpo->addWidget(totali.gruppo(QStringLiteral("dxLayoutControlIMMOBILIGroupTOTALI"), QStringLiteral("Totali"),
        {{"VALORECATASTALETOT", "Valore catastale totale:", T::Numero, {}, 1, {}, nullptr, {}, {},
            QStringLiteral("cxDBTextEditVALORECATASTALETOT")}}));
    corpo->addStretch();
    return pagina;
}

// The surfaces grid's footer sums and the hint beside it follow the rows and the focused cell.
void collegaPiedeESuggerimentoSuperfici(
    TPraticaForm &f, QTableView *griglia, PiedeGriglia *piede, QLabel *descrizione, QWidget *suggerimento)
{
    // The grid's columns: 0 description, 1 parcel, 2 gross, 3 cadastral, 4 real, 5 percentage, 6 commercial.
    static const std::pair<int, const char *> somme[]
        = {{2, "SUPLORDA"}, {3, "SUPCATASTALE"}, {4, "SUPREALE"}, {6, "SUPCOMM"}};
    static const QHash<int, int> colonneSuggerimento {
        {0, ColonnaDESCRIZIONE}, {2, ColonnaSUPLORDA}, {4, ColonnaSUPREALE}, {5, ColonnaCOEFFICIENTE}};
    ClientDataSet &superfici = f.documento().ClientDataSetSUPERFICI;
    auto aggiornaPiede = [&superfici, piede] {
        for (const auto &[colonna, campo] : somme) {
            double somma = 0;
            if (superfici.isActive()) {
                const Field &valore = superfici.fieldByName(QLatin1String(campo));
                for (int i = 0; i < superfici.recordCount(); ++i) {
                    ClientDataSet::Peek riga(superfici, i);
                    somma += valore.asFloat();
                }
            }
            piede->impostaTesto(colonna, TestoPiedeSuperfici(somma));
        }
    };
    auto aggiornaSuggerimento = [&superfici, griglia, descrizione, suggerimento] {
        const int colonna = colonneSuggerimento.value(griglia->currentIndex().column(), -1);
        const SuggerimentoSuperficie s = superfici.isActive() && !superfici.isEmpty() && colonna >= 0
            ? SuggerimentoSuperfici(superfici, colonna)
            : SuggerimentoSuperficie {};
        descrizione->setText(s.cTesto);
        suggerimento->setVisible(!s.cTesto.isEmpty());
    };
    auto aggiorna = [aggiornaPiede, aggiornaSuggerimento] {
        aggiornaPiede();
        aggiornaSuggerimento();
    };
    QAbstractItemModel *modello = griglia->model();
    QObject::connect(modello, &QAbstractItemModel::dataChanged, piede, aggiorna);
    QObject::connect(modello, &QAbstractItemModel::rowsInserted, piede, aggiorna);
    QObject::connect(modello, &QAbstractItemModel::rowsRemoved, piede, aggiorna);
    QObject::connect(modello, &QAbstractItemModel::modelReset, piede, aggiorna);
    QObject::connect(modello, &QAbstractItemModel::layoutChanged, piede, aggiorna);
    QObject::connect(griglia->selectionModel(), &QItemSelectionModel::currentChanged, piede, aggiornaSuggerimento);
    aggiorna();
}

QWidget *paginaSuperfici(TPraticaForm &f)
{
    RegistroElementi &el = f.elementi();
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Calcolo delle superfici"), corpo);
    el.dichiara(QStringLiteral("dxLayoutControlSUPERFICI"), QString()).collegaRiferimento(pagina);
    CostruttorePagina c(el, f.dataSource(QStringLiteral("SUPERFICI")), QStringLiteral("SUPERFICI"));
    QTableView *griglia = c.griglia(QStringLiteral("cxGridSUPERFICI"),
        {{"DESCRIZIONE", "Descrizione", 300}, {"DESCRIZIONE", "Particella", 200, QStringLiteral("PARTICELLA")},
            {"SUPLORDA", "Sup. lorda m²", 110}, {"SUPCATASTALE", "Sup. catastale m²", 120},
            {"SUPREALE", "Sup. reale m²", 110}, {"COEFFICIENTE", "Coefficiente %", 110},
            {"SUPCOMM", "Sup. commerciale m²"}});
    griglia->setMinimumHeight(220);
    el.dichiara(QStringLiteral("cxGridSUPERFICIDBTableView1"), QString(), griglia);
    auto *contenuto = new QWidget;
    auto *l = new QVBoxLayout(contenuto);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(griglia, 1);
    auto *suggerimento = new QWidget;
    suggerimento->setObjectName(QStringLiteral("dxLayoutControlSUPERFICIItemLAMPADINA"));
    auto *ls = new QHBoxLayout(suggerimento);
    ls->setContentsMargins(0, 0, 0, 0);
    auto *lampadina = new QLabel(QStringLiteral("💡"));
    lampadina->setObjectName(QStringLiteral("cxImageLAMPADINA"));
    auto *descrizione = new QLabel;
    descrizione->setObjectName(QStringLiteral("cxLabelDESCRIZIONE"));
    descrizione->setWordWrap(true);
    ls->addWidget(lampadina);
    ls->addWidget(descrizione, 1);
    el.dichiara(lampadina->objectName(), QString(), lampadina);
    el.dichiara(descrizione->objectName(), QString(), descrizione);
    el.dichiara(suggerimento->objectName(), QString(), suggerimento);
    auto *piede = new PiedeGriglia(griglia);
    el.dichiara(piede->objectName(), QString(), piede);
    l->addWidget(piede);
    l->addWidget(suggerimento);
    collegaPiedeESuggerimentoSuperfici(f, griglia, piede, descrizione, suggerimento);
    corpo->addWidget(
        gruppoCon(el, QStringLiteral("dxLayoutControlSUPERFICIGroupGRID"), QStringLiteral("Superfici"), contenuto), 1);
    corpo->addWidget(c.gruppo(QStringLiteral("dxLayoutControlSUPERFICIGroupDETTAGLIO"), QStringLiteral("Dettaglio"),
        {{"NOTEDESCRIZIONE", "Descrizione modalità seguita per il calcolo della superficie:", T::Memo, {}, 2}}));
    CostruttorePagina ci(el, f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("IMMOBILI"));
    corpo->addWidget(ci.gruppo(QStringLiteral("dxLayoutControlSUPERFICIGroupTOTALE"), QStringLiteral("Totale"),
        {{"SUPCOMM", "Superficie commerciale, m²:", T::Numero},
            {"USASUPREALI", "Usa le superfici reali", T::Spunta, {}, 1,
                QStringLiteral("dxLayoutControlSUPERFICIItemUSASUPREALI")}}));
    corpo->addStretch();
    return pagina;
}

// The ellipsis button of an editor of the values page, which opens the editor's dialog.
void pulsanteEditore(QWidget *gruppo, const QString &cEditore, const QString &cSuggerimento, std::function<void()> apri)
{
    auto *editore = gruppo->findChild<QLineEdit *>(cEditore);
    if (!editore)
        return;
    QAction *pulsante = editore->addAction(
        editore->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pulsante->setObjectName(cEditore + QStringLiteral("Button"));
    pulsante->setToolTip(cSuggerimento);
    QObject::connect(pulsante, &QAction::triggered, editore, [apri = std::move(apri)] { runReporting(apri); });
}

QWidget *paginaValori(TPraticaForm &f)
{
    RegistroElementi &el = f.elementi();
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Valori, coefficienti e stime"), corpo);
    el.dichiara(QStringLiteral("dxLayoutControlVALORIESTIME"), QString()).collegaRiferimento(pagina);
    const QString v = QStringLiteral("dxLayoutControlVALORIESTIME");
    // The grid group: coefficients, comparables or the free-valuation workbook, by method.
    auto *contenutoGriglia = new QWidget;
    auto *lg = new QVBoxLayout(contenutoGriglia);
    lg->setContentsMargins(0, 0, 0, 0);
    CostruttorePagina coeff(el, f.dataSource(QStringLiteral("COEFFICIENTI")), QStringLiteral("COEFFICIENTI"));
    QTableView *griglia = coeff.griglia(
        QStringLiteral("cxGridCOEFFICIENTI"), {{"DESCRIZIONE", "Descrizione", 360}, {"COEFFICIENTE", "Coefficiente"}});
    griglia->setMinimumHeight(140);
    el.dichiara(QStringLiteral("cxGridCOEFFICIENTIDBTableView1"), QString(), griglia);
    // A coefficient validated in its cell gives the property's global coefficient: once the cell's row is
    // posted (the change is told while the row is still being edited), and never inside its own posts.
    QObject::connect(
        griglia->model(), &QAbstractItemModel::dataChanged, griglia,
        [&f, inCorso = std::make_shared<bool>(false)](const QModelIndex &da, const QModelIndex &a) {
            if (*inCorso || da.column() > 1 || a.column() < 1)
                return;
            *inCorso = true;
            runReporting([&f] { f.valutazione().CalcolaCoeffGlobale(); });
            *inCorso = false;
        },
        Qt::QueuedConnection);
    // The description's header picks one coefficient from the archive into the current row.
    QObject::connect(griglia->horizontalHeader(), &QHeaderView::sectionClicked, griglia, [&f](int colonna) {
        if (colonna == 0)
            runReporting([&f] { f.valutazione().ApriArchivioCoefficienti(false); });
    });
    lg->addWidget(griglia);
    auto *comparabili = new GrigliaComparabili(f.dataSource(QStringLiteral("MCA")));
    comparabili->setObjectName(QStringLiteral("cxDBVerticalGridMCA"));
    el.dichiara(comparabili->objectName(), QString(), comparabili);
    comparabili->setMinimumHeight(320);
    // The price row's button aligns an asking price; the attachments row opens the comparable's files.
    QObject::connect(comparabili, &GrigliaComparabili::pulsantePremuto, &f, [&f](const QString &cCampo) {
        runReporting([&] {
            ClientDataSet &mca = f.documento().ClientDataSetMCA;
            if (!mca.isActive() || mca.isEmpty())
                return;
            if (cCampo == QLatin1String("PREZZO")) {
                CalcolaPrezzoAllineatoComparabile(mca, &f);
                return;
            }
            if (cCampo != QLatin1String("ALLEGATI"))
                return;
            PostSeInModifica(mca);
            const QString cPrima = mca.fieldByName(QStringLiteral("ALLEGATI")).asString();
            QString cAllegati = cPrima;
            ApriAllegatiComparabile(cAllegati, mca.fieldByName(QStringLiteral("IDUNICO")).asLargeInt(),
                f.documento().cArchivioPath, mca.fieldByName(QStringLiteral("DESCRIZIONE")).asString(),
                f.principale().configurazione(), &f);
            if (cAllegati != cPrima) {
                mca.edit();
                mca.fieldByName(QStringLiteral("ALLEGATI")).setAsString(cAllegati);
                mca.post();
            }
        });
    });
    lg->addWidget(comparabili);
    auto *foglio = new FoglioStimaLiberaEditor;
    foglio->setObjectName(QStringLiteral("dxSpreadSheetSTIMALIBERA"));
    el.dichiara(foglio->objectName(), QString(), foglio);
    f.setFoglioStimaLibera(foglio);
    CollegaStimaLibera(f, *foglio);
    lg->addWidget(foglio);
    auto *formula = new QLabel;
    formula->setObjectName(v + QStringLiteral("ItemFORMULA"));
    el.dichiara(formula->objectName(), QString(), formula);
    lg->addWidget(formula);
    corpo->addWidget(gruppoCon(
        el, v + QStringLiteral("GroupGRID"), QStringLiteral("Coefficienti di differenziazione"), contenutoGriglia));

    CostruttorePagina c(el, f.dataSource(QStringLiteral("IMMOBILI")), QStringLiteral("IMMOBILI"));
    QGroupBox *confronto = c.gruppo(v + QStringLiteral("GroupCONFRONTO"), QStringLiteral("Confronto diretto"),
        {{"VALOREMEDIOUNI", "Valore medio di mercato €/m²:", T::Numero, {}, 1,
             QStringLiteral("dxLayoutItemVALORESTIMATOUNI"), nullptr, {}, {},
             QStringLiteral("cxDBButtonEditVALORESTIMATOUNI")},
            {"COEFFGLOBALE", "Coefficiente globale:", T::Numero, {}, 1, v + QStringLiteral("ItemCOEFFGLOBALE")},
            {"VALORESTIMATOUNICOEFF", "Valore unitario corretto €/m²:", T::Numero},
            {"SUPCOMM", "Superficie commerciale m²:", T::Numero}});
    pulsanteEditore(confronto, QStringLiteral("cxDBButtonEditVALORESTIMATOUNI"),
        QStringLiteral("Calcolo del valore medio di mercato unitario"),
        [&f] { f.valutazione().ApriLista(TipoListaImmobile::ValoriMedi); });
    corpo->addWidget(confronto);
    QGroupBox *mcaGruppo = c.gruppo(v + QStringLiteral("GroupMCA"), QStringLiteral("Market comparison approach"),
        {{"MODALITAVERIFICAMCA", "Verifica:", T::Indice,
            {QStringLiteral("Monoparametrica e percentuale assoluta"), QStringLiteral("Stima monoparametrica"),
                QStringLiteral("Percentuale assoluta"), QStringLiteral("Nessuna")}}});
    int colonna = 0;
    for (const auto &[nome, testo] : {std::pair {"cxButtonTIPOMCA", "Impostazioni MCA e prezzi marginali"},
             std::pair {"cxButtonVALORICARATTERISTICHE", "Valori delle caratteristiche ..."}}) {
        auto *b = new QPushButton(QString::fromUtf8(testo));
        b->setObjectName(QString::fromUtf8(nome));
        el.dichiara(b->objectName(), b->text(), b);
        static_cast<QGridLayout *>(mcaGruppo->layout())->addWidget(b, 1, colonna++);
        if (b->objectName() == QLatin1String("cxButtonVALORICARATTERISTICHE"))
            MenuValoriCaratteristiche(f, b);
        else
            QObject::connect(b, &QPushButton::clicked, b, [&f] {
                TImpostaMCAForm::Servizi servizi;
                servizi.ApriWizardSuperficiAccessorie = [&f] { f.valutazione().ApriWizardSuperficiAccessorie(); };
                servizi.VerificaSistemaDiStima = [&f] {
                    return VerificaSistemaDiStima(
                        f.documento().ClientDataSetIMMOBILI, f.valutazione().stato().nComparabiliAttivi);
                };
                if (ImpostaCaratteristicheMCA(f.dataSource(QStringLiteral("IMMOBILI")), std::move(servizi)))
                    f.serviziValutazione().ClientDataSetMCAOnChange(nullptr);
            });
    }
    corpo->addWidget(mcaGruppo);
    corpo->addWidget(c.gruppo(v + QStringLiteral("GroupMONOPARAMETRICO"), QStringLiteral("Valore monoparametrico"),
        {{"VALOREMONOPARAMETRICO", "Valore monoparametrico:", T::Numero}}));
    QGroupBox *capitalizzazione
        = c.gruppo(v + QStringLiteral("GroupCAPITALIZZAZIONE"), QStringLiteral("Capitalizzazione del reddito"),
            {{"REDDITOLORDOANNUALE", "Reddito lordo annuo:", T::Numero},
                {"REDDITONETTOANNUALE", "Reddito netto annuo:", T::Numero},
                {"SAGGIOCAPITALIZZAZIONE", "Saggio di capitalizzazione %:", T::Numero, {}, 1, {}, nullptr, {}, {},
                    QStringLiteral("cxDBButtonEditSAGGIOCAPITALIZZAZIONE")}});
    // The rate editor's button: the capitalisation rate wizard.
    pulsanteEditore(capitalizzazione, QStringLiteral("cxDBButtonEditSAGGIOCAPITALIZZAZIONE"),
        QStringLiteral("Ricerca del saggio di capitalizzazione"), [&f] {
            if (f.valutazione().RicercaSaggio())
                f.RiattivaNodoFocalizzato();
        });
    corpo->addWidget(capitalizzazione);
    QGroupBox *reddito = c.gruppo(v + QStringLiteral("GroupVALORERED"), QStringLiteral("Valore di capitalizzazione"),
        {{"VALORESTIMATORED", "Valore di capitalizzazione:", T::Numero}});
    static_cast<QGridLayout *>(reddito->layout())
        ->addWidget(etichettaCalcolo(el, v + QStringLiteral("LabeledItemVALORESTIMATORED")), 10, 0, 1, 2);
    corpo->addWidget(reddito);
    QGroupBox *costruzione = c.gruppo(v + QStringLiteral("GroupCOSTRUZIONE"), QStringLiteral("Cost approach"),
        {{"COSTOCOSTRUZIONETOT", "Costo di costruzione:", T::Numero},
            {"CA_SPESETECNICHE", "Spese tecniche:", T::Numero}, {"CA_ONERI", "Oneri:", T::Numero},
            {"CA_UTILI", "Utili:", T::Numero, {}, 1, QStringLiteral("dxLayoutItemCA_UTILI")},
            {"CA_TIPOVALOREAREA", "Valore dell'area:", T::Indice,
                {QStringLiteral("Inserimento manuale"), QStringLiteral("Percentuale del costo di costruzione"),
                    QStringLiteral("Rapporto complementare"), QStringLiteral("Rapporto complementare (utile)")},
                1, QStringLiteral("dxLayoutItemCA_TIPOVALOREAREA")},
            {"CA_PERCVALOREAREA", "Percentuale:", T::Numero, {}, 1, QStringLiteral("dxLayoutItemCA_PERCVALOREAREA")},
            {"CA_PERCUTILE4AREA", "Percentuale utile:", T::Numero, {}, 1,
                QStringLiteral("dxLayoutItemCA_PERCUTILE4AREA")},
            {"VALOREAREAUNI", "Valore unitario dell'area:", T::Numero, {}, 1,
                QStringLiteral("dxLayoutItemVALOREAREAUNI")},
            {"SUPERFICIEAREA", "Superficie dell'area m²:", T::Numero, {}, 1,
                QStringLiteral("dxLayoutItemSUPERFICIEAREA")},
            {"VALOREAREATOT", "Valore dell'area:", T::Numero, {}, 1, QStringLiteral("dxLayoutItemVALOREAREATOT"),
                nullptr, {}, {}, ElementiValutazione::EditorValoreArea},
            {"CA_VALORENUOVO", "Valore a nuovo:", T::Numero, {}, 1, QStringLiteral("dxLayoutItemCA_VALORENUOVO")},
            {"CA_TOTALESAL", "Totale SAL:", T::Numero, {}, 1, QStringLiteral("dxLayoutItemCA_TOTALESAL")},
            {"CA_VALORECOMMFINALE", "Valore commerciale finale:", T::Numero, {}, 1,
                QStringLiteral("dxLayoutItemCA_VALORECOMMFINALE")},
            {"CA_LAVORIMANCANTI", "Lavori mancanti:", T::Numero, {}, 1,
                QStringLiteral("dxLayoutItemCA_LAVORIMANCANTI")}});
    // The area value's editor under both names it is addressed by.
    el.dichiara(
        QStringLiteral("cxDBTextEditVALOREAREATOT"), QString(), el[ElementiValutazione::EditorValoreArea].widget());
    auto *deprezzamento
        = c.gruppo(QStringLiteral("dxLayoutAutoCreatedGroupDEPREZZAMENTO"), QStringLiteral("Deprezzamento"),
            {{"CA_TIPODEPREZZAMENTO", "Tipo:", T::Indice,
                 {QStringLiteral("Deprezzamento lineare"), QStringLiteral("Deprezzamento UEEC")}},
                {"CA_DEPREZZAMENTO", "Deprezzamento:", T::Numero}});
    static_cast<QGridLayout *>(costruzione->layout())->addWidget(deprezzamento, 20, 0, 1, 2);
    auto *vuoto = new QWidget;
    vuoto->setObjectName(QStringLiteral("dxLayoutEmptySpaceItemVC"));
    el.dichiara(vuoto->objectName(), QString(), vuoto);
    static_cast<QGridLayout *>(costruzione->layout())->addWidget(vuoto, 21, 0);
    corpo->addWidget(costruzione);
    QGroupBox *costo = c.gruppo(v + QStringLiteral("GroupVALORECOS"), QStringLiteral("Valore di costo"),
        {{"VALORESTIMATOCOS", "Valore di costo:", T::Numero, {}, 1, v + QStringLiteral("ItemVALORESTIMATOCOS")}});
    static_cast<QGridLayout *>(costo->layout())
        ->addWidget(etichettaCalcolo(el, v + QStringLiteral("LabeledItemVALORESTIMATOCOS")), 10, 0, 1, 2);
    corpo->addWidget(costo);
    // What the cost chain computes is shown, never typed, and Tab passes it by.
    for (QGroupBox *gruppo : {costruzione, costo}) {
        for (QLineEdit *e : gruppo->findChildren<QLineEdit *>()) {
            const FieldBinding *legame = FieldBinding::of(e);
            if (legame
                && (legame->fieldName() == QLatin1String("CA_VALORENUOVO")
                    || legame->fieldName() == QLatin1String("CA_LAVORIMANCANTI")
                    || legame->fieldName() == QLatin1String("VALORESTIMATOCOS"))) {
                e->setReadOnly(true);
                e->setFocusPolicy(Qt::NoFocus);
            }
        }
    }
    QGroupBox *adeguamenti
        = c.gruppo(v + QStringLiteral("GroupADEGUAMENTI"), QStringLiteral("Adeguamenti e correzioni"),
            {{"IMPORTOADEGUAMENTI", "Spese per adeguamenti:", T::Numero, {}, 1, {}, nullptr, {}, {},
                QStringLiteral("cxDBButtonEditIMPORTOADEGUAMENTI")}});
    pulsanteEditore(adeguamenti, QStringLiteral("cxDBButtonEditIMPORTOADEGUAMENTI"),
        QStringLiteral("Spese per adeguamenti"), [&f] { f.valutazione().ApriLista(TipoListaImmobile::Adeguamenti); });
    corpo->addWidget(adeguamenti);
    QGroupBox *miglioramenti = c.gruppo(v + QStringLiteral("GroupMIGLIORAMENTI"), QStringLiteral("Miglioramenti"),
        {{"IMPORTOMIGLIORAMENTI", "Importi incrementativi:", T::Numero, {}, 1, {}, nullptr, {}, {},
            QStringLiteral("cxDBButtonEditIMPORTOMIGLIORAMENTI")}});
    pulsanteEditore(miglioramenti, QStringLiteral("cxDBButtonEditIMPORTOMIGLIORAMENTI"),
        QStringLiteral("Importi incrementativi"),
        [&f] { f.valutazione().ApriLista(TipoListaImmobile::Miglioramenti); });
    corpo->addWidget(miglioramenti);
    QGroupBox *risultato = c.gruppo(v + QStringLiteral("GroupRISULTATO"), QStringLiteral("Valore di stima"),
        {{"VALOREMEDIOTOT", "Valore medio totale:", T::Numero},
            {"VALOREOMITOT", "Valore OMI totale:", T::Numero, {}, 1, QStringLiteral("dxLayoutLabeledItemOMI")},
            {"VALOREVAMTOT", "Valori agricoli medi totali:", T::Numero, {}, 1,
                QStringLiteral("dxLayoutLabeledItemVALOREVAMTOT")},
            {"QUOTASTIMATADIVENDO", "Quota stimata (numeratore):", T::Numero},
            {"QUOTASTIMATADIVORE", "Quota stimata (denominatore):", T::Numero},
            {"VALORESTIMATOTOT", "Valore stimato:", T::Numero}});
    auto *avviso = new QLabel(QStringLiteral("⚠"));
    avviso->setObjectName(QStringLiteral("dxLayoutImageItemVALORESTIMATOTOT"));
    avviso->setVisible(false);
    el.dichiara(avviso->objectName(), QString(), avviso);
    auto *lr = static_cast<QGridLayout *>(risultato->layout());
    lr->addWidget(etichettaCalcolo(el, v + QStringLiteral("LabeledItemVALOREMEDIOTOT")), 9, 0, 1, 2);
    lr->addWidget(avviso, 10, 0);
    lr->addWidget(etichettaCalcolo(el, v + QStringLiteral("LabeledItemVALORESTIMATOTOT")), 10, 1);
    // The values per hectare of the land qualities, then the property's total.
    auto *vam = new QPushButton(QStringLiteral("Imposta Valori Agricoli Medi"));
    vam->setObjectName(QStringLiteral("cxButtonVAM"));
    el.dichiara(vam->objectName(), QString(), vam);
    QObject::connect(vam, &QPushButton::clicked, &f, [&f] {
        ClientDataSet &immobili = f.documento().ClientDataSetIMMOBILI;
        if (!immobili.isActive() || immobili.isEmpty())
            return;
        QString cValori = immobili.fieldByName(QStringLiteral("VALORIVAMTESTO")).asString();
        if (!ImpostaValoriAgricoliMedi(f.documento().ClientDataSetDATICATASTALI,
                immobili.fieldByName(QStringLiteral("IDUNICO")).asInteger(), cValori))
            return;
        InModifica(immobili);
        immobili.fieldByName(QStringLiteral("VALORIVAMTESTO")).setAsString(cValori);
        immobili.post();
        f.serviziValutazione().CalcolaValoreVAMTotale();
    });
    lr->addWidget(vam, 11, 1, Qt::AlignLeft);
    // The normal value of the OMI total: calculation, workbook, the zone's quotations.
    auto *pulsantiOMI = new QWidget;
    pulsantiOMI->setObjectName(QStringLiteral("dxLayoutControlVALORIESTIMEGroupPULSANTIOMI"));
    auto *lo = new QHBoxLayout(pulsantiOMI);
    lo->setContentsMargins(0, 0, 0, 0);
    for (const auto &[nome, testo, suggerimento, nTipo] :
        {std::tuple {"cxButtonSTAMPAOMI", "Calcolo OMI", "Stampa calcolo OMI (formato PDF)", 1},
            std::tuple {"cxButtonESPORTAOMI", "Esporta OMI", "Esporta calcolo OMI in formato Excel", 2},
            std::tuple {"cxButtonQUOTAZIONIOMI", "Quotazioni OMI", "Stampa quotazioni OMI", 3}}) {
        auto *b = new QPushButton(QString::fromUtf8(testo));
        b->setObjectName(QString::fromLatin1(nome));
        b->setToolTip(QString::fromUtf8(suggerimento));
        lo->addWidget(b);
        QObject::connect(
            b, &QPushButton::clicked, &f, [&f, n = nTipo] { runReporting([&f, n] { f.CalcoloValoreNormale(n); }); });
    }
    lo->addStretch();
    el.dichiara(pulsantiOMI->objectName(), QString(), pulsantiOMI);
    lr->addWidget(pulsantiOMI, 12, 0, 1, 2);
    corpo->addWidget(risultato);
    corpo->addWidget(c.gruppo(v + QStringLiteral("GroupARROTONDAMENTO"), QStringLiteral("Arrotondamento"),
        {{"VALORESTIMATOROUNDED", "Arrotonda il valore stimato", T::Spunta}, {"ROUNDMETODO", "Arrotondamento:"},
            {"VALORESTIMATOTOTROUND", "Valore arrotondato:", T::Numero}}));
    corpo->addStretch();
    return pagina;
}

// A summary tree with its value columns as elements.
QTreeWidget *alberoRiepilogo(RegistroElementi &el, const QString &nome)
{
    auto *albero = new QTreeWidget;
    albero->setObjectName(nome);
    const QList<QPair<QString, QString>> colonne {{QString(), QStringLiteral("Immobile")},
        {QStringLiteral("VALORECATASTALETOT"), QStringLiteral("Valore catastale")},
        {QStringLiteral("VALOREOMITOT"), QStringLiteral("Valore OMI")},
        {QStringLiteral("VALORESTIMATORED"), QStringLiteral("Valore per capitalizzazione")},
        {QStringLiteral("VALORESTIMATOCOS"), QStringLiteral("Valore di costruzione")},
        {QStringLiteral("VALOREMEDIOTOT"), QStringLiteral("Valore medio di mercato")},
        {QStringLiteral("VALORESTIMATOTOT"), QStringLiteral("Valore stimato")},
        {QStringLiteral("VALORESTIMATOTOTROUND"), QStringLiteral("Valore arrotondato")}};
    QStringList titoli;
    for (const auto &c : colonne)
        titoli << c.second;
    albero->setHeaderLabels(titoli);
    albero->setColumnWidth(0, 280);
    albero->setSortingEnabled(false);
    albero->setSelectionMode(QAbstractItemView::NoSelection);
    albero->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 1; i < colonne.size(); ++i) {
        albero->setColumnWidth(i, 165);
        ElementoLayout &e = el.dichiara(nome + QStringLiteral("Column") + colonne.at(i).first, colonne.at(i).second);
        e.setApplicaStato([albero, i](const ElementoLayout &s) { albero->setColumnHidden(i, !s.visibile()); });
    }
    albero->setMinimumHeight(200);
    el.dichiara(nome, QString(), albero);
    return albero;
}

QWidget *paginaLotto(TPraticaForm &f)
{
    RegistroElementi &el = f.elementi();
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Lotto"), corpo);
    el.dichiara(QStringLiteral("dxLayoutControlLOTTI"), QString()).collegaRiferimento(pagina);
    CostruttorePagina c(el, f.dataSource(QStringLiteral("LOTTI")), QStringLiteral("LOTTI"));
    QGroupBox *gruppo = c.gruppo(QStringLiteral("dxLayoutControlLOTTIGroupDATI"), QStringLiteral("Lotto"),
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
            {"VALORESTIMATO", "Valore stimato del lotto:", T::Numero}});
    // Read-only totals the opening of the lot computes.
    auto *lg = static_cast<QGridLayout *>(gruppo->layout());
    int riga = lg->rowCount();
    for (const auto &[item, spin, testo] :
        {std::tuple {"dxLayoutControlLOTTIItemSPESEREGOLARIZZAZIONE", "cxSpinEditONERIREGOLARIZZAZIONE",
             "Spese di regolarizzazione delle difformità:"},
            std::tuple {"dxLayoutControlLOTTIItemRIDUZIONEOCCUPAZIONE", "cxSpinEditRIDUZIONESTATOOCCUPAZIONE",
                "Riduzione per lo stato di occupazione:"}}) {
        auto *voce = new QWidget;
        voce->setObjectName(QString::fromUtf8(item));
        auto *l = new QHBoxLayout(voce);
        l->setContentsMargins(0, 0, 0, 0);
        auto *etichetta = new QLabel(QString::fromUtf8(testo));
        etichetta->setMinimumWidth(140);
        auto *valore = new QDoubleSpinBox;
        valore->setObjectName(QString::fromUtf8(spin));
        valore->setReadOnly(true);
        valore->setButtonSymbols(QAbstractSpinBox::NoButtons);
        valore->setRange(-1e12, 1e12);
        valore->setDecimals(2);
        valore->setGroupSeparatorShown(true);
        valore->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        valore->setMaximumWidth(160);
        l->addWidget(etichetta);
        l->addWidget(valore, 1);
        ElementoLayout &e = el.dichiara(voce->objectName(), QString(), voce);
        e.setCaption(etichetta->text());
        e.setApplicaCaption([etichetta](const QString &t) { etichetta->setText(t); });
        el.dichiara(valore->objectName(), QString(), valore);
        lg->addWidget(voce, riga++, 0, 1, 2);
    }
    corpo->addWidget(gruppo);
    corpo->addWidget(
        gruppoCon(el, QStringLiteral("dxLayoutControlLOTTIGroupRIEPILOGO"), QStringLiteral("Immobili del lotto"),
            alberoRiepilogo(el, QStringLiteral("cxTreeListRIEPILOGOLOTTO"))),
        1);
    return pagina;
}
// Subjects dragged from the studio companion onto the grid: only its own format, copied, never moved.
class TrascinamentoCompagno : public QObject {
public:
    explicit TrascinamentoCompagno(TPraticaForm &f, QObject *parent)
        : QObject(parent)
        , m_f(f)
    {
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        const QString formato = QString::fromLatin1(FormatoTrascinamentoCompagno);
        if (evento->type() == QEvent::DragEnter || evento->type() == QEvent::DragMove) {
            auto *e = static_cast<QDragMoveEvent *>(evento);
            if (!e->mimeData()->hasFormat(formato))
                return QObject::eventFilter(oggetto, evento);
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return true;
        }
        if (evento->type() == QEvent::Drop) {
            auto *e = static_cast<QDropEvent *>(evento);
            if (!e->mimeData()->hasFormat(formato))
                return QObject::eventFilter(oggetto, evento);
            const QString testo = QString::fromUtf8(e->mimeData()->data(formato));
            e->setDropAction(Qt::CopyAction);
            e->accept();
            runReporting([&] {
                ImportaTrascinamentoCompagno(
                    testo, qint64(m_f.window()->winId()), m_f.documento().ClientDataSetSOGGETTI);
            });
            return true;
        }
        return QObject::eventFilter(oggetto, evento);
    }

private:
    TPraticaForm &m_f;
};

void AccettaTrascinamentoCompagno(TPraticaForm &f, QTableView &griglia)
{
    griglia.viewport()->setAcceptDrops(true);
    griglia.viewport()->installEventFilter(new TrascinamentoCompagno(f, &griglia));
}

QWidget *paginaPersona(TPraticaForm &f, const QString &suffisso, const QString &titolo)
{
    QVBoxLayout *corpo = nullptr;
    QLabel *intestazione = nullptr;
    QWidget *pagina = nuovaPagina(titolo, corpo, &intestazione);
    // The title follows the layout as the tree's item does.
    intestazione->setObjectName(QStringLiteral("dxLayoutControl") + suffisso + QStringLiteral("Titolo"));
    f.elementi().dichiara(intestazione->objectName(), titolo, intestazione);
    CostruttorePagina c(f.elementi(), f.dataSource(suffisso), suffisso);
    if (suffisso == QLatin1String("SOGGETTI")) {
        QTableView *griglia = c.griglia(QStringLiteral("cxGridSOGGETTI"),
            {{"COGNOME-RAGSOC", "Cognome / Ragione sociale", 220}, {"NOME", "Nome", 140},
                {"CODFIS", "Codice fiscale", 150}, {"COMMITTENTE", "Committente", 80}, {"NATURA", "Natura"}});
        griglia->setMinimumHeight(140);
        AccettaTrascinamentoCompagno(f, *griglia);
        // The grid's own group, whose button opens the operations menu.
        auto *gruppoGriglia = new QWidget;
        gruppoGriglia->setObjectName(QStringLiteral("dxLayoutControlSOGGETTIGroupGRID"));
        auto *lg = new QVBoxLayout(gruppoGriglia);
        lg->setContentsMargins(0, 0, 0, 0);
        lg->addWidget(griglia);
        f.elementi().dichiara(
            gruppoGriglia->objectName(), QStringLiteral("Elenco dei soggetti proprietari"), gruppoGriglia);
        corpo->addWidget(gruppoCon(f.elementi(), QStringLiteral("dxLayoutControlSOGGETTIGroupELENCO"),
            QStringLiteral("Elenco committenti e proprietari"), gruppoGriglia));
    }
    // The places are picked from the main window's municipalities.
    DataSource *comuni = f.dataSource(QStringLiteral("COMUNIFORLOOKUP"));
    const auto luogo = [comuni](const char *campo, const char *etichetta) {
        return E {QString::fromLatin1(campo), QString::fromUtf8(etichetta), T::Lookup, {}, 1, {}, comuni,
            QStringLiteral("COMUNE"), QStringLiteral("COMUNE")};
    };
    QList<E> anagrafica {{"COGNOME-RAGSOC", "Cognome / Ragione sociale:"}, {"NOME", "Nome:"},
        {"SESSO", "Sesso:", T::Elenco, {QStringLiteral("MASCHILE"), QStringLiteral("FEMMINILE")}},
        luogo("LDINAS", "Luogo di nascita:"), {"PDINAS", "Provincia:"}, {"DDINAS", "Data di nascita:", T::Data},
        {"CALCCODICE", "Calcola il codice fiscale", T::Spunta}, {"CODFIS", "Codice fiscale:"}, {"PIVA", "Partita IVA:"},
        {"IDIRES", "Indirizzo di residenza:"}, {"NCIVICODIRES", "Numero civico:"},
        luogo("LDIRES", "Comune di residenza:"), {"PDIRES", "Provincia:"}, {"CAPDIRES", "C.A.P.:"},
        {"TELEFONO", "Telefono:"}, {"EMAIL", "E-mail:"}};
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
    const bool soggetti = suffisso == QLatin1String("SOGGETTI");
    corpo->addWidget(c.gruppo(soggetti ? QStringLiteral("dxLayoutControlSOGGETTIGroupDETTAGLIO")
                                       : QStringLiteral("dxLayoutControlPROFESSIONISTIGroupDATI"),
        soggetti ? QStringLiteral("Dati anagrafici") : QStringLiteral("Dati consulente tecnico"), anagrafica));
    if (soggetti) {
        // The subject's documents: dropped, scanned or taken from the Documents folder.
        auto *elenco = new ElencoAllegati(f.documento());
        elenco->setObjectName(QStringLiteral("cxGridSOGALLEGATI"));
        elenco->setMaximumHeight(110);
        elenco->setSezione(f.dataSource(suffisso), CodiceAllegatiPagina(QStringLiteral("cxTabSheetSOGGETTI")));
        f.elementi().dichiara(elenco->objectName(), QString(), elenco);
        QGroupBox *gruppo = gruppoCon(
            f.elementi(), QStringLiteral("dxLayoutGroupFILE_SOGGETTI"), QStringLiteral("File allegati"), elenco);
        gruppo->layout()->addWidget(ControlliScansione(f, *elenco, f.elementi()));
        corpo->addWidget(gruppo);
    }
    // The exit commands of the shared field behaviours: the fiscal code, the provinces of the places and the
    // postal code when the province is left.
    const std::pair<const char *, const char *> comandi[]
        = {{"CODFIS", "CALCOLACF;COGNOME-RAGSOC;NOME;LDINAS;SESSO;DDINAS;CODFIS;CALCCODICE"},
            {"LDINAS", "TROVAPROVINCIA;LDINAS;PDINAS"}, {"LDIRES", "TROVAPROVINCIA;LDIRES;PDIRES"},
            {"PDIRES", "TROVACAP;LDIRES;CAPDIRES"}};
    for (const auto &[campo, comando] : comandi) {
        if (QWidget *e = pagina->findChild<QWidget *>(QStringLiteral("cxDB") + suffisso + QLatin1String(campo)))
            ImpostaHint(*e, QString::fromLatin1(comando), false);
    }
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

QWidget *paginaPerizia(TPraticaForm &f)
{
    RegistroElementi &el = f.elementi();
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Testo della relazione"), corpo);
    CostruttorePagina c(el, f.dataSource(QStringLiteral("PERIZIA")), QStringLiteral("PERIZIA"));
    QTableView *capitoli = c.griglia(QStringLiteral("cxDBTreeListDOCUMENTO"),
        {{"DESCRIZIONE", "Capitoli e paragrafi", 420}, {"DASTAMPARE", "Da stampare"}});
    capitoli->setMinimumHeight(220);
    corpo->addWidget(capitoli, 1);
    // The rich text of a paragraph is edited in the extended editor; here it is shown as plain text.
    auto *testo = new QPlainTextEdit;
    testo->setObjectName(QStringLiteral("cxDBRichEditTESTO"));
    testo->setReadOnly(true);
    testo->setPlaceholderText(QStringLiteral("Il testo del paragrafo si modifica con l'editor esteso."));
    el.dichiara(testo->objectName(), QString(), testo);
    corpo->addWidget(testo, 1);
    auto *pulsanti = new QHBoxLayout;
    // The paragraph's text is edited in the paragraph editor, on the report tree's current node.
    auto *esteso = new QPushButton(QStringLiteral("Visualizza editor esteso"));
    esteso->setObjectName(QStringLiteral("cxButtonEDITOR"));
    el.dichiara(esteso->objectName(), QString(), esteso);
    pulsanti->addWidget(esteso);
    // The placeholders are inserted from the paragraph editor's own menu.
    auto *variabili = new QPushButton(QStringLiteral("Variabili"));
    variabili->setObjectName(QStringLiteral("cxButtonVARIABILI"));
    variabili->setEnabled(false);
    el.dichiara(variabili->objectName(), QString(), variabili);
    pulsanti->addWidget(variabili);
    QObject::connect(esteso, &QPushButton::clicked, &f, [&f, testo] {
        runReporting([&] {
            DataSource *perizia = f.dataSource(QStringLiteral("PERIZIA"));
            if (!perizia || !perizia->dataSet() || !perizia->dataSet()->isActive() || perizia->dataSet()->isEmpty())
                return;
            MostraEditorEsteso(perizia, f.principale().configurazione().cSystemPath, &f);
            testo->setPlainText(TestoDaRTF(perizia->dataSet()->fieldByName(QStringLiteral("TESTO")).asString()));
        });
    });
    pulsanti->addStretch();
    corpo->addLayout(pulsanti);
    return pagina;
}

QWidget *paginaRegistro(TPraticaForm &f)
{
    RegistroElementi &el = f.elementi();
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Registro documenti"), corpo);
    auto *pila = new QStackedWidget;
    auto *elenco = new RegistroDocumenti(f);
    elenco->setObjectName(QStringLiteral("cxShellListViewALLEGATI"));
    el.dichiara(elenco->objectName(), QString(), elenco);
    pila->addWidget(elenco);
    auto *copertura = new QGroupBox;
    copertura->setObjectName(QStringLiteral("cxGroupBoxNASCONDIALLEGATI"));
    el.dichiara(copertura->objectName(), QString()).collegaRiferimento(copertura);
    pila->addWidget(copertura);
    corpo->addWidget(pila, 1);
    f.setRegistroDocumenti(elenco, copertura);
    return pagina;
}

QWidget *paginaRiepilogo(TPraticaForm &f)
{
    RegistroElementi &el = f.elementi();
    QVBoxLayout *corpo = nullptr;
    QWidget *pagina = nuovaPagina(QStringLiteral("Riepilogo valori"), corpo);
    corpo->addWidget(gruppoCon(el, QStringLiteral("dxLayoutControlRIEPILOGOGroup"), QStringLiteral("Riepilogo totali"),
                         alberoRiepilogo(el, QStringLiteral("cxTreeListRIEPILOGO"))),
        1);
    return pagina;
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

} // namespace

QString PaginaDelNodo(int nTipoNodo)
{
    return paginePerNodo().value(nTipoNodo);
}

void AggiornaAvvisoEtaMancante(TPraticaForm &finestra)
{
    auto *avviso = finestra.findChild<QLabel *>(QStringLiteral("dxLayoutLabelETAMANCANTE"));
    if (!avviso)
        return;
    ClientDataSet &catasto = finestra.documento().ClientDataSetDATICATASTALI;
    const Field *diritto = catasto.findField(QStringLiteral("DIRITTO"));
    const Field *eta = catasto.findField(QStringLiteral("ETA"));
    avviso->setVisible(diritto && eta && catasto.isActive() && !catasto.isEmpty()
        && EtaUsufruttoMancante(
            finestra.principale().configurazione().cSystemPath, diritto->asString(), int(eta->asInteger())));
}

QList<PaginaPratica> CreaPaginePratica(TPraticaForm &f)
{
    QList<PaginaPratica> pagine {
        {QStringLiteral("cxTabSheetDATI"), paginaDati(f)},
        {QStringLiteral("cxTabSheetSOGGETTI"),
            paginaPersona(f, QStringLiteral("SOGGETTI"), QStringLiteral("Committenti e proprietari"))},
        {QStringLiteral("cxTabSheetPROFESSIONISTA"),
            paginaPersona(f, QStringLiteral("PROFESSIONISTA"), QStringLiteral("Consulente tecnico"))},
        {QStringLiteral("cxTabSheetPERIZIA"), paginaPerizia(f)},
        {QStringLiteral("cxTabSheetIMPOSTAZIONISTAMPA"), paginaImpostazioniStampa(f)},
        {QStringLiteral("cxTabSheetALLEGATI"), paginaRegistro(f)},
        {QStringLiteral("cxTabSheetRIEPILOGO"), paginaRiepilogo(f)},
        {QStringLiteral("cxTabSheetLOTTO"), paginaLotto(f)},
        {QStringLiteral("cxTabSheetIMMOBILI"), paginaImmobile(f)},
        {QStringLiteral("cxTabSheetSUPERFICI"), paginaSuperfici(f)},
        {QStringLiteral("cxTabSheetVALORIESTIME"), paginaValori(f)},
    };
    for (const Sezione &s : sezioni())
        pagine.append({s.pagina, paginaSezione(f, s)});
    return pagine;
}
