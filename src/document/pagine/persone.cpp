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

void AccettaTrascinamentoCompagno(TPraticaForm &f, QWidget &)
{
    auto *griglia = qobject_cast<QTableView *>(f.elementi()[grigliaSoggetti].widget());
    griglia->viewport()->setAcceptDrops(true);
    griglia->viewport()->installEventFilter(new TrascinamentoCompagno(f, griglia));
}

// A place picked from the main window's municipalities.
E luogo(const char *campo, const char *etichetta, const char *comando)
{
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

DefinizionePagina soggetti()
{
    QList<E> editori = anagrafica();
    editori.prepend({.campo = "NATURA",
        .etichetta = "Natura:",
        .tipo = T::Elenco,
        .voci = {"PERSONA FISICA", "PERSONA GIURIDICA"}});
    editori << E {.campo = "COMMITTENTE", .etichetta = "Committente", .tipo = T::Spunta}
            << E {.campo = "TIPOSOGGETTOESECUZIONE",
                   .etichetta = "Tipo soggetto:",
                   .tipo = T::Numero,
                   .voce = "TIPOSOGGETTO"};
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
            // The subject's documents: dropped, scanned or taken from the Documents folder.
            {.nome = "dxLayoutGroupFILE_SOGGETTI", .titolo = "File allegati", .allegati = Elementi::cxGridSOGALLEGATI}},
        .collega = AccettaTrascinamentoCompagno};
}

DefinizionePagina professionista()
{
    QList<E> editori = anagrafica();
    editori << E {.campo = "TITOLOPROFESSIONALE", .etichetta = "Titolo professionale:"}
            << E {.campo = "ALBO", .etichetta = "Iscritto all'albo:"}
            << E {.campo = "NUMEROALBO", .etichetta = "Numero iscrizione:"} << E {.campo = "PEC", .etichetta = "PEC:"};
    return {.nome = Elementi::cxTabSheetPROFESSIONISTA,
        .titolo = "Consulente tecnico",
        .tabella = DocTable::PROFESSIONISTA,
        .elementoTitolo = Elementi::dxLayoutControlPROFESSIONISTATitolo,
        .gruppi = {{.nome = "dxLayoutControlPROFESSIONISTIGroupDATI",
            .titolo = "Dati consulente tecnico",
            .editori = editori}}};
}

} // namespace

QList<DefinizionePagina> PaginePersone()
{
    return {soggetti(), professionista()};
}
