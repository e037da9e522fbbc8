/*
 * Works out, from the values in the records, which form elements are visible, enabled, expanded or
 * renamed. The functions take one shared context, read its datasets and leave the result in
 * c.elementi under each element's name; some also correct a record or change the nodes of the
 * tree. SettaPratica chooses between the court and the ordinary layout and stores that choice in
 * the context. It has to run before FieldGIURATAChange, which depends on it. The lists of names at
 * the top drive SettaPratica and make up what ElementiLayoutPratica returns.
 */
#include "document/layoutpratica.h"

#include "common/letturecampi.h"
#include "document/alberopratica.h"
#include "document/modelloalbero.h"
#include "document/registroelementi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/scopeguard.h"
#include "store/elementipratica.h"
#include "store/metodologia.h"
#include "valuation/finestravalutazione.h"

namespace {

// Shown only when the practice is a court one and the screen is tall as well.
const QStringList gruppiArticoli {Elementi::dxLayoutGroupART_IPOCASTALE, Elementi::dxLayoutGroupART_URBANISTICA,
    Elementi::dxLayoutGroupART_STATOPOSSESSO, Elementi::dxLayoutGroupART_FORMALITA, Elementi::dxLayoutGroupART_GIUDIZI,
    Elementi::dxLayoutGroupART_SPESE};

// Notes editors and grid columns that show rich text in the court layout.
const QStringList noteEsecuzione {Elementi::cxDBMemoSOPRALLUOGHINOTE, Elementi::cxDBMemoSTATOPOSSESSONOTE,
    Elementi::cxDBMemoFORMALITADESCRIZIONE, Elementi::cxDBMemoFORMALITANOTE, Elementi::cxDBMemoIMMOBILINOTEURBANISTICA,
    Elementi::cxDBMemoURBANISTICANOTE, Elementi::cxDBMemoIMMOBILINOTEIPOCATASTALI, Elementi::cxDBMemoIPOCATASTALENOTE,
    Elementi::cxDBMemoGIUDIZINOTE, Elementi::cxDBMemoSPESENOTE, Elementi::cxDBMemoATTINOTE2,
    Elementi::cxDBMemoCERTIFICAZIONINOTE, Elementi::cxDBMemoALTRONOTE,
    QStringLiteral("cxGridSOPRALLUOGHIDBTableView1NOTE"), QStringLiteral("cxGridIPOCATASTALEDBTableView1NOTE"),
    QStringLiteral("cxGridALTRODBTableView1NOTE")};

// Lot items of the court valuation.
const QStringList vociLottoEsecuzione {QStringLiteral("dxLayoutControlLOTTIItemGIUDIZIODIVISIBILITA"),
    QStringLiteral("dxLayoutControlLOTTIItemRIDUZIONEVALORE"),
    QStringLiteral("dxLayoutControlLOTTIItemPERCRIDUZIONEVALORE"),
    QStringLiteral("dxLayoutControlLOTTIItemONERINOTARILI"),
    QStringLiteral("dxLayoutControlLOTTIItemCANCELLAZIONETRASCRIZIONI"),
    QStringLiteral("dxLayoutControlLOTTIItemSPESEREGOLARIZZAZIONE"),
    QStringLiteral("dxLayoutControlLOTTIItemRIDUZIONEOCCUPAZIONE"),
    QStringLiteral("dxLayoutControlLOTTIItemPERCRIDUZIONEOCCUPAZIONE"),
    QStringLiteral("dxLayoutControlLOTTIItemAPPLICAOFFERTAMINIMA"),
    QStringLiteral("dxLayoutControlLOTTIItemVALOREOFFERTAMINIMA")};

// Elements whose caption differs between the layouts: (name, court caption, ordinary caption).
struct CaptionLayout {
    // The entries below are filled by position. Swapping the two captions would still compile and
    // would exchange the layouts' texts.
    QString nome, esecuzione, ordinaria;
};
// SettaPratica and ElementiLayoutPratica both walk this list, so a new entry needs no other
// change. Both captions must be given, since one of them is written on each run.
const QList<CaptionLayout> captionLayout {
    {Elementi::dxNavBarItemCONSULENTE, QStringLiteral("Tecnico incaricato"), QStringLiteral("Consulente tecnico")},
    {Elementi::dxNavBarItemSOGGETTI, QStringLiteral("Soggetti"), QStringLiteral("Committenti e proprietari")},
    {Elementi::dxLayoutControlPROFESSIONISTATitolo, QStringLiteral("Tecnico incaricato"),
        QStringLiteral("Consulente tecnico")},
    {Elementi::dxLayoutControlSOGGETTITitolo, QStringLiteral("Soggetti"), QStringLiteral("Committenti e proprietari")},
    {Elementi::dxLayoutControlSOGGETTIGroupELENCO, QStringLiteral("Elenco dei soggetti"),
        QStringLiteral("Elenco committenti e proprietari")},
    {Elementi::dxLayoutControlIMMOBILIGroupDATIGENERALI,
        QStringLiteral("Identificazione del bene (art. 173-bis, comma 1 e 2 disp. att. c.p.c.)"),
        QStringLiteral("Dati generali dell'immobile")},
    {QStringLiteral("dxLayoutControlIPOCATASTALEGroupMAIN"),
        QStringLiteral("Situazione catastale (art. 173-bis, comma 6, 7 e 8, disp. att. c.p.c.)"),
        QStringLiteral("Situazione ipo-catastale")},
    {QStringLiteral("dxLayoutControlURBANISTICAGroupMAIN"),
        QStringLiteral("Situazione urbanistica (art. 173-bis, comma 6, 7 e 8, disp. att. c.p.c.)"),
        QStringLiteral("Situazione urbanistica")},
    {QStringLiteral("dxLayoutControlATTIGroupMAIN"), QStringLiteral("Atti di provenienza - Titoli nel ventennio"),
        QStringLiteral("Atti di provenienza")},
};

// Hidden in the court layout, shown in the ordinary one.
const QStringList soloOrdinaria {Elementi::dxLayoutControlDATIGroupTIPOLOGIA,
    Elementi::dxLayoutControlDATIGroupINCARICO, Elementi::cxTabSheetISPEZIONIIPOTECARIE,
    Elementi::dxLayoutAutoCreatedGroupATTESTAZIONEURBANISTICA,
    QStringLiteral("dxLayoutControlSOGGETTIItemCOMMITTENTE")};

// Shown in the court layout, hidden in the ordinary one.
const QStringList soloEsecuzione {Elementi::dxLayoutControlDATIGroupPERIZIATRIBUNALE,
    QStringLiteral("dxLayoutControlSOGGETTIItemTIPOSOGGETTO"), Elementi::cxDBCheckBoxSTAMPADATICONPRIVACY,
    Elementi::dxLayoutControlURBANISTICAGroupNOMINATIVI};

// This list and the three after it only feed ElementiLayoutPratica; the rules name their elements
// themselves. An element added to FieldCATASTOChange has to be added here too, or the list of
// names will lack it.
const QStringList elementiCatasto {Elementi::cxDBLookupComboBoxZONAURBANISTICA,
    Elementi::dxLayoutControlIMMOBILIItemPARTICELLEGRAFFATE, Elementi::dxLayoutControlIMMOBILIGroupOMI,
    Elementi::dxLayoutControlIMMOBILIItemCONSISTENZA, Elementi::dxLayoutControlIMMOBILIItemUBICAZIONE,
    Elementi::dxLayoutControlIMMOBILIItemCATEGORIA, Elementi::dxLayoutControlIMMOBILIItemSUPERFICIE,
    Elementi::dxLayoutControlIMMOBILIItemREDDITOAGRARIO, Elementi::dxLayoutControlIMMOBILIItemQUALITA,
    Elementi::dxLayoutControlIMMOBILIItemRENDITA, Elementi::dxLayoutControlIMMOBILIItemCATEGORIAPEROMI};

// The elements set by FieldSTATOChange.
const QStringList elementiPossesso {Elementi::dxLayoutControlSTATOPOSSESSOItemALTROSTATO,
    Elementi::dxLayoutControlSTATOPOSSESSOGroupOCCUPANTE, Elementi::dxLayoutControlSTATOPOSSESSOGroupROGITO,
    Elementi::dxLayoutControlSTATOPOSSESSOGroupREGISTRAZIONE, Elementi::dxLayoutControlSTATOPOSSESSOGroupLOCAZIONE,
    Elementi::dxLayoutControlSTATOPOSSESSOGroupTRASCRIZIONE,
    Elementi::dxLayoutControlSTATOPOSSESSOItemCODICEIDENTIFICATIVO, Elementi::cxDBCheckBoxANTECEDENTEPIGNORAMENTO,
    Elementi::dxLayoutControlSTATOPOSSESSOItemALTROTITOLO, Elementi::dxLayoutControlSTATOPOSSESSOItemVOLUME};

// The elements set by FieldTIPOFORMALITAChange.
const QStringList elementiFormalita {Elementi::dxLayoutControlFORMALITAItemALTROTIPO,
    Elementi::dxLayoutControlFORMALITAGroupIPOTECA, Elementi::dxLayoutControlFORMALITAItemNOTAIO,
    Elementi::dxLayoutControlFORMALITAGroupDESCRIZIONE};

// Gathers the elements of the remaining rules, with the two file groups that SettaPratica expands.
// The three METODOLOGIA names are written out because FieldTIPOSTIMAChange builds them from a
// number.
const QStringList elementiVari {Elementi::dxLayoutGroupFILE_URBALLEGATI, Elementi::dxLayoutGroupFILE_FORMALITA,
    QStringLiteral("cxDBCheckListBoxMETODOLOGIA1"), QStringLiteral("cxDBCheckListBoxMETODOLOGIA2"),
    QStringLiteral("cxDBCheckListBoxMETODOLOGIA3"), Elementi::cxDBDateEditDATAGIURAMENTO,
    Elementi::cxDBTextEditTRIBUNALE, Elementi::cxDBCheckBoxSTAMPAIDALLEGATOPAGINA,
    Elementi::dxLayoutControlIMMOBILIItemQUOTETESTO, Elementi::dxLayoutControlDATICATASTALIItemQUOTE,
    Elementi::dxLayoutControlATTIGroupROGITO, Elementi::dxLayoutControlATTIGroupALTRIDATI,
    Elementi::dxLayoutControlATTIItemDESCRIZIONE, ElementiValutazione::ColonnaSuperficieReale,
    Elementi::dxLayoutControlCERTIFICAZIONIGroupENERGETICA,
    Elementi::dxLayoutControlIMMOBILIItemATTESTAZIONEURBANISTICATESTO,
    Elementi::dxLayoutControlIMMOBILIItemATTESTAZIONECATASTALETESTO};

// Gives a reference into the context, so a setter called on the result changes the stored element
// and not a copy.
ElementoLayout &E(ContestoLayout &c, const QString &nome)
{
    return c.elementi[nome];
}

// Expanded without button on a tall screen, collapsed with its button otherwise.
void espansioneSecondoSchermo(ElementoLayout &gruppo, bool lSchermoAlto)
{
    gruppo.setEspansione(lSchermoAlto, !lSchermoAlto);
}

} // namespace

