#include "document/comandistampa.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/letturecampi.h"
#include "composition/indiceallegati.h"
#include "composition/stampaperizia.h"
#include "composition/testibase.h"
#include "document/finestraprincipale.h"
#include "document/formarchivi.h"
#include "document/parentesistampa.h"
#include "document/servizivalutazionefinestra.h"
#include "document/tpraticaform.h"
#include "document/tselezioneperiziaform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/spreadsheet/workbook.h"
#include "platform/ui/scopeguard.h"
#include "sheets/stampaallegati.h"
#include "sheets/stampabrogliaccio.h"
#include "sheets/stampacalcolomca.h"
#include "sheets/stampafascicolomca.h"
#include "sheets/stampaschedaimmobile.h"
#include "sheets/stampaschedasopralluogo.h"
#include "sheets/stampaschedavalutazione.h"
#include "store/documentopratica.h"
#include "store/elementipratica.h"
#include "store/metodologia.h"
#include "store/operazionipratica.h"

#include <QAbstractItemView>
#include <QDir>
#include <QTableView>
#include <QTreeView>

namespace {

// The properties in the order of the window's property table.
QList<int> ImmobiliInOrdine(DocumentoPratica &documento)
{
    ClientDataSet immobili;
    immobili.cloneCursor(documento.ClientDataSetIMMOBILI);
    QList<int> ids;
    const Field &id = immobili.fieldByName(QStringLiteral("IDUNICO"));
    for (immobili.first(); !immobili.eof(); immobili.next())
        ids << int(id.asInteger());
    return ids;
}

// The market comparison of every property (or of the one given) recomputed on its current surfaces and
// comparables, so that the sheets and the dossier, which read the saved tables, print what the grid shows.
// The window's restrictions follow the focused node again afterwards.
void RicalcolaConfrontiMCA(TPraticaForm &f, int nIdImmobile)
{
    DocumentoPratica &d = f.documento();
    if (!UsaMetodo(InteroOZero(d.ClientDataSetDATI, "METODOLOGIA"), MetodoMCA) || !d.ClientDataSetMCA.isActive())
        return;
    ClientDataSet &immobili = d.ClientDataSetIMMOBILI;
    for (int nId : ImmobiliInOrdine(d)) {
        if (nIdImmobile > 0 && nId != nIdImmobile)
            continue;
        if (!immobili.locate(QStringLiteral("IDUNICO"), {nId}))
            continue;
        for (ClientDataSet *t : {&d.ClientDataSetSUPERFICI, &d.ClientDataSetMCA})
            if (t->isActive())
                t->setRange({nId}, {nId});
        if (!d.ClientDataSetMCA.isEmpty())
            f.serviziValutazione().ClientDataSetMCAOnChange(nullptr);
    }
    f.RiattivaNodoFocalizzato();
}

} // namespace

namespace {

// The rows of a view, a tree's children under their parent, as the user sees them: the shown columns and texts.
void righeVista(
    const QAbstractItemView &vista, const QModelIndex &padre, Workbook &foglio, int &nRiga, const QList<int> &colonne)
{
    const QAbstractItemModel *m = vista.model();
    for (int r = 0; r < m->rowCount(padre); ++r) {
        for (int c = 0; c < colonne.size(); ++c)
            foglio.cell(0, nRiga, c).value = m->index(r, colonne.at(c), padre).data(Qt::DisplayRole).toString();
        ++nRiga;
        const QModelIndex figlio = m->index(r, 0, padre);
        if (m->hasChildren(figlio))
            righeVista(vista, figlio, foglio, nRiga, colonne);
    }
}

} // namespace

