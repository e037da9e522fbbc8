/*
 * Works out which items of the operations menu are shown, with which captions and check marks,
 * each time the menu opens. ContestoMenuFinestra reads the window (active page, focused grid, tree
 * node, current row) into a plain context, and StatoMenuOperazioni turns that context into the
 * item list without touching the window, so the rules can be run on a context built by hand. The
 * widget the menu was opened on is held in one file-wide pointer, set and restored by
 * MenuRichiestoDa, which must be alive while the context is read.
 */
#include "document/menuoperazioni.h"

#include "document/comandirighe.h"
#include "document/modelloalbero.h"
#include "document/tpraticaform.h"
#include "store/documentopratica.h"
#include "store/elementipratica.h"
#include "store/metodologia.h"
#include "store/tablelayout.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QSet>

namespace {

// The captions hold accented letters, as in "Modalità" and "formalità", so the literals are
// decoded as UTF-8.
QString t(const char *testo)
{
    return QString::fromUtf8(testo);
}

// The items in menu order with the command each runs and its own caption.
const QList<VoceMenuOperazioni> &vociMenu()
{
    // The position in this list is the number the rules use: "Appendi" is fifth and is shown by
    // number 5. Adding, removing or moving an entry shifts the numbers after it, and the rules in
    // regoleSezione and StatoMenuOperazioni must follow.
    static const QList<VoceMenuOperazioni> voci {
        {QStringLiteral("MenuItemAPPENDIARCHIVIO"), 36, t("Appendi da archivio ...")},
        {QStringLiteral("MenuItemINSERISCIARCHIVIO"), 23, t("Inserisci in archivio")},
        {QStringLiteral("MenuItemAPPENDIDASCHEMA"), 37, t("Appendi da schema ...")},
        {QStringLiteral("MenuItemAPPENDIDAALTRO"), 49, t("Appendi da altro immobile ...")},
        {QStringLiteral("MenuItemAPPENDI"), 5, t("Appendi")},
        {QStringLiteral("MenuItemAPPENDIPERIZIA"), 0, t("Appendi"), false, false,
            {t("Appendi capitolo"), t("Appendi paragrafo")}},
        {QStringLiteral("MenuItemINSERISCI"), 6, t("Inserisci")},
        {QStringLiteral("MenuItemDUPLICA"), 4, t("Duplica")},
        {QStringLiteral("MenuItemELIMINA"), 7, t("Elimina")},
        {QStringLiteral("MenuItemCOPIA"), 2, t("Copia")},
        {QStringLiteral("MenuItemINCOLLA"), 3, t("Incolla")},
        {QStringLiteral("MenuItemRINOMINA"), 22, t("Rinomina ...")},
        {QStringLiteral("MenuItemASSOCIA"), 42, t("Associa")},
        {QStringLiteral("MenuItemAGGIORNAVEDIVOCE"), 50, t("Aggiorna collegamenti ad altro immobile")},
        {QStringLiteral("MenuItemIMPORTALUMA"), 15, t("Importa da LUMA Studio Tecnico ...")},
        {QStringLiteral("MenuItemIMPORTALUMACONSULENTE"), 20, t("Importa da LUMA Studio Tecnico ...")},
        {QStringLiteral("MenuItemIMPORTAVISURACATASTALE"), 13, t("Importa da visura catastale (PDF) ...")},
        {QStringLiteral("MenuItemIMPORTAVISURACATASTALEXML"), 38, t("Importa da visura catastale (XML) ...")},
        {QStringLiteral("MenuItemIMPORTARUNO"), 16, t("Importa da RU.N.O. ...")},
        {QStringLiteral("MenuitemEDITING"), 46, t("Modalità editing")},
        {QStringLiteral("MenuitemMODIFICADATIMULTISELEZIONE"), 41, t("Modifica dati in multiselezione")},
        {QStringLiteral("MenuItemRIORDINAMAPPALI"), 47, t("Riordina mappali")},
        {QStringLiteral("MenuItemSPOSTAMAPPALI"), 44, t("Sposta mappali in altro immobile ...")},
        {QStringLiteral("MenuItemSPOSTAMAPPALINUOVO"), 45, t("Sposta mappali in nuovo immobile ...")},
        {QStringLiteral("MenuItemCARICAPERIZIA"), 17, t("Carica un diverso modello di relazione ...")},
        {QStringLiteral("MenuItemCARICASTIMALIBERA"), 53, t("Carica un diverso modello di stima libera ...")},
        {QStringLiteral("MenuItemSTAMPASCHEDAIMMOBILE"), 0, t("Stampa all'interno della scheda immobile")},
        {QStringLiteral("MenuItemSTAMPAALLEGATI"), 0, t("Stampa all'interno degli allegati")},
        {QStringLiteral("MenuItemESPORTAINXLS"), 30, t("Esporta in XLS ...")},
        {QStringLiteral("MenuItemADATTAMENTOFOTO"), 0,
            t("Adattamento automatico delle fotografie al formato di stampa")},
        {QStringLiteral("MenuItemALLINEAMENTOALLEGATO"), 0, t("Allineamento identificativo allegato"), false, false,
            {t("In alto a sinistra"), t("In alto a destra"), t("In basso a destra"), t("In basso a sinistra")}},
        {QStringLiteral("MenuItemCOEFFCOSTOCOSTRUZIONE"), 48,
            t("Applica coefficiente solo su costo di costruzione unitario (Stima per valore di costruzione)")},
        {QStringLiteral("MenuItemIMPOSTASTIMALIBERA"), 54, t("Impostazioni foglio e cella valore stimato ...")},
    };
    return voci;
}

using Pagine = QSet<QString>;

// The section pages, by their name without "cxTabSheet".
const Pagine pagineSezione {QStringLiteral("IPOCATASTALE"), QStringLiteral("URBANISTICA"), QStringLiteral("ATTI"),
    QStringLiteral("CERTIFICAZIONI"), QStringLiteral("SERVITU"), QStringLiteral("ALTRO"),
    QStringLiteral("SOPRALLUOGHI"), QStringLiteral("SUPERFICI"), QStringLiteral("VALORIESTIME"),
    QStringLiteral("DOCFOTO"), QStringLiteral("VINCOLI"), QStringLiteral("PROFESSIONISTA"),
    QStringLiteral("STATOPOSSESSO"), QStringLiteral("FORMALITA"), QStringLiteral("GIUDIZI"), QStringLiteral("SPESE")};
// Pages whose main grid offers copy and paste: the section pages without SUPERFICI, VALORIESTIME,
// PROFESSIONISTA and GIUDIZI.
const Pagine pagineCopia {QStringLiteral("IPOCATASTALE"), QStringLiteral("URBANISTICA"), QStringLiteral("ATTI"),
    QStringLiteral("CERTIFICAZIONI"), QStringLiteral("SERVITU"), QStringLiteral("ALTRO"),
    QStringLiteral("SOPRALLUOGHI"), QStringLiteral("DOCFOTO"), QStringLiteral("VINCOLI"),
    QStringLiteral("STATOPOSSESSO"), QStringLiteral("FORMALITA"), QStringLiteral("SPESE")};
// Pages whose main grid can link to another property's rows. Each one has its own wording in
// captionAssocia; a page added here alone would show the plain "Associa".
const Pagine pagineAssocia {QStringLiteral("IPOCATASTALE"), QStringLiteral("URBANISTICA"), QStringLiteral("ATTI"),
    QStringLiteral("CERTIFICAZIONI"), QStringLiteral("ALTRO"), QStringLiteral("SOPRALLUOGHI"),
    QStringLiteral("STATOPOSSESSO"), QStringLiteral("FORMALITA"), QStringLiteral("SPESE")};
// The pages of pagineAssocia plus SERVITU and VINCOLI.
const Pagine pagineStampaScheda {QStringLiteral("IPOCATASTALE"), QStringLiteral("URBANISTICA"), QStringLiteral("ATTI"),
    QStringLiteral("CERTIFICAZIONI"), QStringLiteral("ALTRO"), QStringLiteral("SERVITU"),
    QStringLiteral("SOPRALLUOGHI"), QStringLiteral("VINCOLI"), QStringLiteral("STATOPOSSESSO"),
    QStringLiteral("FORMALITA"), QStringLiteral("SPESE")};
// The pages of pagineAssocia plus DOCFOTO and GIUDIZI.
const Pagine pagineStampaAllegati {QStringLiteral("IPOCATASTALE"), QStringLiteral("URBANISTICA"),
    QStringLiteral("ATTI"), QStringLiteral("CERTIFICAZIONI"), QStringLiteral("ALTRO"), QStringLiteral("SOPRALLUOGHI"),
    QStringLiteral("DOCFOTO"), QStringLiteral("STATOPOSSESSO"), QStringLiteral("FORMALITA"), QStringLiteral("GIUDIZI"),
    QStringLiteral("SPESE")};

// Gives the wording of item 13. The cadastral page picks it by sub-page: 2 gives the floor-plan
// caption, while an index outside 0 to 4 falls back to the first one. The other pages are looked
// up by section name.
QString captionAssocia(const QString &cSezione, int nSottoPagina)
{
    if (cSezione == QLatin1String("IPOCATASTALE")) {
        static const QStringList schede {t("Appendi ed associa ad estratto di mappa di altro immobile"),
            t("Appendi ed associa a visura di altro immobile"), t("Appendi ed associa planimetria di altro immobile"),
            t("Appendi ed associa a frazionamento di altro immobile"),
            t("Appendi ed associa a ispezioni ipotecarie di altro immobile")};
        return schede.value(nSottoPagina, schede.first());
    }
    static const QHash<QString, QString> captions {
        {QStringLiteral("URBANISTICA"), t("Appendi ed associa a situazione urbanistica di altro immobile")},
        {QStringLiteral("ATTI"), t("Appendi ed associa ad atto di provenienza di altro immobile")},
        {QStringLiteral("CERTIFICAZIONI"), t("Appendi ed associa a certificazione di altro immobile")},
        {QStringLiteral("SOPRALLUOGHI"), t("Appendi ed associa a sopralluoghi di altro immobile")},
        {QStringLiteral("ALTRO"), t("Appendi ed associa a documenti di altro immobile")},
        {QStringLiteral("STATOPOSSESSO"), t("Appendi ed associa a stato di possesso di altro immobile")},
        {QStringLiteral("FORMALITA"), t("Appendi ed associa a formalità, vincoli ed oneri di altro immobile")},
        {QStringLiteral("SPESE"), t("Appendi ed associa a spese di altro immobile")}};
    return captions.value(cSezione, t("Associa"));
}

// Items are numbered as in the menu, from 1.
class Menu {
public:
    // Starts from a copy of the shared table. The list detaches at the first change, so captions
    // and flags set for one opening never reach the static entries.
    Menu()
        : m_voci(vociMenu())
    {
    }
    // Takes the menu number, so 1 reaches index 0. There is no check beyond Qt's own: n must lie
    // between 1 and the length of the table.
    VoceMenuOperazioni &operator[](int n) { return m_voci[n - 1]; }
    void mostra(std::initializer_list<int> voci)
    {
        for (int n : voci)
            (*this)[n].lVisibile = true;
    }
    // A false condition hides nothing; it only skips the showing. The rules therefore add up, and
    // an item shown by one rule stays shown whatever a later one decides.
    void mostraSe(bool lVisibile, std::initializer_list<int> voci)
    {
        if (lVisibile)
            mostra(voci);
    }
    QList<VoceMenuOperazioni> voci() const { return m_voci; }

private:
    QList<VoceMenuOperazioni> m_voci;
};

// Applies the rules of the section pages; p is the page name without its prefix. On VALORIESTIME
// with the estimate sheet visible, the coefficients grid not visible and the focus on neither
// attachments nor coefficients, only items 26 and 33 come out.
void regoleSezione(Menu &m, const ContestoMenuOperazioni &c, const QString &p)
{
    const FuocoMenu fuoco = c.fuoco;
    const bool lPrincipale = fuoco == FuocoMenu::GrigliaPrincipale;
    const bool lAllegati = fuoco == FuocoMenu::GrigliaAllegati;
    const bool lConsulente = p == QLatin1String("PROFESSIONISTA");
    const bool lValori = p == QLatin1String("VALORIESTIME");
    const bool lGiudizi = p == QLatin1String("GIUDIZI");
    const bool lSuperfici = p == QLatin1String("SUPERFICI");
    const bool lComparabili = fuoco == FuocoMenu::GrigliaComparabili;

    static const Pagine pagineArchivio {QStringLiteral("ALTRO"), QStringLiteral("SERVITU"), QStringLiteral("SUPERFICI"),
        QStringLiteral("VINCOLI"), QStringLiteral("PROFESSIONISTA")};
    // The estimates page has an archive only for its coefficients, so the grid must be visible and
    // the focus must not be in the comparables.
    m.mostraSe(pagineArchivio.contains(p) || (lValori && c.lGrigliaCoefficientiVisibile && !lComparabili), {1});
    m.mostraSe(lConsulente, {2, 16});
    // On the judgements page the main grid is the judgements grid.
    m.mostraSe(!lConsulente && !(lValori && c.lFoglioStimaVisibile) && !(lGiudizi && lPrincipale), {5, 9});
    // Inserting needs a place in a list of rows, so it is left out for attachments, the judgements
    // grid, the photo view and the consultant. On VALORIESTIME it also needs the coefficients
    // grid, with the focus outside the comparables.
    const bool lInserisci = !lAllegati && !(lGiudizi && lPrincipale) && fuoco != FuocoMenu::VistaFoto && !lConsulente
        && (!lValori || (c.lGrigliaCoefficientiVisibile && !lComparabili));
    m.mostraSe(lInserisci, {7});
    // Duplicating is a narrower case of inserting: with the coefficients grid visible,
    // VALORIESTIME can show item 7 but never item 8.
    m.mostraSe(lInserisci && !lValori && !lSuperfici, {8});
    m.mostraSe(lPrincipale && pagineCopia.contains(p), {10, 11});
    const bool lCoefficienti = fuoco == FuocoMenu::GrigliaCoefficienti;
    m.mostraSe((lAllegati || lCoefficienti) && !lConsulente, {12});
    // One item serves two actions: on the coefficients it reads "Modifica", on attachments
    // "Rinomina". Setting the caption while the item is hidden has no visible effect.
    m[12].cCaption = lCoefficienti ? t("Modifica") : t("Rinomina");
    if (lPrincipale && pagineAssocia.contains(p)) {
        m.mostra({13, 14});
        m[13].cCaption = captionAssocia(p, c.nSottoPagina);
    }
    m.mostraSe(lPrincipale && pagineStampaScheda.contains(p), {27});
    m.mostraSe(lPrincipale && pagineStampaAllegati.contains(p), {28});
    m.mostraSe(p == QLatin1String("DOCFOTO"), {30});
    m.mostraSe(lAllegati && !lConsulente, {31});
    m.mostraSe(lSuperfici, {3, 29});
    // The coefficients to append depend on the valuation method, so item 4 names comparables when
    // the method includes MetodoMCA and coefficients otherwise. The estimate sheet takes items 26
    // and 33 instead.
    if (lValori && !c.lFoglioStimaVisibile) {
        m.mostra({4});
        m[4].cCaption = UsaMetodo(c.nMetodologia, MetodoMCA)
            ? t("Appendi comparabili e caratteristiche da altro immobile ...")
            : t("Appendi coefficienti da altro immobile ...");
    }
    m.mostraSe(lValori && c.lFoglioStimaVisibile, {26, 33});
}

// A QPointer, so a widget destroyed while the menu is up leaves null here rather than a dangling
// address, and fuocoMenu falls back to the application's focus.
QPointer<QWidget> g_richiedente;

// The widget the menu is for: the one right-clicked, else the focused one.
QWidget *fuocoMenu()
{
    return g_richiedente ? g_richiedente.data() : QApplication::focusWidget();
}

// True when the focus is on the element's widget or inside it.
bool haFuoco(TPraticaForm &f, const QString &cNome)
{
    // An element may be unknown to the register or have no widget yet; either way the answer is
    // false. Descendants count because a click in an item view usually lands on its viewport, a
    // child of the view.
    const ElementoLayout *e = f.elementi().trova(cNome);
    QWidget *w = e ? e->widget() : nullptr;
    QWidget *fuoco = fuocoMenu();
    return w && fuoco && (w == fuoco || w->isAncestorOf(fuoco));
}

// Climbs from the widget itself through its parents until it meets an item view. A null widget
// skips the loop and gives false.
bool haFuocoGriglia(QWidget *fuoco)
{
    for (QWidget *w = fuoco; w; w = w->parentWidget()) {
        if (qobject_cast<QAbstractItemView *>(w))
            return true;
    }
    return false;
}

// The first match wins, from the specific grids to the general case. The main grid is found by
// name: section "ATTI" looks for "cxGridATTI". Any other item view gives AltraGriglia, and a focus
// outside the views gives Nessuno.
FuocoMenu fuocoFinestra(TPraticaForm &f, const QString &cSezione)
{
    static const QStringList allegati {Elementi::cxGridIPOALLEGATI, Elementi::cxGridURBALLEGATI,
        Elementi::cxGridATTALLEGATI, Elementi::cxGridCERALLEGATI, Elementi::cxGridALTALLEGATI,
        Elementi::cxGridSOGALLEGATI, Elementi::cxGridSPLALLEGATI, Elementi::cxGridSTAALLEGATI,
        Elementi::cxGridFORALLEGATI, Elementi::cxGridGIUALLEGATI, Elementi::cxGridSPEALLEGATI};
    for (const QString &nome : allegati) {
        if (haFuoco(f, nome))
            return FuocoMenu::GrigliaAllegati;
    }
    if (haFuoco(f, Elementi::cxGridCOEFFICIENTI))
        return FuocoMenu::GrigliaCoefficienti;
    if (haFuoco(f, Elementi::cxDBVerticalGridMCA))
        return FuocoMenu::GrigliaComparabili;
    if (haFuoco(f, Elementi::cxImageDOCFOTO))
        return FuocoMenu::VistaFoto;
    if (haFuoco(f, QStringLiteral("cxGrid") + cSezione))
        return FuocoMenu::GrigliaPrincipale;
    return haFuocoGriglia(fuocoMenu()) ? FuocoMenu::AltraGriglia : FuocoMenu::Nessuno;
}

// A missing table, a closed or empty one and an absent field all read as false, so the caller can
// pass a null table.
bool flagRigaCorrente(ClientDataSet *tabella, const char *campo)
{
    if (!tabella || !tabella->isActive() || tabella->isEmpty())
        return false;
    const Field *f = tabella->findField(QString::fromLatin1(campo));
    return f && f->asBoolean();
}

} // namespace

