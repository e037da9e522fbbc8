/*
 * Builds the two tables a survey is read into and supplies what a new property row needs. Both
 * tables are stripped and defined afresh, so the same object can be used for one survey after
 * another. For a row, the defaults come first; ElencoImmobiliVisura then ties it to a target entry
 * by municipality, province and type, adding the entry when none fits.
 */
#include "imports/lettori/tabellevisura.h"

#include "platform/dataset/clientdataset.h"

namespace {

// The table is closed before its definitions are cleared. Without the clearing, a second creation
// would add the same fields to those already there.
void ricrea(ClientDataSet &tabella)
{
    if (tabella.isActive())
        tabella.close();
    tabella.clearIndexes();
    tabella.clearFields();
}

} // namespace

void CreaTabellaImmobiliVisura(ClientDataSet &tabella)
{
    ricrea(tabella);
    struct Campo {
        const char *nome;
        FieldType tipo;
        int dimensione;
    };
    // The reader finds these fields by name, so a renamed one must change there too. Dimension is
    // the text length for strings.
    static const Campo campi[] = {
        {"PROG", ftAutoInc, 0},
        {"CATASTO", ftWideString, 2},
        {"COMUNE", ftWideString, 100},
        {"PROVINCIA", ftWideString, 2},
        {"SEZIONE", ftWideString, 10},
        {"FOGLIO", ftWideString, 10},
        {"MAPPALE", ftWideString, 10},
        {"SUB", ftWideString, 10},
        {"ZONA", ftWideString, 10},
        {"CATEGORIA", ftWideString, 10},
        {"CLASSE", ftWideString, 10},
        {"CONSISTENZA", ftWideString, 30},
        {"RENDITA", ftBCD, 2},
        {"RAL", ftBCD, 2},
        {"UBICAZIONE", ftWideString, 80},
        {"NCIVICO", ftWideString, 10},
        {"PIANO", ftWideString, 5},
        {"OSSERVAZIONI", ftWideString, 105},
        {"OSSERVAZIONI2", ftWideString, 105},
        {"OSSERVAZIONI3", ftWideString, 105},
        {"DIRITTO", ftWideString, 20},
        {"DIVENDO", ftInteger, 0},
        {"DIVORE", ftInteger, 0},
        {"GRAFFATO", ftInteger, 0},
        {"IMPORT", ftBoolean, 0},
        {"SUPCAT", ftBCD, 2},
        {"QUOTA", ftWideString, 20},
        {"ETA", ftInteger, 0},
        {"VALORESTIMATOUNITERRENO", ftBCD, 2},
        {"UBICAZIONE2", ftWideString, 80},
        {"CONSISTENZA2", ftWideString, 30},
        {"SUPCAT2", ftBCD, 2},
        {"RENDITA2", ftBCD, 2},
        {"RAL2", ftBCD, 2},
        {"PORZIONE", ftWideString, 2},
        {"PORZIONE2", ftWideString, 2},
        {"IDIMMOBILE", ftInteger, 0},
        {"TIPOIMMOBILE", ftInteger, 0},
    };
    for (const Campo &c : campi)
        tabella.addField(QString::fromLatin1(c.nome), c.tipo, c.dimensione);
    tabella.addIndex(
        QStringLiteral("PrimaryIndex"), QStringLiteral("PROG"), IndexOption::Primary | IndexOption::Unique);
    // Many rows share cadastre and municipality; PROG at the end makes the key unique, as the
    // index demands.
    tabella.addIndex(QStringLiteral("CatastoIndex"), QStringLiteral("CATASTO;COMUNE;PROG"), IndexOption::Unique);
    tabella.createDataSet();
    // With this index active the rows follow PROG, so the first row is the first one read, which
    // gets the address in a survey per property.
    tabella.setIndexName(QStringLiteral("PrimaryIndex"));
}

void CreaTabellaSoggettiVisura(ClientDataSet &tabella)
{
    ricrea(tabella);
    tabella.addField(QStringLiteral("PROG"), ftAutoInc);
    tabella.addField(QStringLiteral("COGNOME"), ftWideString, 100);
    tabella.addField(QStringLiteral("NOME"), ftWideString, 100);
    tabella.addField(QStringLiteral("DDINAS"), ftDate);
    tabella.addField(QStringLiteral("LDINAS"), ftWideString, 100);
    tabella.addField(QStringLiteral("CODICEFISCALE"), ftWideString, 16);
    tabella.addField(QStringLiteral("SELEZIONE"), ftBoolean);
    // PROG keeps the key unique for people without a code, whose CODICEFISCALE is empty.
    tabella.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("CODICEFISCALE;PROG"),
        IndexOption::Primary | IndexOption::Unique);
    tabella.createDataSet();
    tabella.setIndexName(QStringLiteral("PrimaryIndex"));
}

void ValoriInizialiRigaVisura(ClientDataSet &tabella)
{
    tabella.fieldByName(QStringLiteral("DIVENDO")).setAsInteger(1);
    tabella.fieldByName(QStringLiteral("DIVORE")).setAsInteger(1);
    tabella.fieldByName(QStringLiteral("QUOTA")).setAsString(QStringLiteral("1/1"));
    tabella.fieldByName(QStringLiteral("DIRITTO")).setAsString(QStringLiteral("PIENA PROPRIETA'"));
}

int ElencoImmobiliVisura::AggiungiVoceImmobile(const QString &cComune, const QString &cProvincia, int nTipo)
{
    // The number shown and the value come from the same n. With count() at 2, "ALFA", "AA" and
    // type 1 give "3) ALFA (AA)", image 0 and value -3.
    const int n = count() + 1;
    VoceImmobileVisura voce;
    voce.cDescrizione = cComune.isEmpty() ? QStringLiteral("%1) Immobile").arg(n)
                                          : QStringLiteral("%1) %2 (%3)").arg(n).arg(cComune, cProvincia);
    voce.nImmagine = nTipo == 1 ? 0 : 1;
    voce.nValore = -n;
    m_voci.append(voce);
    return voce.nValore;
}

void ElencoImmobiliVisura::AssegnaGruppoImmobile(ClientDataSet &riga, int nIndiceTipo)
{
    // Municipality and province are read from the row, so they must be set before this call.
    const QString cComune = riga.fieldByName(QStringLiteral("COMUNE")).asString();
    const QString cProvincia = riga.fieldByName(QStringLiteral("PROVINCIA")).asString();
    const QString cEtichetta
        = cComune.isEmpty() ? QStringLiteral("Immobile") : cComune + QStringLiteral(" (") + cProvincia + u')';
    int nValore = 0;
    bool lTrovata = false;
    for (const VoceImmobileVisura &voce : std::as_const(m_voci)) {
        // The description opens with its number, as in "3) ALFA (AA)", so the label is looked for
        // inside it. nIndiceTipo counts from 0 like nImmagine, while the types passed on and
        // stored count from 1.
        if (voce.nImmagine == nIndiceTipo && voce.cDescrizione.contains(cEtichetta)) {
            nValore = voce.nValore;
            lTrovata = true;
            break;
        }
    }
    if (!lTrovata)
        nValore = AggiungiVoceImmobile(cComune, cProvincia, nIndiceTipo + 1);
    riga.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nValore);
    riga.fieldByName(QStringLiteral("TIPOIMMOBILE")).setAsInteger(nIndiceTipo + 1);
}