// Joins the lists and sorts them, so the result does not depend on the order in which they are
// written. Repeated names would not be removed.
QStringList ElementiLayoutPratica()
{
    QStringList nomi = gruppiArticoli + noteEsecuzione + vociLottoEsecuzione + soloOrdinaria + soloEsecuzione
        + elementiCatasto + elementiPossesso + elementiFormalita + elementiVari;
    for (const CaptionLayout &c : captionLayout)
        nomi << c.nome;
    // SettaPratica sets this column directly, without any of the lists, so it is added by hand.
    nomi << Elementi::cxGridGIUDIZIDBTableView1STAMPASCHEDAIMMOBILE;
    nomi.sort();
    return nomi;
}

// Tells only whether the element is one of the rich notes of the court layout. Whether that layout
// is in use is not checked here.
bool NotaRiccaInEsecuzione(const QString &cElemento)
{
    return !cElemento.isEmpty() && noteEsecuzione.contains(cElemento);
}

// Writes each list for both answers, true and false, so a practice switched from one layout to the
// other keeps nothing of the first. Returns the choice and leaves it in the context as well.
bool SettaPratica(ContestoLayout &c)
{
    const bool lEsecuzione = FlagRichiesto(c.DATI, "PRATICAESECUZIONEIMMOBILIARE");
    c.lPraticaEsecuzioneImmobiliare = lEsecuzione;
    // A screen of exactly nAltezzaSchermoRidotta counts as low, since the comparison is strict.
    const bool lSchermoAlto = c.nAltezzaSchermo > nAltezzaSchermoRidotta;

    espansioneSecondoSchermo(E(c, Elementi::dxLayoutGroupFILE_URBALLEGATI), lSchermoAlto);
    for (const QString &nome : soloOrdinaria)
        E(c, nome).setVisibile(!lEsecuzione);
    for (const QString &nome : soloEsecuzione)
        E(c, nome).setVisibile(lEsecuzione);
    for (const QString &nome : vociLottoEsecuzione)
        E(c, nome).setVisibile(lEsecuzione);
    // Two conditions here: in a court practice on a low screen these groups stay hidden, unlike
    // the other court elements.
    for (const QString &nome : gruppiArticoli)
        E(c, nome).setVisibile(lEsecuzione && lSchermoAlto);
    for (const CaptionLayout &caption : captionLayout)
        E(c, caption.nome).setCaption(lEsecuzione ? caption.esecuzione : caption.ordinaria);
    for (const QString &nome : noteEsecuzione)
        E(c, nome).setTestoRicco(lEsecuzione);
    E(c, Elementi::cxGridGIUDIZIDBTableView1STAMPASCHEDAIMMOBILE).setVisibile(!lEsecuzione);

    if (lEsecuzione) {
        // The expansion of this group is touched only for a court practice; in the ordinary layout
        // it stays as it was.
        espansioneSecondoSchermo(E(c, Elementi::dxLayoutGroupFILE_FORMALITA), lSchermoAlto);
        Field &quesito = c.DATI.fieldByName(QStringLiteral("QUESITOCTU"));
        // Only an empty question is filled, so a text already entered is kept. The callback that
        // supplies the default is optional and is tested before the call.
        if (quesito.asString().isEmpty() && c.quesitoPredefinito) {
            const QString predefinito = c.quesitoPredefinito();
            // The default text is fetched first, so the record enters edit only once there is
            // something to write. It is not posted here.
            c.DATI.edit();
            quesito.setAsString(predefinito);
        }
    }
    return lEsecuzione;
}

