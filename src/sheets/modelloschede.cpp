/*
 * Prepares the contents that the valuation sheet outputs have in common, as plain structures free
 * of any layout. ElencoImmobiliSchede gives the property ids in print order; CreaRiepilogoTotali
 * walks such a list, numbers the properties with NumeroNelLotto and adds up their values. The
 * heading functions turn a property's record and its cadastral rows into ready texts. The datasets
 * belong to the caller and are moved while they are read, so their position afterwards is not the
 * one they had before.
 */
#include "modelloschede.h"

#include "common/numeri_date.h"
#include "common/testi.h"
#include "composition/frasicomuni.h"
#include "platform/dataset/clientdataset.h"
#include "store/operazionipratica.h"
#include "store/tabellaperid.h"
#include "valuation/tabellevalutazione.h"

#include <QDir>

namespace {

// A missing field and a null both read as 0, so the sums and comparisons below need no test of
// their own.
double ValoreCampo(const ClientDataSet &ds, const QString &cCampo)
{
    const Field *f = ds.findField(cCampo);
    return f && !f->isNull() ? f->asFloat() : 0;
}

qint64 InteroCampo(const ClientDataSet &ds, const char *campo)
{
    const Field *f = ds.findField(QString::fromLatin1(campo));
    return f && !f->isNull() ? f->asInteger() : 0;
}

} // namespace

QStringList ElencoImmobiliSchede(const QString &cArchivioPath, int nIDLotto)
{
    QStringList lista;
    ElencoImmobiliOrdinati(cArchivioPath, lista);
    // Without a lot the list is complete as it stands, and the table is not opened.
    if (nIDLotto < 1)
        return lista;
    ClientDataSet immobili;
    ApriTabellaPerId(immobili, cArchivioPath, QStringLiteral("IMMOBILI.XML"));
    immobili.setFilter(QStringLiteral("IDLOTTO=%1").arg(nIDLotto));
    immobili.setFiltered(true);
    // Going backwards keeps the indexes still to be visited valid after a removal, and the print
    // order is unchanged. The filter is what makes findKey fail for properties of other lots.
    for (qsizetype i = lista.size() - 1; i >= 0; --i) {
        if (!immobili.findKey({lista.at(i).toLongLong()}))
            lista.removeAt(i);
    }
    return lista;
}

// Only the previous lot is remembered, so the list must be grouped by lot: lots 3, 3, 5 give 1, 2,
// 1, but a later return to 3 would start again from 1. A first property with lot 0 matches the
// initial state and still gets 1, because the counter starts at 0.
int NumeroNelLotto::prossimo(qint64 nIdLotto)
{
    if (nIdLotto != m_nLotto) {
        m_nLotto = nIdLotto;
        m_n = 1;
    } else {
        ++m_n;
    }
    return m_n;
}

QString NomeImmobile(int n)
{
    return QStringLiteral("IMMOBILE «%1»").arg(n);
}

QString TestoImportoScheda(double nImporto)
{
    return QStringLiteral("€ ") + FormattaNumero(nImporto, 2);
}