// Decides the menu from the context alone. The page name may come with or without its prefix:
// "cxTabSheetATTI" and "ATTI" both give "ATTI", the prefix being ten characters long. A page that
// matches no branch has no item shown by the rules.
QList<VoceMenuOperazioni> StatoMenuOperazioni(const ContestoMenuOperazioni &c)
{
    Menu m;
    const QString p = c.cPagina.startsWith(QLatin1String("cxTabSheet")) ? c.cPagina.mid(10) : c.cPagina;
    const bool lAllegati = c.fuoco == FuocoMenu::GrigliaAllegati;
    m[1].cCaption = t("Appendi da archivio ...");
    m[2].cCaption = t("Inserisci in archivio");
    m[12].cCaption = t("Rinomina");
    if (p == QLatin1String("SOGGETTI")) {
        // Only a court case has the judges' archive, so items 1 and 2 appear here with their
        // captions changed.
        if (c.lPraticaEsecuzioneImmobiliare) {
            m.mostra({1, 2});
            m[1].cCaption = t("Appendi da archivio giudici ...");
            m[2].cCaption = t("Inserisci in archivio giudici");
        }
        m.mostra({5, 9});
        // Row commands and imports belong to the grid of persons; with the focus on attachments,
        // renaming takes their place.
        m.mostraSe(!lAllegati, {7, 8, 10, 11, 15, 19});
        m.mostraSe(lAllegati, {12});
    } else if (p == QLatin1String("IMMOBILI")) {
        m.mostra({5, 7, 8, 9, 17, 18, 19, 20, 21, 22, 23, 24});
    } else if (p == QLatin1String("PERIZIA")) {
        m.mostra({6, 7, 8, 9, 25});
    } else if (p == QLatin1String("DATI")) {
        m.mostra({1});
        m[1].cCaption = t("Preleva da archivio ...");
    } else if (pagineSezione.contains(p)) {
        regoleSezione(m, c, p);
    }
    // These marks come after all the page rules because they read lVisibile: an item that was not
    // shown is never checked, even if the context flag is true.
    m[27].lSpuntata = m[27].lVisibile && c.lStampaSchedaImmobile;
    m[28].lSpuntata = m[28].lVisibile && c.lStampaAllegati;
    return m.voci();
}

