/*
 * Holds the fixed wiring of an open document's tables: the events bound to them, the display text
 * a field gets, the detail groups, and the freeze and save orders. Callers pass a table id, with a
 * field name and type for display texts, and get back a rule or a view over constant rows; no
 * dataset is touched. The event rows, the two orders and the two switches by table are independent
 * of one another. A table added to the document must therefore be considered in all of them.
 */
#include "legamipratica.h"

#include "platform/dataset/clientdataset.h"

#include <QStringList>

namespace {

using T = DocTable;

// The flags follow the order of LegameTabella: post, delete, scroll. GIUDIZICONFORMITA, for
// instance, binds scroll alone, and LOTTI is listed with no event. A table should have one row,
// since legameTabella() stops at the first match.
constexpr LegameTabella tabelle[] = {
    {T::DATI, true, true, false},
    {T::IMPOSTAZIONISTAMPA, true, false, false},
    {T::LOTTI, false, false, false},
    {T::IMMOBILI, true, true, true},
    {T::DATICATASTALI, true, true, true},
    {T::SOGGETTI, true, true, true},
    {T::PERIZIA, true, true, false},
    {T::IPOCATASTALE, true, true, true},
    {T::URBANISTICA, true, true, true},
    {T::ATTI, true, true, true},
    {T::CERTIFICAZIONI, true, true, true},
    {T::ALTRO, true, true, true},
    {T::SERVITU, true, true, false},
    {T::SOPRALLUOGHI, true, true, true},
    {T::SUPERFICI, true, true, true},
    {T::COEFFICIENTI, true, true, true},
    {T::DOCFOTO, true, true, true},
    {T::VINCOLI, true, true, false},
    {T::PROFESSIONISTA, true, false, false},
    {T::MCA, true, true, false},
    {T::VALORICARATTERISTICHE, true, false, false},
    {T::STATOPOSSESSO, true, true, true},
    {T::FORMALITA, true, true, true},
    {T::GIUDIZICONFORMITA, false, false, true},
    {T::ONERIREGOLARIZZAZIONE, false, false, true},
    {T::SPESE, true, true, true},
};

// Position is meaning here: index i is slot i + 1, so PERIZIA at index 2 is slot 3. DATI, LOTTI,
// SERVITU, VALORICARATTERISTICHE and ONERIREGOLARIZZAZIONE have no slot.
constexpr DocTable congelate[] = {T::IMMOBILI, T::SOGGETTI, T::PERIZIA, T::VINCOLI, T::IPOCATASTALE, T::URBANISTICA,
    T::DATICATASTALI, T::ATTI, T::CERTIFICAZIONI, T::ALTRO, T::SOPRALLUOGHI, T::SUPERFICI, T::COEFFICIENTI, T::DOCFOTO,
    T::PROFESSIONISTA, T::IMPOSTAZIONISTAMPA, T::MCA, T::STATOPOSSESSO, T::FORMALITA, T::GIUDIZICONFORMITA, T::SPESE};
// Stops the build when an entry put before PERIZIA shifts it, because slotPerizia would then point
// at another table.
static_assert(std::size(congelate) == 21 && congelate[slotPerizia - 1] == T::PERIZIA);

// DATI comes first and LOTTI last. The sequence differs from both lists above, so it cannot be
// derived from either of them.
constexpr DocTable salvataggio[] = {T::DATI, T::SOGGETTI, T::IMMOBILI, T::DATICATASTALI, T::PERIZIA, T::IPOCATASTALE,
    T::URBANISTICA, T::ATTI, T::CERTIFICAZIONI, T::ALTRO, T::SERVITU, T::SOPRALLUOGHI, T::SUPERFICI, T::COEFFICIENTI,
    T::DOCFOTO, T::VINCOLI, T::PROFESSIONISTA, T::IMPOSTAZIONISTAMPA, T::MCA, T::VALORICARATTERISTICHE,
    T::STATOPOSSESSO, T::FORMALITA, T::GIUDIZICONFORMITA, T::ONERIREGOLARIZZAZIONE, T::SPESE, T::LOTTI};
static_assert(std::size(salvataggio) == 26);

bool tra(const QString &cCampo, std::initializer_list<const char *> nomi)
{
    // Whole names are compared, ignoring case: "supcomm" matches SUPCOMM, while SUPCOMM2 would
    // not.
    for (const char *nome : nomi) {
        if (cCampo.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<TestoCampo> testoImmobili(const QString &cCampo, FieldType tipo)
{
    // The type decides before the name does: memos are settled here, and anything else that is not
    // ftBCD leaves with no display text. The name lists below therefore see decimal fields alone.
    if (tipo == ftWideMemo)
        return TestoCampo::Memo;
    if (tipo != ftBCD)
        return std::nullopt;
    if (tra(cCampo, {"COEFFGLOBALE", "SUPCOMM"}))
        return TestoCampo::NumeroZero;
    if (tra(cCampo,
            {"VALOREMEDIOUNI", "VALORESTIMATOUNI", "VALORECATASTALETOT", "VALOREVAMTOT", "VALOREOMITOT",
                "VALOREMEDIOTOT", "VALORESTIMATOTOT", "REDDITONETTOANNUALE", "VALORESTIMATORED", "VALOREAREAUNI",
                "COSTOCOSTRUZIONEUNI", "VALORESTIMATOCOS", "IMPORTOADEGUAMENTI", "IMPORTOMIGLIORAMENTI",
                "VALOREMONOPARAMETRICO", "COSTOCOSTRUZIONETOT", "CA_SPESETECNICHE", "CA_ONERI", "CA_UTILI",
                "CA_SOMMACOSTO", "VALOREAREATOT", "CA_UTILEPROMOTORE", "CA_VALORENUOVO", "CA_DEPREZZAMENTO",
                "CA_LAVORIMANCANTI", "CA_VALORECOMMFINALE", "CA_TOTALESAL"}))
        return TestoCampo::Importo;
    if (tra(cCampo, {"SAGGIOCAPITALIZZAZIONE"}))
        return TestoCampo::Percentuale;
    // Decimal fields not named above fall back to the plain number text, so a new amount field
    // must be added to the list to be shown as one.
    return TestoCampo::Numero;
}

} // namespace

std::span<const LegameTabella> legamiTabelle()
{
    return tabelle;
}

const LegameTabella &legameTabella(DocTable tabella)
{
    // A linear search is enough for a list this short, and it keeps the rows free to stand in any
    // order.
    for (const LegameTabella &l : tabelle) {
        if (l.tabella == tabella)
            return l;
    }
    static const LegameTabella nessuno {tabella, false, false, false};
    return nessuno;
}

const char *nomeTestoCampo(TestoCampo testo)
{
    // With no default case, a compiler can warn when an enumerator is added without a name. The
    // empty text after the switch serves values outside the enum.
    switch (testo) {
    case TestoCampo::Numero:
        return "TestoCampoNumero";
    case TestoCampo::NumeroZero:
        return "TestoCampoNumeroZero";
    case TestoCampo::Importo:
        return "TestoCampoImporto";
    case TestoCampo::Percentuale:
        return "TestoCampoPercentuale";
    case TestoCampo::PercentualeNonZero:
        return "TestoCampoPercentualeNonZero";
    case TestoCampo::Memo:
        return "TestoCampoMemo";
    case TestoCampo::Documento:
        return "TestoCampoDocumento";
    }
    return "";
}

std::optional<TestoCampo> testoCampo(DocTable tabella, const QString &cCampo, FieldType tipo)
{
    const bool decimale = tipo == ftBCD;
    const bool memo = tipo == ftWideMemo;
    // A missing result means the field keeps its plain text. The cases differ in whether they look
    // at type, name or both, so a table must join a shared group only if its memos and decimals
    // follow the same rule.
    switch (tabella) {
    case T::DATI:
        if (!decimale)
            return std::nullopt;
        return tra(cCampo, {"SAGGIOVARIAZIONESEMESTRALE"}) ? TestoCampo::Percentuale : TestoCampo::Numero;
    case T::LOTTI:
        if (!decimale)
            return std::nullopt;
        // Unlike most cases here, the remaining decimals of LOTTI are amounts, not plain numbers.
        return tra(cCampo, {"PERCRIDUZIONEOCCUPAZIONE", "PERCRIDUZIONEVALORE"}) ? TestoCampo::Percentuale
                                                                                : TestoCampo::Importo;
    case T::IMMOBILI:
        return testoImmobili(cCampo, tipo);
    case T::DATICATASTALI:
        if (memo)
            return TestoCampo::Memo;
        return decimale ? std::optional(TestoCampo::Numero) : std::nullopt;
    case T::SOGGETTI:
    case T::PERIZIA:
    case T::COEFFICIENTI:
    case T::FORMALITA:
    case T::ONERIREGOLARIZZAZIONE:
    case T::SPESE:
        return decimale ? std::optional(TestoCampo::Numero) : std::nullopt;
    case T::SOPRALLUOGHI:
    case T::DOCFOTO:
        return memo ? std::optional(TestoCampo::Memo) : std::nullopt;
    case T::SUPERFICI:
        if (memo)
            return TestoCampo::Memo;
        if (!decimale)
            return std::nullopt;
        return tra(cCampo, {"COEFFICIENTE"}) ? TestoCampo::PercentualeNonZero : TestoCampo::Numero;
    case T::PROFESSIONISTA:
        // The type is not consulted for this table: the two fields are recognised by name whatever
        // type they have.
        if (tra(cCampo, {"ASSICURAZIONEMASSIMALE"}))
            return TestoCampo::Importo;
        if (tra(cCampo, {"TIPODOC"}))
            return TestoCampo::Documento;
        return std::nullopt;
    case T::MCA:
        if (!decimale)
            return std::nullopt;
        // PREZZO is matched as a prefix, so a decimal field such as PREZZO1 becomes an amount
        // without being listed.
        if (cCampo.startsWith(QLatin1String("PREZZO"), Qt::CaseInsensitive) || tra(cCampo, {"SCARTOASSOLUTO"}))
            return TestoCampo::Importo;
        if (tra(cCampo, {"SCARTOPERCENTUALE", "PERCENTUALEPIANO"}))
            return TestoCampo::Percentuale;
        return TestoCampo::Numero;
    default:
        return std::nullopt;
    }
}

bool haGruppoDettaglio(DocTable tabella)
{
    // This set is separate from the scroll flags: SERVITU and VINCOLI have a detail group but no
    // scroll binding, while IMMOBILI and COEFFICIENTI are the reverse.
    switch (tabella) {
    case T::SOGGETTI:
    case T::DATICATASTALI:
    case T::IPOCATASTALE:
    case T::URBANISTICA:
    case T::ATTI:
    case T::CERTIFICAZIONI:
    case T::ALTRO:
    case T::SERVITU:
    case T::SOPRALLUOGHI:
    case T::SUPERFICI:
    case T::DOCFOTO:
    case T::VINCOLI:
    case T::STATOPOSSESSO:
    case T::FORMALITA:
    case T::SPESE:
        return true;
    default:
        return false;
    }
}

std::span<const DocTable> tabelleCongelate()
{
    return congelate;
}

std::span<const DocTable> ordineSalvataggio()
{
    return salvataggio;
}