QString EsportaVistaInFoglio(const QAbstractItemView &vista, const QString &cFile)
{
    const QAbstractItemModel *m = vista.model();
    if (!m)
        return QString();
    QList<int> colonne;
    const auto *albero = qobject_cast<const QTreeView *>(&vista);
    const auto *tabella = qobject_cast<const QTableView *>(&vista);
    for (int c = 0; c < m->columnCount(); ++c) {
        if ((albero && albero->isColumnHidden(c)) || (tabella && tabella->isColumnHidden(c)))
            continue;
        colonne << c;
    }
    Workbook foglio;
    foglio.addSheet(QStringLiteral("Foglio1"));
    for (int c = 0; c < colonne.size(); ++c) {
        SpreadsheetCell &cella = foglio.cell(0, 0, c);
        cella.value = m->headerData(colonne.at(c), Qt::Horizontal, Qt::DisplayRole).toString();
        cella.format.bold = true;
        const int nLarghezza = albero ? albero->columnWidth(colonne.at(c))
            : tabella                 ? tabella->columnWidth(colonne.at(c))
                                      : 100;
        foglio.setColumnWidth(0, c, std::max(nLarghezza, 60));
    }
    int nRiga = 1;
    righeVista(vista, QModelIndex(), foglio, nRiga, colonne);
    foglio.saveXlsx(cFile);
    return cFile;
}

void EsportaPaginaInFoglio(TPraticaForm &f)
{
    const QString cPagina = f.paginaAttiva();
    const QString cVista = cPagina == Elementi::cxTabSheetRIEPILOGO ? Elementi::cxTreeListRIEPILOGO
        : cPagina == Elementi::cxTabSheetSUPERFICI                  ? Elementi::cxGridSUPERFICI
                                                                    : QString();
    if (cVista.isEmpty())
        return;
    auto *vista = f.findChild<QAbstractItemView *>(cVista);
    if (!vista)
        return;
    const QString cBase = QDir(f.principale().configurazione().cTempPath)
                              .filePath(cPagina == Elementi::cxTabSheetRIEPILOGO ? QStringLiteral("RIEPILOGO VALORI")
                                                                                 : QStringLiteral("CALCOLO SUPERFICI"));
    const QString cFile = NomeFileUscita(cBase, QStringLiteral("xlsx"), true, false);
    if (cFile.isEmpty() || cFile == cOperazioneAnnullata)
        return;
    EsportaVistaInFoglio(*vista, cFile);
    ApriFileAssociato(cFile, ProvenienzaFile::Programma);
}

