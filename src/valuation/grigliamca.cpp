/*
 * Builds the description of the market-comparison grid as a tree of rows: plain rows first, then
 * categories for date, surfaces, characteristics and results, each holding its child rows. Titles,
 * visibility and read-only state come from the property record and the layout calculated from it;
 * the levels table supplies the entries of the drop-downs. Rows that do not apply are mostly kept
 * and hidden instead of left out. The functions write no data, but reading the levels moves that
 * table's cursor, which is put back afterwards.
 */
#include "grigliamca.h"

#include "calcoliprezzomca.h"
#include "calcolomca.h"
#include "common/letturecampi.h"
#include "mca_modello.h"
#include "platform/dataset/clientdataset.h"

namespace {

using E = EditorGrigliaMCA;

// The name is the field name and also the key by which the level kind is found, so it has to match
// the table's field exactly.
RigaGrigliaMCA riga(const QString &cCampo, const QString &cTitolo, E editor = E::Campo, bool lSolaLettura = false)
{
    RigaGrigliaMCA r;
    r.cNome = cCampo;
    r.cTitolo = cTitolo;
    r.editor = editor;
    r.lSolaLettura = lSolaLettura;
    return r;
}

// The children are taken by value and moved in, so a caller that is done with its list can hand it
// over without a copy.
RigaGrigliaMCA categoria(const QString &cNome, const QString &cTitolo, std::vector<RigaGrigliaMCA> figli)
{
    RigaGrigliaMCA r;
    r.lCategoria = true;
    r.cNome = cNome;
    r.cTitolo = cTitolo;
    r.figli = std::move(figli);
    return r;
}

// The drop-down of a level kind when the levels table has rows of it.
void assegnaLivelli(RigaGrigliaMCA &r, ClientDataSet *livelli)
{
    r.nTipoLivello = TipoLivelloCampoMCA(r.cNome);
    if (r.nTipoLivello == 0 || !livelli || !livelli->isActive())
        return;
    const Field *tipo = livelli->findField(QStringLiteral("TIPO"));
    const Field *id = livelli->findField(QStringLiteral("IDUNICO"));
    const Field *descrizione = livelli->findField(QStringLiteral("DESCRIZIONE"));
    if (!tipo || !id || !descrizione)
        return;
    // The scan moves the cursor of a table that belongs to the caller, so the position is saved
    // here and restored right after the loop. The three field pointers are looked up once and read
    // the current record at each step.
    const Bookmark segno = livelli->bookmark();
    std::vector<std::pair<qint64, VoceElencoMCA>> voci;
    for (livelli->first(); !livelli->eof(); livelli->next()) {
        if (tipo->asInteger() == r.nTipoLivello)
            voci.push_back({id->asInteger(), {id->asInteger(), descrizione->asString()}});
    }
    livelli->gotoBookmark(segno);
    // Entries are listed by ascending id, whatever the order of the table; equal ids keep their
    // table order. The id is held beside the entry just for this sort.
    std::stable_sort(voci.begin(), voci.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (auto &[n, voce] : voci)
        r.voci.push_back(std::move(voce));
    if (!r.voci.empty())
        r.editor = E::Elenco;
}

// The rows after a characteristic's value row.
std::vector<RigaGrigliaMCA> righeStandard(const CaratteristicaMCA &c, const RigheCaratteristicaMCA &layout, int nIndice)
{
    const QString s = QLatin1String(c.cSuffisso);
    std::vector<RigaGrigliaMCA> righe;
    righe.push_back(riga(QLatin1String(c.cCampoValore), QStringLiteral("Valore numerico"), E::Campo, true));
    righe.push_back(riga(QStringLiteral("DIFFERENZIALE") + s, QStringLiteral("Differenziale"), E::Campo, true));
    righe.push_back(
        riga(QStringLiteral("RAPPORTOMERCANTILE") + s, QStringLiteral("Rapporto mercantile"), E::Campo, true));
    righe.back().lVisibile = layout.lRapportoMercantileVisibile;
    righe.push_back(riga(QStringLiteral("PERCENTUALE") + s, QStringLiteral("Valore percentuale")));
    righe.back().lVisibile = layout.lPercentualeVisibile;
    if (c.lVetusta) {
        // Index 6 is the systems entry (Impianti) in the fixed order of characteristics. It
        // changes only the wording of the two age rows, not their fields.
        const bool lImpianti = nIndice == 6;
        const QString nbsp(QChar(0x00A0));
        righe.push_back(riga(QStringLiteral("PREZZONUOVO") + s, QStringLiteral("Prezzo al nuovo")));
        righe.push_back(riga(QStringLiteral("VETUSTA") + s,
            QStringLiteral("Vetustà") + nbsp
                + (lImpianti ? QStringLiteral("dell'impianto (anni)") : QStringLiteral("del servizio (anni)"))));
        righe.push_back(riga(QStringLiteral("VITA") + s,
            lImpianti ? QStringLiteral("Vita utile dell'impianto (anni)")
                      : QStringLiteral("Vita utile del servizio (anni)")));
        // Covers exactly the three rows just added: with four rows before them the size is 7 and
        // the loop runs over 4, 5 and 6. A row added inside this block needs the 3 adjusted.
        for (size_t i = righe.size() - 3; i < righe.size(); ++i)
            righe[i].lVisibile = layout.lVetustaVisibile;
    }
    righe.push_back(riga(QStringLiteral("PREZZOMARGINALEUNI") + s, QStringLiteral("Prezzo marginale unitario a m²")));
    righe.back().lVisibile = layout.lPrezzoMarginaleUnitarioVisibile;
    // This row stays visible in all cases; when the layout does not allow the price to be entered,
    // it is just read-only.
    righe.push_back(riga(QStringLiteral("PREZZOMARGINALE") + s, QStringLiteral("Prezzo marginale"), E::Campo,
        !layout.lPrezzoMarginaleModificabile));
    righe.push_back(riga(QLatin1String(c.cCampoPrezzo), QStringLiteral("Prezzo della caratteristica"), E::Campo, true));
    return righe;
}

// The position is the characteristic's index and must match the order of CaratteristicheMCA(): 0
// to 6 are the fixed ones, 7 to 11 the free ones. The index tests in the functions around it
// depend on the same order.
const char *const titoliCaratteristiche[nCaratteristicheMCA] = {"Livello di piano", "Stato di manutenzione generale",
    "Orientamento prevalente", "Affacci", "Panorama", "Servizi", "Impianti", "Caratteristica libera 1",
    "Caratteristica libera 2", "Caratteristica libera 3", "Caratteristica libera 4", "Caratteristica libera 5"};

// Makes one category: the characteristic's own input rows come first, then the standard rows. The
// hidden state is put on the category, so its children keep their own flags.
RigaGrigliaMCA categoriaCaratteristica(
    const ClientDataSet &IMMOBILI, ClientDataSet *livelli, const LayoutGrigliaMCA &layout, int i)
{
    const CaratteristicaMCA &c = CaratteristicheMCA()[size_t(i)];
    QString cTitolo = QString::fromUtf8(titoliCaratteristiche[i]);
    QString cValore;
    std::vector<RigaGrigliaMCA> righe;
    switch (i) {
    // The floor has three extra check boxes, but its level field must stay the first row, because
    // the drop-down is assigned to the front row after the switch.
    case 0:
        righe.push_back(riga(QStringLiteral("LIVELLODIPIANO"), QStringLiteral("Piano")));
        righe.push_back(riga(QStringLiteral("ASCENSORE"), QStringLiteral("Presenza ascensore"), E::Casella));
        righe.push_back(riga(QStringLiteral("ULTIMOPIANO"), QStringLiteral("Ultimo piano"), E::Casella));
        righe.push_back(riga(QStringLiteral("ATTICO"), QStringLiteral("Attico"), E::Casella));
        break;
    case 1:
        righe.push_back(riga(QStringLiteral("STATOMANUTENZIONE"), QStringLiteral("Stato di manutenzione")));
        break;
    default:
        if (i >= 7) {
            // Free characteristics start at 7, so index 7 reads label 0 and is numbered 1. A label
            // entered by the user names both the category and its first row; without one, the
            // category is "Caratteristica libera 1" and the row "Caratteristica <1>".
            const QString cEtichetta = layout.etichetteLibere[size_t(i - 7)];
            if (!cEtichetta.isEmpty())
                cTitolo = cEtichetta;
            cValore = cEtichetta.isEmpty() ? QStringLiteral("Caratteristica <%1>").arg(i - 6) : cEtichetta;
        } else {
            cValore = cTitolo;
        }
        righe.push_back(riga(QLatin1String(c.cCampoLivello), cValore));
    }
    // Must run before the standard rows are appended or at least on the front row: the level kind
    // is looked up by that row's field name, for example PANORAMA gives kind 3.
    assegnaLivelli(righe.front(), livelli);
    for (RigaGrigliaMCA &r : righeStandard(c, layout.caratteristiche[size_t(i)], i))
        righe.push_back(std::move(r));
    RigaGrigliaMCA cat = categoria(QStringLiteral("CATEGORIA") + QLatin1String(c.cSuffisso), cTitolo, std::move(righe));
    cat.lVisibile = layout.caratteristiche[size_t(i)].lCategoriaVisibile;
    Q_UNUSED(IMMOBILI);
    return cat;
}

// Serves the five secondary surfaces (n from 1 to 5) and the external one (n = 6), which differ
// only in the field suffix and the default title. For n = 2 the surface field is SUPSEC2, for n =
// 6 it is SUPEXT.
RigaGrigliaMCA categoriaGruppo(const ClientDataSet &IMMOBILI, ClientDataSet *livelli, int n)
{
    const QString g = n <= 5 ? QStringLiteral("SEC%1").arg(n) : QStringLiteral("EXT");
    const QString cCodice = TestoOVuoto(IMMOBILI, QStringLiteral("TIPOCALCOLOSUP") + g);
    const CalcoloPrezzoMCA t = CalcoloPrezzoMCADaCodice(cCodice);
    const QString cEtichetta = TestoOVuoto(IMMOBILI, QStringLiteral("ETICHETTASUP") + g);
    std::vector<RigaGrigliaMCA> righe;
    righe.push_back(riga(QStringLiteral("SUP") + g, QStringLiteral("Superficie m²")));
    // A surface that has a group assigned cannot be typed in. The flag is set before the drop-down
    // is assigned, which changes the editor but leaves the flag as it is.
    righe.back().lSolaLettura = !TestoOVuoto(IMMOBILI, QStringLiteral("GRUPPOSUP") + g).isEmpty();
    assegnaLivelli(righe.back(), livelli);
    righe.push_back(riga(QStringLiteral("VALORESUP") + g, QStringLiteral("Valore numerico"), E::Campo, true));
    righe.push_back(riga(QStringLiteral("DIFFERENZIALESUP") + g, QStringLiteral("Differenziale"), E::Campo, true));
    righe.push_back(
        riga(QStringLiteral("RAPPORTOMERCANTILESUP") + g, QStringLiteral("Rapporto mercantile"), E::Campo, true));
    // The calculation kind decides which input applies: the ratio for a calculated rate, the
    // percentage for the percentage kinds, the unit price for a price per m². The total marginal
    // price stays visible and can be edited only when the kind is a plain price.
    righe.back().lVisibile = t == CalcoloPrezzoMCA::SaggioCalcolato;
    righe.push_back(riga(QStringLiteral("PERCENTUALESUP") + g, QStringLiteral("Valore percentuale")));
    righe.back().lVisibile = CalcoloInPercentuale(t);
    righe.push_back(
        riga(QStringLiteral("PREZZOMARGINALEUNISUP") + g, QStringLiteral("Prezzo marginale unitario a m²")));
    righe.back().lVisibile = t == CalcoloPrezzoMCA::PrezzoAlMq;
    righe.push_back(riga(QStringLiteral("PREZZOMARGINALESUP") + g, QStringLiteral("Prezzo marginale"), E::Campo,
        t != CalcoloPrezzoMCA::Prezzo));
    righe.push_back(
        riga(QStringLiteral("PREZZOSUP") + g, QStringLiteral("Prezzo della caratteristica"), E::Campo, true));
    RigaGrigliaMCA cat = categoria(QStringLiteral("CATEGORIASUP") + g,
        cEtichetta.isEmpty()
            ? (n <= 5 ? QStringLiteral("Superficie secondaria %1").arg(n) : QStringLiteral("Superficie esterna"))
            : cEtichetta,
        std::move(righe));
    // The empty code is tested separately, so a surface with no calculation chosen stays hidden
    // whatever kind the conversion returns for an empty text.
    cat.lVisibile = !cCodice.isEmpty() && t != CalcoloPrezzoMCA::Escluso;
    return cat;
}

} // namespace

// The numbers are compared with the TIPO field of the levels table, so they are data values and
// cannot be renumbered freely; their order is not that of the characteristics (SERVIZI is 17). The
// match is exact and case-sensitive, and 0 means that the field has no levels.
int TipoLivelloCampoMCA(const QString &cCampo)
{
    static const std::pair<const char *, int> tipi[] = {{"LIVELLODIPIANO", 1}, {"STATOMANUTENZIONE", 2},
        {"PANORAMA", 3}, {"ORIENTAMENTO", 4}, {"AFFACCI", 5}, {"LIBERO1", 6}, {"LIBERO2", 7}, {"LIBERO3", 8},
        {"LIBERO4", 9}, {"LIBERO5", 10}, {"SUPSEC1", 11}, {"SUPSEC2", 12}, {"SUPSEC3", 13}, {"SUPSEC4", 14},
        {"SUPSEC5", 15}, {"SUPEXT", 16}, {"SERVIZI", 17}, {"IMPIANTI", 18}};
    for (const auto &[campo, tipo] : tipi) {
        if (cCampo == QLatin1String(campo))
            return tipo;
    }
    return 0;
}

// The order of the calls is the order of the rows in the grid. The levels table may be null, in
// which case no row becomes a drop-down. The result is a snapshot: after a change of labels,
// calculation kinds or order in the record it has to be built again.
std::vector<RigaGrigliaMCA> RigheGrigliaMCA(const ClientDataSet &IMMOBILI, ClientDataSet *VALORICARATTERISTICHE)
{
    const LayoutGrigliaMCA layout = CalcolaLayoutGrigliaMCA(IMMOBILI);
    std::vector<RigaGrigliaMCA> righe;
    // Kept in the tree but hidden, so the record's id has a row without being shown.
    righe.push_back(riga(QStringLiteral("IDUNICO"), QStringLiteral("IDUNICO")));
    righe.back().lVisibile = false;
    righe.push_back(riga(QStringLiteral("DESCRIZIONE"), QStringLiteral(" "), E::Etichetta, true));
    righe.push_back(riga(QStringLiteral("DESCRIZIONEESTESA"), QStringLiteral("Descrizione estesa"), E::Memo));
    righe.push_back(riga(QStringLiteral("PREZZO"), QStringLiteral("Prezzo di vendita"), E::Pulsante));
    righe.push_back(riga(QStringLiteral("ALLEGATI"), QStringLiteral("Allegati"), E::SoloPulsante));
    righe.push_back(riga(QStringLiteral("INCLUDI"), QStringLiteral("Includi immobile nel calcolo"), E::Casella));

    // Just the contract date can be entered here; the difference in months and the two prices are
    // read-only.
    righe.push_back(categoria(QStringLiteral("CATEGORIADATA"), QStringLiteral("Data del contratto"),
        {riga(QStringLiteral("DATA"), QStringLiteral("Data del contratto")),
            riga(QStringLiteral("DIFFERENZIALEDATA"), QStringLiteral("Differenziale (in mesi)"), E::Campo, true),
            riga(QStringLiteral("PREZZOMARGINALEDATA"), QStringLiteral("Prezzo marginale"), E::Campo, true),
            riga(QStringLiteral("PREZZODATA"), QStringLiteral("Prezzo della caratteristica"), E::Campo, true)}));
    // This row and the next are built as variables because their visibility has to be set before
    // they are copied into the category's list below.
    RigaGrigliaMCA formula
        = riga(QStringLiteral("FORMULASUPERFICIE"), QStringLiteral("Formula superficie commerciale"));
    formula.lVisibile = false;
    RigaGrigliaMCA principale
        = riga(QStringLiteral("SUPERFICIEPRINCIPALE"), QStringLiteral("Superficie principale m²"), E::Campo, true);
    principale.lVisibile = layout.lSuperficiePrincipaleVisibile;
    righe.push_back(categoria(QStringLiteral("CATEGORIASUPERFICIE"), QStringLiteral("Superficie"),
        {formula, riga(QStringLiteral("SUPERFICIE"), QStringLiteral("Superficie commerciale m²"), E::Pulsante),
            riga(QStringLiteral("PREZZOUNITARIO"), QStringLiteral("Prezzo unitario a m²"), E::Campo, true), principale,
            riga(QStringLiteral("DIFFERENZIALESUPERFICIE"), QStringLiteral("Differenziale"), E::Campo, true),
            riga(QStringLiteral("PREZZOMARGINALESUPERFICIE"), QStringLiteral("Prezzo marginale"), E::Campo, true),
            riga(QStringLiteral("PREZZOSUPERFICIE"), QStringLiteral("Prezzo della caratteristica"), E::Campo, true)}));
    // The sixth pass is the external surface. All six categories are added on each build, and
    // unused ones are hidden by their own calculation code.
    for (int n = 1; n <= 6; ++n)
        righe.push_back(categoriaGruppo(IMMOBILI, VALORICARATTERISTICHE, n));

    // The characteristics by their stored order; those without a position keep the fixed order after them.
    std::vector<bool> posti(nCaratteristicheMCA, false);
    // Negative entries mean no position, and a repeated index is taken at its first occurrence. An
    // order starting 4, -1, 4, 0 puts 4 and then 0 first.
    for (int i : layout.ordine) {
        if (i >= 0 && !posti[size_t(i)]) {
            posti[size_t(i)] = true;
            righe.push_back(categoriaCaratteristica(IMMOBILI, VALORICARATTERISTICHE, layout, i));
        }
    }
    // Adds what the stored order left out, so each characteristic appears exactly once even when
    // that order is empty or incomplete. In the example above, if nothing else is stored, 1, 2, 3
    // and 5 onwards follow.
    for (int i = 0; i < nCaratteristicheMCA; ++i) {
        if (!posti[size_t(i)])
            righe.push_back(categoriaCaratteristica(IMMOBILI, VALORICARATTERISTICHE, layout, i));
    }

    // Results close the grid, after the characteristics whatever their order, and all of them are
    // read-only.
    righe.push_back(categoria(QStringLiteral("CATEGORIARISULTATI"), QStringLiteral("Risultati"),
        {riga(QStringLiteral("PREZZOCORRETTO"), QStringLiteral("Prezzo corretto"), E::Campo, true),
            riga(QStringLiteral("PREZZOCORRETTOUNITARIO"), QStringLiteral("Prezzo corretto unitario al m²"), E::Campo,
                true),
            riga(QStringLiteral("PREZZOCORRETTOMEDIO"), QStringLiteral("Prezzo corretto medio"), E::Campo, true),
            riga(QStringLiteral("SCARTOPERCENTUALE"), QStringLiteral("Scarto %"), E::Campo, true),
            riga(QStringLiteral("SCARTOASSOLUTO"), QStringLiteral("Scarto assoluto"), E::Campo, true)}));
    return righe;
}