// Applies the type of estimate to the method, its check lists and the tree. A value outside 1 to 3
// leaves everything as it is.
void FieldTIPOSTIMAChange(ContestoLayout &c)
{
    const int tipo = InteroRichiesto(c.DATI, "TIPOSTIMA");
    if (tipo < 1 || tipo > 3)
        return;
    if (tipo == 1 || tipo == 2) {
        c.DATI.edit();
        Field &metodologia = c.DATI.fieldByName(QStringLiteral("METODOLOGIA"));
        // Types 1 and 2 accept just two methods. A record already on MetodoMCA keeps it, and any
        // other method is replaced by MetodoConfrontoDiretto.
        if (metodologia.asInteger() != MetodoConfrontoDiretto && metodologia.asInteger() != MetodoMCA)
            metodologia.setAsInteger(MetodoConfrontoDiretto);
    }
    // The three check lists can be used only with type 3; for 1 and 2 the method comes from the
    // rule above.
    for (int item = 1; item <= 3; ++item)
        E(c, QStringLiteral("cxDBCheckListBoxMETODOLOGIA%1").arg(item)).setAbilitato(tipo == 3);
    for (const QModelIndex &nodo : c.albero.tuttiINodi()) {
        // Top-level nodes and the children of a NodoValori node are skipped and keep the
        // visibility they have.
        const QModelIndex padre = nodo.parent();
        if (!padre.isValid() || c.albero.tipo(padre) == NodoValori)
            continue;
        const int k = c.albero.tipo(nodo);
        const bool base
            = k == NodoLotto || k == NodoFabbricato || k == NodoValori || k == NodoSuperfici || k == NodoTerreno;
        // Type 1 leaves only the base kinds visible; types 2 and 3 show every node reached here.
        // Writing true as well as false brings back what type 1 had hidden.
        c.albero.impostaVisibile(nodo, tipo != 1 || base);
    }
}