RiepilogoTotali CreaRiepilogoTotali(ClientDataSet &immobili, const ClientDataSet &dati,
    const ClientDataSet &impostazioni, const QStringList &aImmobili, bool lFiltroLotto,
    const std::function<QString(qint64 nIdLotto)> &descrizioneLotto)
{
    const auto trova
        = [&immobili](const QString &cId) { return immobili.locate(QStringLiteral("IDUNICO"), {cId.toLongLong()}); };
    // A value column is worth showing only if at least one listed property has an amount above
    // zero in it. The search moves immobili.
    const auto qualcunoSopraZero = [&](const QString &cCampo) {
        for (const QString &cId : aImmobili) {
            if (trova(cId) && ValoreCampo(immobili, cCampo) > 0)
                return true;
        }
        return false;
    };
    const bool lCatastale = FlagOFalso(impostazioni, "STAMPAVALORECAT");
    // The flags are tested first, so the properties are searched only when the document asks for
    // this column.
    const bool lOMI = FlagOFalso(dati, "CALCOLAVALORIOMI") && FlagOFalso(impostazioni, "STAMPAVALOREOMI")
        && qualcunoSopraZero(QStringLiteral("VALOREOMITOT"));
    const bool lVAM = FlagOFalso(impostazioni, "STAMPAVALOREVAM") && qualcunoSopraZero(QStringLiteral("VALOREVAMTOT"));
    const Metodologia metodi = Metodologia::DaValore(InteroCampo(dati, "METODOLOGIA"));

    RiepilogoTotali r;
    const auto colonna = [&r](bool lPresente, const char *campo, const char *riga1, const char *riga2) {
        if (!lPresente)
            return;
        const QString c1 = QString::fromUtf8(riga1);
        const QString c2 = QString::fromUtf8(riga2);
        r.colonne.push_back({QString::fromLatin1(campo), c1, c2, c1 + u' ' + c2});
    };
    colonna(lCatastale, "VALORECATASTALETOT", "Valore", "catastale");
    colonna(lOMI, "VALOREOMITOT", "Valore", "OMI");
    colonna(lVAM, "VALOREVAMTOT", "Valore", "VAM");
    colonna(metodi.lCapitalizzazione, "VALORESTIMATORED", "Valore per", "capitalizzazione");
    colonna(metodi.lCostApproach, "VALORESTIMATOCOS", "Valore di", "costo");
    colonna(metodi.lConfrontoDiretto, "VALOREMEDIOTOT", "Valore medio", "di mercato");
    // These two columns are added whatever the settings, so the summary has at least two columns.
    colonna(true, "VALORESTIMATOTOT", "Valore", "stimato");
    colonna(true, "VALORESTIMATOTOTROUND", "Valore", "arrotondato");

    // Sized once the columns are settled: the same index c links a column, a row's value and its
    // total.
    r.totali.assign(r.colonne.size(), 0.0);
    NumeroNelLotto numero;
    for (const QString &cId : aImmobili) {
        // An id that is not found takes no row and no number: of three ids in one lot with the
        // second missing, the others become «1» and «2».
        if (!trova(cId))
            continue;
        const qint64 nLotto = InteroCampo(immobili, "IDLOTTO");
        RigaRiepilogo riga;
        riga.cEtichetta = NomeImmobile(numero.prossimo(nLotto));
        if (!lFiltroLotto && descrizioneLotto) {
            if (const QString cLotto = descrizioneLotto(nLotto); !cLotto.isEmpty())
                riga.cEtichetta = cLotto + QStringLiteral(" - ") + riga.cEtichetta;
        }
        for (size_t c = 0; c < r.colonne.size(); ++c) {
            riga.valori.push_back(ValoreCampo(immobili, r.colonne[c].cCampo));
            // Each total adds up its own column, so the total of the last column is the sum of the
            // amounts in it and is not derived from the column before.
            r.totali[c] += riga.valori.back();
        }
        r.righe.push_back(std::move(riga));
    }
    return r;
}

QString TestoIdentificazioneCatastale(ClientDataSet &datiCatastali)
{
    QString cTesto;
    QString cUltimoFoglio;
    for (datiCatastali.first(); !datiCatastali.eof(); datiCatastali.next()) {
        const QString cFoglio = TestoOVuoto(datiCatastali, "FOGLIO").trimmed();
        const QString cMappale = TestoOVuoto(datiCatastali, "MAPPALE").trimmed();
        const QString cSub = TestoOVuoto(datiCatastali, "SUB").trimmed();
        // The sheet is written only when it differs from that of the preceding rows; a row with a
        // blank sheet continues the current one. Rows 5/10/1 and 5/10/2 give "Fg. 5, num. 10, sub.
        // 1, num. 10, sub. 2": the parcel number is repeated for each row that has one.
        if (!cFoglio.isEmpty() && cFoglio != cUltimoFoglio) {
            if (!cTesto.isEmpty())
                cTesto += QStringLiteral("; ");
            cTesto += QStringLiteral("Fg. ") + cFoglio;
            cUltimoFoglio = cFoglio;
        }
        if (!cMappale.isEmpty())
            cTesto += QStringLiteral(", num. ") + cMappale;
        if (!cSub.isEmpty())
            cTesto += QStringLiteral(", sub. ") + cSub;
    }
    return cTesto;
}

