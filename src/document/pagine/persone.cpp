/*
 * Describes the pages of the subjects and of the consultant, and lets subjects be dropped onto the
 * grid. Both pages start from the same building blocks: anagrafica(), sede() and documento()
 * return fresh lists of editors, so the two tables share those field names. The subjects' page
 * also passes a hook in collega, which finds the grid in the element registry and puts an event
 * filter on its viewport. The filter turns a drop from the studio companion into an import into
 * the SOGGETTI data set.
 */
#include "common/tdettagliodocform.h"
#include "document/editoripagine.h"
#include "document/menupagine.h"
#include "document/pagine/pagine.h"
#include "document/registroelementi.h"
#include "document/tpraticaform.h"
#include "imports/compagnostudio.h"
#include "platform/ui/valtorapplication.h"
#include "store/elementipratica.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTableView>

namespace {

using T = TipoEditore;
using E = DefinizioneEditore;

// Names the grid in soggetti() and finds it again in AccettaTrascinamentoCompagno, so the two
// cannot drift apart.
const QString grigliaSoggetti = Elementi::cxGridSOGGETTI;

// Subjects dragged from the studio companion onto the grid: only its own format, copied, never moved.
class TrascinamentoCompagno : public QObject {
public:
    explicit TrascinamentoCompagno(TPraticaForm &f, QObject *parent)
        : QObject(parent)
        , m_f(f)
    {
    }

protected:
    // Returning true ends the event here; other formats go to the base class, which returns false
    // and leaves them to the grid.
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        const QString formato = QString::fromLatin1(FormatoTrascinamentoCompagno);
        if (evento->type() == QEvent::DragEnter || evento->type() == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. The drag has
            // to be accepted here, or Qt delivers no drop.
            auto *e = static_cast<QDragMoveEvent *>(evento);
            if (!e->mimeData()->hasFormat(formato))
                return QObject::eventFilter(oggetto, evento);
            // Sets a copy whatever the source proposes; acceptProposedAction() would put the
            // proposed action back, hence the plain accept().
            e->setDropAction(Qt::CopyAction);
            e->accept();
            return true;
        }
        if (evento->type() == QEvent::Drop) {
            auto *e = static_cast<QDropEvent *>(evento);
            if (!e->mimeData()->hasFormat(formato))
                return QObject::eventFilter(oggetto, evento);
            const QString testo = QString::fromUtf8(e->mimeData()->data(formato));
            // Accepted before the import starts, so the answer to the source does not depend on
            // the import's result.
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
    // Held by reference: the form has to outlive the grid, which owns the filter as its parent.
    TPraticaForm &m_f;
};

void AccettaTrascinamentoCompagno(TPraticaForm &f, QWidget &)
{
    // Needs the page to be built already, with a QTableView registered under this name.
    auto *griglia = qobject_cast<QTableView *>(f.elementi()[grigliaSoggetti].widget());
    // An item view receives drag events on its viewport, so both the permission and the filter go
    // there; a filter on the table itself would miss them.
    griglia->viewport()->setAcceptDrops(true);
    griglia->viewport()->installEventFilter(new TrascinamentoCompagno(f, griglia));
}

// A place picked from the main window's municipalities.
E luogo(const char *campo, const char *etichetta, const char *comando)
{
    // The same column serves as key and as list text, so the field gets the municipality's name
    // and not a code. Labels are read as UTF-8 and may hold accents; field names and commands are
    // plain ASCII.
    return {.campo = QString::fromLatin1(campo),
        .etichetta = QString::fromUtf8(etichetta),
        .tipo = T::Lookup,
        .campoChiave = QStringLiteral("COMUNE"),
        .campoElenco = QStringLiteral("COMUNE"),
        .elencoDa = QStringLiteral("COMUNIFORLOOKUP"),
        .comando = QString::fromLatin1(comando)};
}

// The identity of a subject or of the consultant; the exit commands fill the fiscal code, the provinces of the
// places and the postal code when the province is left.
QList<E> anagrafica()
{
    // A command is its name followed by field names, separated by semicolons. The commands form a
    // chain: leaving LDIRES fills PDIRES, and leaving PDIRES fills CAPDIRES. A field renamed here
    // has to be renamed in the commands too; COGNOME-RAGSOC also appears in CALCOLACF and in the
    // subjects' grid. CALCOLACF receives the CALCCODICE tick as its last field, next to the
    // personal data.
    return {{.campo = "COGNOME-RAGSOC", .etichetta = "Cognome / Ragione sociale:"},
        {.campo = "NOME", .etichetta = "Nome:"},
        {.campo = "SESSO", .etichetta = "Sesso:", .tipo = T::Elenco, .voci = {"MASCHILE", "FEMMINILE"}},
        luogo("LDINAS", "Luogo di nascita:", "TROVAPROVINCIA;LDINAS;PDINAS"),
        {.campo = "PDINAS", .etichetta = "Provincia:"},
        {.campo = "DDINAS", .etichetta = "Data di nascita:", .tipo = T::Data},
        {.campo = "CALCCODICE", .etichetta = "Calcola il codice fiscale", .tipo = T::Spunta},
        {.campo = "CODFIS",
            .etichetta = "Codice fiscale:",
            .comando = "CALCOLACF;COGNOME-RAGSOC;NOME;LDINAS;SESSO;DDINAS;CODFIS;CALCCODICE"},
        {.campo = "PIVA", .etichetta = "Partita IVA:"}, {.campo = "IDIRES", .etichetta = "Indirizzo di residenza:"},
        {.campo = "NCIVICODIRES", .etichetta = "Numero civico:"},
        luogo("LDIRES", "Comune di residenza:", "TROVAPROVINCIA;LDIRES;PDIRES"),
        {.campo = "PDIRES", .etichetta = "Provincia:", .comando = "TROVACAP;LDIRES;CAPDIRES"},
        {.campo = "CAPDIRES", .etichetta = "C.A.P.:"}, {.campo = "TELEFONO", .etichetta = "Telefono:"},
        {.campo = "EMAIL", .etichetta = "E-mail:"}};
}

// The identity document of the current subject or consultant, in its dialog.
void DocumentoSoggetto(TPraticaForm &f)
{
    // The handler receives just the form, so the table is fixed here and each page passes its own
    // handler to documento().
    ApriDettaglioDoc(f.documento().ClientDataSetSOGGETTI);
}

void DocumentoProfessionista(TPraticaForm &f)
{
    ApriDettaglioDoc(f.documento().ClientDataSetPROFESSIONISTA);
}

// The kind of the identity document, whose button opens the document's details.
QList<E> documento(const char *cEditore, GestorePagina apri)
{
    // Both tables have a TIPODOC, so each page passes a different editor name along with its
    // handler.
    return {{.campo = "TIPODOC",
                .etichetta = "Documento:",
                .nomeEditore = QString::fromLatin1(cEditore),
                .pulsanti = {{.suggerimento = "Estremi documento identificativo", .esegui = apri}}},
        {.campo = "NUMDOC", .etichetta = "Numero:"}, {.campo = "AUTDOC", .etichetta = "Rilasciato da:"},
        {.campo = "DATADOC", .etichetta = "Data rilascio:", .tipo = T::Data}};
}

// An office address: the municipality picked from the main window's, its province and postal code filled.
QList<E> sede(const char *etichettaComune)
{
    // The same chain as for the residence: LSEDELEG fills PSEDELEG, and leaving that fills
    // CAPSEDELEG. The caller chooses only the label, since the fields are named alike in both
    // tables.
    return {luogo("LSEDELEG", etichettaComune, "TROVAPROVINCIA;LSEDELEG;PSEDELEG"),
        {.campo = "PSEDELEG", .etichetta = "Provincia:", .comando = "TROVACAP;LSEDELEG;CAPSEDELEG"},
        {.campo = "CAPSEDELEG", .etichetta = "C.A.P.:"}, {.campo = "ISEDELEG", .etichetta = "Indirizzo:"},
        {.campo = "NCIVICOSEDELEG", .etichetta = "Numero civico:"}};
}

DefinizionePagina soggetti()
{
    QList<E> editori = anagrafica();
    // Goes before the 16 shared fields; with the five appended next the group has 22. The list is
    // this page's own, so the consultant's page does not get them.
    editori.prepend({.campo = "NATURA",
        .etichetta = "Natura:",
        .tipo = T::Elenco,
        .voci = {"PERSONA FISICA", "PERSONA GIURIDICA"}});
    // In TIPOSOGGETTOESECUZIONE the four named kinds take positions 1 to 4, so a new one belongs
    // at the end. LEGALI has to repeat its own table and field in testoLungo.
    editori << E {.campo = "SCIVILE", .etichetta = "Stato civile:"}
            << E {.campo = "NAZIONEDIRES", .etichetta = "Nazione di residenza:"}
            << E {.campo = "COMMITTENTE", .etichetta = "Committente", .tipo = T::Spunta}
            << E {.campo = "TIPOSOGGETTOESECUZIONE",
                   .etichetta = "Tipo soggetto:",
                   .tipo = T::Indice,
                   .voci = {"", "Giudice", "Creditore procedente", "Esecutato", "Custode"},
                   .voce = "TIPOSOGGETTO"}
            << E {.campo = "LEGALI",
                   .etichetta = "Legali rappresentanti:",
                   .tipo = T::Memo,
                   .colonne = 2,
                   .nomeEditore = "cxDBMemoLEGALI",
                   .testoLungo = NomeTestoLungo(DocTable::SOGGETTI, "LEGALI")};
    // Five address fields from sede() and the six company fields below make eleven.
    QList<E> societa = sede("Sede legale:");
    societa << E {.campo = "NAZIONESEDELEG", .etichetta = "Nazione:"}
            << E {.campo = "TRIBUNALE", .etichetta = "Tribunale di iscrizione:"}
            << E {.campo = "REGIMP", .etichetta = "Registro imprese n.:"}
            << E {.campo = "REA", .etichetta = "R.E.A. n.:"}
            << E {.campo = "CAPSOC", .etichetta = "Capitale sociale:", .tipo = T::Numero}
            << E {.campo = "CAPSOCINTVERS", .etichetta = "Capitale interamente versato", .tipo = T::Spunta};
    // The first four grid columns ask for 220 + 140 + 150 + 80 = 590 of width; NATURA gives none
    // and keeps the default. The hook in collega relies on the grid declared here, so the two have
    // to be kept or removed together.
    return {.nome = Elementi::cxTabSheetSOGGETTI,
        .titolo = "Committenti e proprietari",
        .tabella = DocTable::SOGGETTI,
        .elementoTitolo = Elementi::dxLayoutControlSOGGETTITitolo,
        .gruppi
        = {{.nome = Elementi::dxLayoutControlSOGGETTIGroupELENCO,
               .titolo = "Elenco committenti e proprietari",
               // The grid's own group, whose button opens the operations menu.
               .gruppi = {{.nome = "dxLayoutControlSOGGETTIGroupGRID",
                   .titolo = "Elenco dei soggetti proprietari",
                   .griglia = grigliaSoggetti,
                   .colonneGriglia = {{"COGNOME-RAGSOC", "Cognome / Ragione sociale", 220}, {"NOME", "Nome", 140},
                       {"CODFIS", "Codice fiscale", 150}, {"COMMITTENTE", "Committente", 80}, {"NATURA", "Natura"}},
                   .altezzaGriglia = 140,
                   .riquadro = false}}},
            {.nome = Elementi::dxLayoutControlSOGGETTIGroupDETTAGLIO, .titolo = "Dati anagrafici", .editori = editori},
            {.nome = "dxLayoutControlSOGGETTIGroupSEDE", .titolo = "Sede e dati societari", .editori = societa},
            {.nome = "dxLayoutControlSOGGETTIGroupDOCUMENTO",
                .titolo = "Documento identificativo",
                .editori = documento("cxDBButtonEditSOGGETTITIPODOC", DocumentoSoggetto)},
            // The subject's documents: dropped, scanned or taken from the Documents folder.
            {.nome = "dxLayoutGroupFILE_SOGGETTI", .titolo = "File allegati", .allegati = Elementi::cxGridSOGALLEGATI}},
        .collega = AccettaTrascinamentoCompagno};
}

// The signature picture, loaded and deleted from its menu or with the window's commands.
QWidget *FirmaConsulente(TPraticaForm &f, CostruttorePagina &c)
{
    return ImmagineDellaPagina(
        f, c, DocTable::PROFESSIONISTA, QStringLiteral("FIRMA"), QStringLiteral("cxDBImageFIRMA"));
}

DefinizionePagina professionista()
{
    QList<E> editori = anagrafica();
    // Seven professional fields after the 16 shared ones, 23 in all; NATURA and the other
    // additions of soggetti() are not among them.
    editori << E {.campo = "TITOLOPROFESSIONALE", .etichetta = "Titolo professionale:"}
            << E {.campo = "ALBO", .etichetta = "Iscritto all'albo:"}
            << E {.campo = "NUMEROALBO", .etichetta = "Numero iscrizione:"}
            << E {.campo = "DATAALBO", .etichetta = "Data iscrizione:", .tipo = T::Data}
            << E {.campo = "FAX", .etichetta = "Fax:"} << E {.campo = "PEC", .etichetta = "PEC:"}
            << E {.campo = "SITOWEB", .etichetta = "Sito WEB:"};
    // The group names are spelled PROFESSIONISTI, the page's constants PROFESSIONISTA. Elements
    // are looked up by name, so a lookup has to use the exact spelling.
    return {.nome = Elementi::cxTabSheetPROFESSIONISTA,
        .titolo = "Consulente tecnico",
        .tabella = DocTable::PROFESSIONISTA,
        .elementoTitolo = Elementi::dxLayoutControlPROFESSIONISTATitolo,
        .gruppi = {{.nome = "dxLayoutControlPROFESSIONISTIGroupDATI",
                       .titolo = "Dati consulente tecnico",
                       .editori = editori,
                       .pulsanti = {{.nome = "dxLayoutControlPROFESSIONISTIGroupDATIButton0",
                           .testo = "Archivio",
                           .suggerimento = "Archivio dei professionisti",
                           .menu = MenuOperazioniPulsante}}},
            {.nome = "dxLayoutControlPROFESSIONISTIGroupSEDE",
                .titolo = "Sede dello studio",
                .editori = sede("Sede studio in:")},
            {.nome = "dxLayoutControlPROFESSIONISTIGroupASSICURAZIONE",
                .titolo = "Assicurazione professionale",
                .editori = {{.campo = "ASSICURAZIONEPRESSO", .etichetta = "Compagnia:"},
                    {.campo = "ASSICURAZIONENUMERO", .etichetta = "Numero polizza:"},
                    {.campo = "ASSICURAZIONEMASSIMALE", .etichetta = "Massimale:", .tipo = T::Numero},
                    {.campo = "ASSICURAZIONEDATA", .etichetta = "Data polizza:", .tipo = T::Data}}},
            {.nome = "dxLayoutControlPROFESSIONISTIGroupDOCUMENTO",
                .titolo = "Documento identificativo",
                .editori = documento("cxDBButtonEditTIPODOC", DocumentoProfessionista)},
            {.nome = "dxLayoutControlPROFESSIONISTIGroupFIRMA", .titolo = "Firma", .fabbrica = FirmaConsulente}}};
}

} // namespace

QList<DefinizionePagina> PaginePersone()
{
    // PagineDocumento reads the subjects at 0 and the consultant at 1 and places them right after
    // the general data, so this order decides their tabs.
    return {soggetti(), professionista()};
}