// Serves several fields. CATEGORIADIVERSAPEROMI, in any letter case, has its own short rule at the
// end; any other name runs the whole set of rules that depend on CATASTO.
void FieldCATASTOChange(ContestoLayout &c, const QString &cCampo)
{
    if (cCampo.toUpper() != QLatin1String("CATEGORIADIVERSAPEROMI")) {
        const QString catasto = TestoRichiesto(c.DATICATASTALI, "CATASTO");
        // Anything but "CT" takes the other branch, even an empty value. The OMI group is stricter
        // and asks for exactly "CF", so an empty CATASTO shows the category but not that group.
        const bool ct = catasto == QLatin1String("CT");
        E(c, Elementi::cxDBLookupComboBoxZONAURBANISTICA).setLarghezza(ct ? 500 : 280);
        E(c, Elementi::dxLayoutControlIMMOBILIItemPARTICELLEGRAFFATE).setVisibile(!ct);
        // All three must hold: a zone description on the property, "CF" as CATASTO, and the OMI
        // calculation switched on for the practice.
        E(c, Elementi::dxLayoutControlIMMOBILIGroupOMI)
            .setVisibile(!TestoRichiesto(c.IMMOBILI, "OMICODICEZONADESC").isEmpty() && catasto == QLatin1String("CF")
                && FlagRichiesto(c.DATI, "CALCOLAVALORIOMI"));
        for (const QString &nome : {Elementi::dxLayoutControlIMMOBILIItemCONSISTENZA,
                 Elementi::dxLayoutControlIMMOBILIItemUBICAZIONE, Elementi::dxLayoutControlIMMOBILIItemCATEGORIA})
            E(c, nome).setVisibile(!ct);
        for (const QString &nome : {Elementi::dxLayoutControlIMMOBILIItemSUPERFICIE,
                 Elementi::dxLayoutControlIMMOBILIItemREDDITOAGRARIO, Elementi::dxLayoutControlIMMOBILIItemQUALITA})
            E(c, nome).setVisibile(ct);
        // One element serves both cases: it is renamed, not hidden, unlike those above.
        E(c, Elementi::dxLayoutControlIMMOBILIItemRENDITA)
            .setCaption(ct ? QStringLiteral("Reddito dominicale:") : QStringLiteral("Rendita catastale:"));
        return;
    }
    const bool diversa = FlagRichiesto(c.DATICATASTALI, "CATEGORIADIVERSAPEROMI");
    E(c, Elementi::dxLayoutControlIMMOBILIItemCATEGORIAPEROMI).setAbilitato(diversa);
    Field &categoria = c.DATICATASTALI.fieldByName(QStringLiteral("CATEGORIAPEROMI"));
    // With the flag off, a category left from before is removed, so a disabled field does not hold
    // a value. The null test avoids putting the record in edit when there is nothing to clear.
    if (!diversa && !categoria.isNull()) {
        c.DATICATASTALI.edit();
        categoria.clear();
    }
}