void RegistraComandiStampa(TPraticaForm &f)
{
    // The studio companion asked for the owners (15) or the consultant (20), on their page.
    for (const auto &[nAzione, lSingolo] : {std::pair {15, false}, std::pair {20, true}}) {
        f.ImpostaGestore(nAzione, [&f, lSingolo](AzionePratica &) {
            f.dxNavBar1LinkClick(lSingolo ? Elementi::dxNavBarItemCONSULENTE : Elementi::dxNavBarItemSOGGETTI);
            f.principale().RichiediCompagno(lSingolo);
        });
    }
    // A base text composed (an RTF letter or the PDF model) from the file the command carries; the tables are
    // not saved first.
    f.ImpostaGestore(27, [&f](AzionePratica &azione) {
        f.CongelaTutto(false);
        const ScopeGuard scongela([&f] { f.ScongelaTutto(false); });
        ComponiTestoBase(f.documento(), f.principale().configurazione(), azione.Hint);
        f.AggiornaRegistroDocumenti();
    });
    // The report as PDF (18) or as a word-processor document (28): the attachments index and the mirrored rows
    // brought up to date, the properties recomputed, the tables saved, the privacy flag of the print settings.
    // The report with the attachments book (29) takes the book built without opening it.
    for (const auto &[nAzione, nFormato] : {std::pair {18, 1}, std::pair {28, 2}, std::pair {29, 1}}) {
        f.ImpostaGestore(nAzione, [&f, nAzione, nFormato](AzionePratica &azione) {
            f.EseguiInParentesiStampa(azione, [&f, nAzione, nFormato](ParentesiStampa &parentesi) {
                DocumentoPratica &documento = f.documento();
                const QList<int> ids = ImmobiliInOrdine(documento);
                CreaIndiceAllegati(documento, ids);
                AggiornaVociRiferite(documento, true);
                f.SalvaTutto();
                f.serviziValutazione().RicalcolaImmobili(0, false);
                RicalcolaConfrontiMCA(f, 0);
                f.SalvaTutto();
                parentesi.AttivaPrivacy(FlagOFalso(documento.ClientDataSetIMPOSTAZIONISTAMPA, "STAMPADATICONPRIVACY"));
                QStringList ordinati;
                for (int id : ids)
                    ordinati << QString::number(id);
                const Configurazione &configurazione = f.principale().configurazione();
                ServiziCorpo servizi;
                servizi.stampaSchedeImmobili = [&](Report &report, const QString &cTitolo, bool lShadeCapitoli) {
                    EseguiStampaSchedaImmobile(
                        documento, configurazione, 0, &report, cTitolo, lShadeCapitoli, false, false, 0);
                };
                servizi.componiSchedeImmobili = [&](const QString &cTitolo) {
                    return EseguiStampaSchedaImmobile(
                        documento, configurazione, 0, nullptr, cTitolo, false, true, true, 0);
                };
                servizi.stampaSchedeValutazione = [&](Report &report, const QString &cTitolo, bool lShadeCapitoli) {
                    EseguiStampaSchedaValutazione(
                        documento, configurazione, 1, 0, &report, cTitolo, lShadeCapitoli, false, 0, false);
                };
                servizi.stampaSchedeValutazioneLotto = [&](Report &report, const QString &cTitolo, qint64 nIdLotto) {
                    EseguiStampaSchedaValutazione(
                        documento, configurazione, 1, 0, &report, cTitolo, false, false, int(nIdLotto), true);
                };
                servizi.componiSchedeValutazione = [&](const QString &cTitolo) {
                    return EseguiStampaSchedaValutazione(
                        documento, configurazione, 3, 0, nullptr, cTitolo, false, true, 0, false);
                };
                servizi.componiSchedeValutazioneLotto = [&](const QString &cTitolo, qint64 nIdLotto) {
                    return EseguiStampaSchedaValutazione(
                        documento, configurazione, 3, 0, nullptr, cTitolo, false, true, int(nIdLotto), true);
                };
                QString cNomeFileAllegati;
                QString cCapitoliAllegati;
                if (nAzione == 29) {
                    const QString cLibro = EseguiStampaAllegati(documento, configurazione, false);
                    cNomeFileAllegati = cLibro.section(u'\t', 0, 0);
                    cCapitoliAllegati = cLibro.section(u'\t', 1);
                }
                EseguiStampaPerizia(
                    documento, configurazione, nFormato, ordinati, servizi, cNomeFileAllegati, cCapitoliAllegati);
            });
        });
    }

    // The valuation sheets printed (12, 31), exported (19, 33) and composed (26, 34), the second of each pair
    // with the summary of totals: the properties recomputed and the tables written again before the sheets read
    // them.
    for (const auto &[nAzione, nTipo] : {std::pair {12, 1}, std::pair {31, 1}, std::pair {19, 2}, std::pair {33, 2},
             std::pair {26, 3}, std::pair {34, 3}}) {
        f.ImpostaGestore(nAzione, [&f, nTipo](AzionePratica &azione) {
            f.EseguiInParentesiStampa(azione, [&f, &azione, nTipo](ParentesiStampa &) {
                f.serviziValutazione().RicalcolaImmobili(std::max(azione.Tag, 0), false);
                RicalcolaConfrontiMCA(f, std::max(azione.Tag, 0));
                f.SalvaTutto();
                EseguiStampaSchedaValutazione(f.documento(), f.principale().configurazione(), nTipo, azione.Tag,
                    nullptr, QString(), false, false, azione.GroupIndex, false);
            });
        });
    }

    // The attachments book built and opened.
    f.ImpostaGestore(10, [&f](AzionePratica &azione) {
        f.EseguiInParentesiStampa(azione, [&f](ParentesiStampa &) {
            DocumentoPratica &documento = f.documento();
            CreaIndiceAllegati(documento, ImmobiliInOrdine(documento));
            AggiornaVociRiferite(documento, true);
            f.SalvaTutto();
            EseguiStampaAllegati(documento, f.principale().configurazione(), true);
        });
    });

    // The property sheets printed (14) or composed (25): the attachments index and the mirrored rows brought up
    // to date and the tables saved; both mask personal data when the print settings say so.
    for (const auto &[nAzione, lComponi] : {std::pair {14, false}, std::pair {25, true}}) {
        f.ImpostaGestore(nAzione, [&f, lComponi](AzionePratica &azione) {
            f.EseguiInParentesiStampa(azione, [&f, &azione, lComponi](ParentesiStampa &parentesi) {
                DocumentoPratica &documento = f.documento();
                CreaIndiceAllegati(documento, ImmobiliInOrdine(documento));
                AggiornaVociRiferite(documento, true);
                f.SalvaTutto();
                parentesi.AttivaPrivacy(FlagOFalso(documento.ClientDataSetIMPOSTAZIONISTAMPA, "STAMPADATICONPRIVACY"));
                EseguiStampaSchedaImmobile(documento, f.principale().configurazione(), std::max(azione.Tag, 0), nullptr,
                    QString(), false, lComponi, false, azione.GroupIndex);
            });
        });
    }

    // The property register printed (11) or exported with every property recomputed first (35).
    for (const auto &[nAzione, nFormato] : {std::pair {11, 1}, std::pair {35, 2}}) {
        f.ImpostaGestore(nAzione, [&f, nFormato](AzionePratica &azione) {
            f.EseguiInParentesiStampa(azione, [&f, nFormato](ParentesiStampa &) {
                f.SalvaTutto();
                if (nFormato != 1) {
                    f.serviziValutazione().RicalcolaImmobili(0, false);
                    f.SalvaTutto();
                }
                QStringList lista;
                ElencoImmobiliOrdinati(f.documento().cArchivioPath, lista);
                EseguiStampaBrogliaccio(f.documento(), f.principale().configurazione(), lista, nFormato);
            });
        });
    }

    // The detail of the market comparison of the command's property and lot, every property recomputed.
    f.ImpostaGestore(39, [&f](AzionePratica &azione) {
        f.SalvaTutto();
        f.EseguiInParentesiStampa(azione, [&f, &azione](ParentesiStampa &) {
            f.serviziValutazione().RicalcolaImmobili(0, false);
            f.SalvaTutto();
            EseguiStampaCalcoloMCA(
                f.documento(), f.principale().configurazione(), azione.Tag, nullptr, azione.GroupIndex);
        });
    });

    // The comparables dossier of the command's property and lot, every property recomputed.
    f.ImpostaGestore(43, [&f](AzionePratica &azione) {
        f.EseguiInParentesiStampa(azione, [&f, &azione](ParentesiStampa &) {
            f.SalvaTutto();
            f.serviziValutazione().RicalcolaImmobili(0, false);
            RicalcolaConfrontiMCA(f, std::max(azione.Tag, 0));
            f.SalvaTutto();
            EseguiStampaFascicoloComparabiliMCA(
                f.documento(), f.principale().configurazione(), azione.Tag, azione.GroupIndex);
        });
    });

    // Another report template in place of the document's report tree.
    f.ImpostaGestore(17, [&f](AzionePratica &) {
        if (!SelezioneModelloPerizia(f.principale().configurazione(), &f.documento(), false).isEmpty())
            f.documento().lPraticaModificata = true;
    });

    // The questionnaire reads the print settings from the files: the window's tables are saved first.
    // 24: the required-documents archive with its print.
    f.ImpostaGestore(24, [&f](AzionePratica &) { ApriTabellaDocumentazioneOccorrente(AmbienteArchiviPratica(f), &f); });
    // 30: the summary tree or the surfaces grid of the page as a workbook, opened.
    f.ImpostaGestore(30, [&f](AzionePratica &) { EsportaPaginaInFoglio(f); });
    f.ImpostaGestore(21, [&f](AzionePratica &) {
        f.SalvaTutto();
        EseguiStampaSchedaSopralluogo(f.principale().configurazione(), f.documento().cArchivioPath, 1);
    });
}