QString TestoModalitaSuperficie(const QString &cCodice)
{
    static const QStringList testi {QStringLiteral("Superficie interna netta - SIN"),
        QStringLiteral("Superficie interna lorda - SIL"), QStringLiteral("Superficie esterna lorda - SEL"),
        QStringLiteral("Sistema italiano di misurazione - SIM"), QStringLiteral("Allegato C del DPR 138/1998")};
    bool lNumero = false;
    const int n = cCodice.trimmed().toInt(&lNumero);
    // Codes count from 1 and the list from 0, so "3" picks the entry at index 2, SEL. The range is
    // checked before the list is read.
    return lNumero && n >= 1 && n <= testi.size() ? testi.at(n - 1) : QString();
}

IntestazioneScheda CreaIntestazioneScheda(
    const ClientDataSet &immobile, ClientDataSet &datiCatastali, int n, const QString &cLotto)
{
    IntestazioneScheda h;
    h.n = n;
    h.cLotto = cLotto;
    h.cComune = PulisciTitolo(TestoOVuoto(immobile, "COMUNE")) + TraParentesi(TestoOVuoto(immobile, "PROVINCIA"));
    h.cFrazione = TestoOVuoto(immobile, "FRAZIONE");
    const QString cVia = TestoOVuoto(immobile, "INDIRIZZO");
    // Without a street both address texts stay empty, even if a house number or floor is present.
    // With "Via Roma", 5, floor 2 and unit 3 the short form is "Via Roma n. 5" and the full one
    // "Via Roma n. 5 piano 2 int. 3".
    if (!cVia.isEmpty()) {
        const QString cCivico = TestoOVuoto(immobile, "NCIVICO");
        h.cIndirizzo = cVia + (cCivico.isEmpty() ? QString() : QStringLiteral(" n. ") + cCivico);
        h.cIndirizzoCompleto = cVia;
        for (const auto &[campo, cPrima] : {std::pair {"NCIVICO", " n. "}, std::pair {"PIANO", " piano "},
                 std::pair {"SCALA", " scala "}, std::pair {"INTERNO", " int. "}}) {
            if (const QString cParte = TestoOVuoto(immobile, campo); !cParte.isEmpty())
                h.cIndirizzoCompleto += QString::fromLatin1(cPrima) + cParte;
        }
    }
    h.cDatiCatastali = TestoIdentificazioneCatastale(datiCatastali);
    // The surface standard is filled in for TIPO 1 only; for other properties the text stays
    // empty, which means no line.
    if (InteroCampo(immobile, "TIPO") == 1)
        h.cModalitaSuperficie = TestoModalitaSuperficie(TestoOVuoto(immobile, "TIPOCALCOLOSUP"));
    return h;
}

QString TitoloScheda(bool lTuttiImmobili, int n)
{
    return lTuttiImmobili ? QStringLiteral("SCHEDA DI VALUTAZIONE - ") + NomeImmobile(n)
                          : QStringLiteral("SCHEDA DI VALUTAZIONE");
}

QString TitoloSchedaPerizia(const QString &cTitoloComando, int n)
{
    return cTitoloComando + QStringLiteral(" - ") + NomeImmobile(n);
}

QString TitoloSchedaPeriziaSenzaSalto(const QString &cTitoloComando, int n)
{
    return cTitoloComando + QStringLiteral(" IMMOBILE ---- «%1»").arg(n);
}

bool PosizionaImmobileScheda(ClientDataSet &IMMOBILI, const QString &cArchivioPath, int nId)
{
    // The table is loaded once and reused while it stays open, so later changes to the file are
    // not seen through the same dataset.
    if (!IMMOBILI.isActive()) {
        ApriTabellaPerId(IMMOBILI, cArchivioPath, QStringLiteral("IMMOBILI.XML"));
    }
    return IMMOBILI.findKey({nId});
}