// Renames the tree node of the property being edited, after finding its number among its siblings.
void FieldCOMUNEChange(ContestoLayout &c)
{
    // The focus may be on any column, while the climb and the caption use column 0. Without a
    // focused node, or on a node of level 0, there is no property to rename.
    QModelIndex nodo = c.nodoFocalizzato.siblingAtColumn(0);
    if (!nodo.isValid() || c.albero.livello(nodo) == 0)
        return;
    // Climbs to the ancestor at level 1: from a node at level 3 this takes two steps.
    while (c.albero.livello(nodo) > 1)
        nodo = nodo.parent();
    int posizione = 0;
    // Counts only buildings and land, up to and including the node itself. With a building, a node
    // of another kind and then a piece of land, the land gets number 2.
    for (int r = 0; r <= nodo.row(); ++r) {
        const QModelIndex fratello = c.albero.index(r, 0, nodo.parent());
        const int k = c.albero.tipo(fratello);
        if (k == NodoFabbricato || k == NodoTerreno)
            ++posizione;
    }
    c.albero.impostaCaption(nodo, CaptionNodoImmobile(posizione, c.IMMOBILI));
}

// Aligns the two fields of the oath and the matching PERIZIA record with the GIURATA flag. In a
// court practice nothing is touched, so SettaPratica must already have set the context's flag.
void FieldGIURATAChange(ContestoLayout &c)
{
    if (c.lPraticaEsecuzioneImmobiliare)
        return;
    const bool giurata = FlagRichiesto(c.DATI, "GIURATA");
    E(c, Elementi::cxDBDateEditDATAGIURAMENTO).setAbilitato(giurata);
    E(c, Elementi::cxDBTextEditTRIBUNALE).setAbilitato(giurata);
    ClientDataSet *perizia = c.PERIZIA;
    // The two fields above are already updated at this point; without an open PERIZIA only the
    // record is skipped.
    if (!perizia || !perizia->isActive())
        return;
    // The record sought may be outside the current filter, so filtering is turned off for the
    // search. The guard puts the filter text back and turns filtering on, whether or not the
    // record is found.
    const QString filtro = perizia->filter();
    perizia->setFiltered(false);
    const ScopeGuard ripristina([perizia, filtro] {
        perizia->setFilter(filtro);
        perizia->setFiltered(true);
    });
    // The same record holds 2 when the flag is on and -1 when it is off. Both are tried, so the
    // rule works from either state, and repeating it gives the same result.
    const bool trovato
        = perizia->locate(QStringLiteral("TIPONODO"), {2}) || perizia->locate(QStringLiteral("TIPONODO"), {-1});
    if (trovato) {
        perizia->edit();
        perizia->fieldByName(QStringLiteral("TIPONODO")).setAsInteger(giurata ? 2 : -1);
        // Posted while filtering is still off, since the guard runs only at the end of the
        // function.
        perizia->post();
    }
}