// Makes the given widget the one the menu is for during this object's lifetime. The former one is
// saved before it is replaced, so nested uses unwind in order; a null widget leaves the choice to
// the application's focus.
MenuRichiestoDa::MenuRichiestoDa(QWidget *widget)
    : m_precedente(g_richiedente)
{
    g_richiedente = widget;
}

MenuRichiestoDa::~MenuRichiestoDa()
{
    g_richiedente = m_precedente;
}

// Reads everything the rules need from the window in one pass. The values left unset, such as the
// method without a data row, keep the defaults of the context.
ContestoMenuOperazioni ContestoMenuFinestra(TPraticaForm &f)
{
    DocumentoPratica &d = f.documento();
    ContestoMenuOperazioni c;
    c.cPagina = f.paginaAttiva();
    // The prefix is cut by length without being checked, so the page name must carry it; a name no
    // longer than the prefix gives an empty section.
    const QString sezione = c.cPagina.mid(QStringLiteral("cxTabSheet").size());
    c.fuoco = fuocoFinestra(f, sezione);
    c.lPraticaEsecuzioneImmobiliare = d.lPraticaEsecuzioneImmobiliare;
    const QModelIndex nodo = f.nodoFocalizzato();
    // Type -1 stands for no focused node. Both flags below compare this one value, so the estimate
    // sheet and the coefficients grid are never reported visible together.
    const int tipo = nodo.isValid() ? f.albero().tipo(nodo) : -1;
    c.lFoglioStimaVisibile = tipo == NodoStimaLibera;
    c.lGrigliaCoefficientiVisibile = tipo == NodoConfrontoDiretto;
    if (d.ClientDataSetDATI.isActive() && !d.ClientDataSetDATI.isEmpty())
        c.nMetodologia = d.ClientDataSetDATI.fieldByName(QStringLiteral("METODOLOGIA")).asInteger();
    c.nSottoPagina = SottoPaginaAttiva(f, c.cPagina);
    // The print flags are read only for the main grid, the sole focus for which regoleSezione
    // shows items 27 and 28.
    if (c.fuoco == FuocoMenu::GrigliaPrincipale) {
        // The judgements page keeps its rows under the layout GIUDIZICONFORMITA; the other pages
        // use their section name. Without a layout the table stays null and both flags are false.
        const TableLayout *layout
            = findLayout(sezione == QLatin1String("GIUDIZI") ? QStringLiteral("GIUDIZICONFORMITA") : sezione);
        ClientDataSet *tabella = layout ? &d.tabella(layout->table) : nullptr;
        c.lStampaSchedaImmobile = flagRigaCorrente(tabella, "STAMPASCHEDAIMMOBILE");
        c.lStampaAllegati = flagRigaCorrente(tabella, "STAMPAALLEGATI");
    }
    return c;
}

// The context is read afresh at each call, so the result fits the focus and the row of that moment
// and should not be kept for a later opening.
QList<VoceMenuOperazioni> PopupMenuOPERAZIONIPopup(TPraticaForm &f)
{
    return StatoMenuOperazioni(ContestoMenuFinestra(f));
}