void FieldSTAMPAIDALLEGATOChange(ContestoLayout &c)
{
    // Only the enabled state follows the flag; the value stored for the page option is not
    // changed.
    E(c, Elementi::cxDBCheckBoxSTAMPAIDALLEGATOPAGINA)
        .setAbilitato(FlagRichiesto(c.IMPOSTAZIONISTAMPA, "STAMPAIDALLEGATO"));
}

// QUALITA counts only when STATO is 1; otherwise the groups tied to it are hidden and the captions
// fall back to their second form. With STATO 1 and QUALITA 3, the OCCUPANTE, ROGITO, REGISTRAZIONE
// and TRASCRIZIONE groups are visible and LOCAZIONE is not.
void FieldSTATOChange(ContestoLayout &c)
{
    const int s = InteroRichiesto(c.STATOPOSSESSO, "STATO");
    const int q = InteroRichiesto(c.STATOPOSSESSO, "QUALITA");
    const bool occupato = s == 1;
    // The reference in the return type is needed: without it the lambda would return a copy, and
    // the setters would change only that copy.
    auto el = [&](const QString &nome) -> ElementoLayout & { return E(c, nome); };
    el(Elementi::dxLayoutControlSTATOPOSSESSOItemALTROSTATO).setAbilitato(s == 2);
    el(Elementi::dxLayoutControlSTATOPOSSESSOGroupOCCUPANTE).setVisibile(occupato);
    el(Elementi::dxLayoutControlSTATOPOSSESSOGroupROGITO).setVisibile(occupato && q == 3);
    el(Elementi::dxLayoutControlSTATOPOSSESSOGroupREGISTRAZIONE).setVisibile(occupato && q >= 2 && q <= 6);
    // For QUALITA 2 and 3 the caption speaks of registration alone. For 4, 5 and 6, where the
    // group is also visible, it names the transcription too.
    el(Elementi::dxLayoutControlSTATOPOSSESSOGroupREGISTRAZIONE)
        .setCaption(occupato && (q == 2 || q == 3) ? QStringLiteral("Dati registrazione")
                                                   : QStringLiteral("Dati registrazione e trascrizione"));
    el(Elementi::dxLayoutControlSTATOPOSSESSOGroupLOCAZIONE).setVisibile(occupato && q == 2);
    // Defined by exclusion, unlike the groups above: an occupied property with any QUALITA except
    // 2 and 5 shows it, so 0, 1, 7 and 8 do as well.
    el(Elementi::dxLayoutControlSTATOPOSSESSOGroupTRASCRIZIONE).setVisibile(occupato && q != 2 && q != 5);
    el(Elementi::dxLayoutControlSTATOPOSSESSOItemCODICEIDENTIFICATIVO).setVisibile(occupato && q == 2);
    E(c, Elementi::cxDBCheckBoxANTECEDENTEPIGNORAMENTO)
        .setCaption(occupato && q == 4
                ? QStringLiteral("In data antecedente al pignoramento o sentenza di fallimento")
                : QStringLiteral("Contratto stipulato antecedente al pignoramento o sentenza di fallimento"));
    el(Elementi::dxLayoutControlSTATOPOSSESSOItemALTROTITOLO).setAbilitato(occupato && (q == 7 || q == 8));
    el(Elementi::dxLayoutControlSTATOPOSSESSOItemVOLUME)
        .setCaption(occupato && (q == 2 || q == 5) ? QStringLiteral("Sottonumero:") : QStringLiteral("Volume:"));
}

// TIPO decides the groups and captions, FORMALITAPRESSO only whether the notary can be entered.
// TIPO 0 shows the mortgage group and hides the description, 6 and 7 hide both, and the others
// show the description alone.
void FieldTIPOFORMALITAChange(ContestoLayout &c)
{
    const int t = InteroRichiesto(c.FORMALITA, "TIPO");
    const int p = InteroRichiesto(c.FORMALITA, "FORMALITAPRESSO");
    E(c, Elementi::dxLayoutControlFORMALITAItemALTROTIPO).setAbilitato(t == 8 || t == 9);
    E(c, Elementi::dxLayoutControlFORMALITAGroupIPOTECA).setVisibile(t == 0);
    ElementoLayout &notaio = E(c, Elementi::dxLayoutControlFORMALITAItemNOTAIO);
    notaio.setCaption(t == 5 ? QStringLiteral("Autenticatore:") : QStringLiteral("Notaio:"));
    // Does not depend on TIPO: with TIPO 5 the field reads "Autenticatore:" but is still enabled
    // only when FORMALITAPRESSO is 1.
    notaio.setAbilitato(p == 1);
    E(c, Elementi::dxLayoutControlFORMALITAGroupDESCRIZIONE).setVisibile(t != 0 && t != 6 && t != 7);
}

// The two elements are alternatives: exactly one of them is visible after each run.
void FieldQUOTEUNIVOCHEChange(ContestoLayout &c)
{
    const bool univoche = FlagRichiesto(c.IMMOBILI, "QUOTEUNIVOCHE");
    E(c, Elementi::dxLayoutControlIMMOBILIItemQUOTETESTO).setVisibile(univoche);
    E(c, Elementi::dxLayoutControlDATICATASTALIItemQUOTE).setVisibile(!univoche);
}

void FieldTIPOLOGIAChange(ContestoLayout &c)
{
    const QString tipologia = TestoRichiesto(c.ATTI, "TIPOLOGIA");
    // The texts are compared exactly. Any other type, an empty one included, counts as a deed and
    // shows the ROGITO group, so a new type without a deed has to be added here.
    const bool rogito = tipologia != QLatin1String("Dichiarazione di successione")
        && tipologia != QLatin1String("Riunione di usufrutto");
    E(c, Elementi::dxLayoutControlATTIGroupROGITO).setVisibile(rogito);
    E(c, Elementi::dxLayoutControlATTIGroupALTRIDATI).setVisibile(!rogito);
    // "Altro" also counts as a deed, so its description is enabled while the ROGITO group stays
    // visible.
    E(c, Elementi::dxLayoutControlATTIItemDESCRIZIONE).setAbilitato(tipologia == QLatin1String("Altro"));
}

void FieldUSASUPREALIChange(ContestoLayout &c)
{
    // Depends on two fields of the property, so the rule has to run again after a change to
    // either. The flag has no effect while TIPO is not 2.
    E(c, ElementiValutazione::ColonnaSuperficieReale)
        .setVisibile(InteroRichiesto(c.IMMOBILI, "TIPO") == 2 && FlagRichiesto(c.IMMOBILI, "USASUPREALI"));
}

void FieldTIPOLOGIACERTIFICAZIONIChange(ContestoLayout &c)
{
    // Part of the text is enough, but the letter case counts: the type must contain "Energetica"
    // with its capital.
    E(c, Elementi::dxLayoutControlCERTIFICAZIONIGroupENERGETICA)
        .setVisibile(TestoRichiesto(c.CERTIFICAZIONI, "TIPOLOGIA").contains(QLatin1String("Energetica")));
}

// One handler for two flags, each enabling its own text. The field name may come in any letter
// case, and a name other than these two changes nothing.
void FieldATTESTAZIONEURBANISTICAChange(ContestoLayout &c, const QString &cCampo)
{
    if (cCampo.toUpper() == QLatin1String("ATTESTAZIONEURBANISTICA"))
        E(c, Elementi::dxLayoutControlIMMOBILIItemATTESTAZIONEURBANISTICATESTO)
            .setAbilitato(FlagRichiesto(c.IMMOBILI, "ATTESTAZIONEURBANISTICA"));
    else if (cCampo.toUpper() == QLatin1String("ATTESTAZIONECATASTALE"))
        E(c, Elementi::dxLayoutControlIMMOBILIItemATTESTAZIONECATASTALETESTO)
            .setAbilitato(FlagRichiesto(c.IMMOBILI, "ATTESTAZIONECATASTALE"));
}
