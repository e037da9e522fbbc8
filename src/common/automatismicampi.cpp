/*
 * Runs the command held in an editor's hint and fills fields of the current record from its other
 * fields or from a lookup table. EseguiAutomatismoCampo checks the editor and its binding, matches
 * the prefix and passes the rest of the hint to the command. Lookups move the current row of the
 * shared table and leave it there, while IdComuneImmobile only peeks at rows. Writes to a record
 * go through scriviCampo, which starts an edit when needed.
 */
#include "automatismicampi.h"

#include "codicefiscale.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/fieldbinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>
#include <algorithm>
#include <optional>

namespace {

const char *const kHint = "hint";
const char *const kShowHint = "showHint";

// The record can take a value: the dataset is open and has a record, or one is being inserted.
bool haRecord(const ClientDataSet &dataSet)
{
    return dataSet.isActive() && (dataSet.state() != DataSetState::Browse || !dataSet.isEmpty());
}

// Calls edit() only from Browse, so a record already being inserted or edited keeps its pending
// values.
void scriviCampo(Field &campo, const QString &valore)
{
    ClientDataSet &ds = campo.dataSet();
    if (ds.state() == DataSetState::Browse)
        ds.edit();
    campo.setAsString(valore);
}

// Moves the lookup table to the first row whose field equals the value; its views stay as they were.
bool trova(ClientDataSet &tabella, const QString &campo, const QString &valore)
{
    // An empty value finds nothing, even if some row has a blank name.
    if (valore.isEmpty() || !tabella.isActive() || !tabella.findField(campo))
        return false;
    const DisableControlsGuard sospesi(tabella);
    return tabella.locate(campo, {valore});
}

// The fields of items 1 and 2 of a lookup command, when the record can take a value.
bool campiDaTabella(const QStringList &campi, ClientDataSet &dataSet, Field *&origine, Field *&destinazione)
{
    if (campi.size() < 2 || !haRecord(dataSet))
        return false;
    origine = dataSet.findField(campi[0]);
    destinazione = dataSet.findField(campi[1]);
    return origine && destinazione;
}

// Field 2 of the record takes the table's field of the row named by field 1.
void copiaDaTabella(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet &tabella, const QString &chiave,
    const QString &valore, bool maiuscole)
{
    Field *origine = nullptr;
    Field *destinazione = nullptr;
    if (!campiDaTabella(campi, dataSet, origine, destinazione))
        return;
    // Capitals serve the search only; the origin field keeps its text. When no row matches, the
    // destination keeps its old value.
    const QString nome = maiuscole ? origine->asString().toUpper() : origine->asString();
    if (trova(tabella, chiave, nome) && tabella.findField(valore))
        scriviCampo(*destinazione, tabella.fieldByName(valore).asString());
}

// Read-only is tested for line edits alone; other widgets count as editable when enabled.
bool modificabile(const QWidget &editor)
{
    if (!editor.isEnabled())
        return false;
    const auto *testo = qobject_cast<const QLineEdit *>(&editor);
    return !testo || !testo->isReadOnly();
}

} // namespace

void ImpostaHint(QWidget &editor, const QString &cHint, bool lShowHint)
{
    editor.setProperty(kHint, cHint);
    editor.setProperty(kShowHint, lShowHint);
    // A hint that is not shown clears the status tip, so command text does not reach the user.
    editor.setStatusTip(lShowHint ? cHint : QString());
}

QString HintControllo(const QWidget &editor)
{
    return editor.property(kHint).toString();
}

bool ShowHintControllo(const QWidget &editor)
{
    return editor.property(kShowHint).toBool();
}

QStringList ListaCampiAutomatismo(const QString &cLista)
{
    // Dropping empty items shifts the later ones: "A;;B" gives A and B, so B becomes item 2.
    return cLista.split(u';', Qt::SkipEmptyParts);
}

void EseguiAutomatismoCampo(QWidget &editor, const ContestoAutomatismi &contesto)
{
    const QString hint = HintControllo(editor);
    // An unset showHint property reads as false, so a hint set without it is still taken as a
    // command.
    if (hint.isEmpty() || ShowHintControllo(editor) || qobject_cast<QCheckBox *>(&editor) || !modificabile(editor))
        return;

    const FieldBinding *binding = FieldBinding::of(&editor);
    // Null for an unbound editor or an inactive source. Every tipo() test then fails, which also
    // keeps binding->kind() from being reached through a null binding.
    ClientDataSet *ds
        = binding && binding->dataSource() && binding->dataSource()->isActive() ? binding->dataSet() : nullptr;
    const auto tipo = [&](std::initializer_list<FieldBinding::Kind> tipi) {
        return ds && std::find(tipi.begin(), tipi.end(), binding->kind()) != tipi.end();
    };
    const bool testo = tipo({FieldBinding::Kind::LineEdit, FieldBinding::Kind::NumberEdit});
    const bool ricerca = tipo({FieldBinding::Kind::LookupCombo});
    const bool combo = tipo({FieldBinding::Kind::ComboBox});

    // The match is case-sensitive and includes the first ";". The remainder is set only on a
    // match.
    const auto comando = [&](QLatin1String prefisso, QString &resto) {
        if (!hint.startsWith(prefisso))
            return false;
        resto = hint.mid(prefisso.size());
        return true;
    };
    QString resto;
    if (comando(QLatin1String("CALCOLACF;"), resto)) {
        if (testo)
            CalcolaCodiceFiscaleCampo(ListaCampiAutomatismo(resto), *ds, contesto.pComuni);
    } else if (comando(QLatin1String("TROVAPROVINCIA;"), resto)) {
        if (ricerca && contesto.pComuni)
            TrovaProvinciaCampo(ListaCampiAutomatismo(resto), *ds, *contesto.pComuni);
    } else if (comando(QLatin1String("CALCOLAVALOREIMMOBILE;"), resto)) {
        // This command gets the remainder unsplit; the installed function splits the list itself.
        if ((combo || testo) && contesto.CalcolaValoreCatastaleRiga)
            contesto.CalcolaValoreCatastaleRiga(resto, *ds);
    } else if (comando(QLatin1String("TROVACAP;"), resto)) {
        auto *linea = qobject_cast<QLineEdit *>(&editor);
        // An editor bound to a field fills the record. Only one with no binding at all takes the
        // text route, so a bound editor whose dataset is closed does nothing.
        if (testo && contesto.pComuni)
            TrovaCapCampo(ListaCampiAutomatismo(resto), *ds, *contesto.pComuni);
        else if (!binding && linea && contesto.pComuni)
            TrovaCapTesto(ListaCampiAutomatismo(resto), *linea, *contesto.pComuni);
    } else if (comando(QLatin1String("TROVACODICEUFFICIO;"), resto)) {
        if (ricerca && contesto.pUffici)
            TrovaCodiceUfficioCampo(ListaCampiAutomatismo(resto), *ds, *contesto.pUffici);
    }
}

void CalcolaCodiceFiscaleCampo(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet *pComuni)
{
    if (campi.size() < 6 || !haRecord(dataSet))
        return;
    QList<Field *> f;
    // All six fields are resolved before any work, so one missing name stops the command with the
    // record unchanged.
    for (int i = 0; i < 6; ++i) {
        f << dataSet.findField(campi[i]);
        if (!f.back())
            return;
    }
    if (campi.size() > 6) {
        // A seventh name the dataset lacks does not block the computation; only an existing field
        // that is false does.
        const Field *permesso = dataSet.findField(campi[6]);
        if (permesso && !permesso->asBoolean())
            return;
    }

    TCodiceFiscale calcolo;
    // Calcola moves the municipalities to the place of birth, so their views are held still
    // meanwhile. The guard is optional because the table may be missing or closed.
    std::optional<DisableControlsGuard> sospesi;
    if (pComuni && pComuni->isActive()) {
        sospesi.emplace(*pComuni);
        calcolo.SetDataSetCOMUNI(pComuni);
    }
    calcolo.SetCognome(f[0]->asString().toUpper());
    calcolo.SetNome(f[1]->asString().toUpper());
    calcolo.SetLuogodiNascita(f[2]->asString().toUpper());
    // Only MASCHILE and FEMMINILE give a day of birth; other text leaves the code incomplete.
    calcolo.SetSesso(f[3]->asString().toUpper());
    // A date that cannot be read shows an error message and is left empty, so no code is written.
    calcolo.SetDatadiNascita(f[4]->asString().toUpper());
    const QString codice = calcolo.Calcola().trimmed();
    sospesi.reset();
    // An incomplete code has a blank in place of its control character, so trimming leaves at most
    // 15 characters. With only the municipality missing, 11 remain: 3 + 3 + 2 + 1 + 2.
    if (codice.size() == 16)
        scriviCampo(*f[5], codice);
}

void TrovaProvinciaCampo(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet &comuni)
{
    // Unlike the postal and office code lookups, the name is searched as written, without
    // capitals.
    copiaDaTabella(campi, dataSet, comuni, QStringLiteral("COMUNE"), QStringLiteral("PROVINCIA"), false);
}

void TrovaCapCampo(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet &comuni)
{
    copiaDaTabella(campi, dataSet, comuni, QStringLiteral("COMUNE"), QStringLiteral("CAP"), true);
}

void TrovaCapTesto(const QStringList &campi, QLineEdit &editor, ClientDataSet &comuni)
{
    // The first two items are not used but must be non-empty, or the combo box name would not be
    // third.
    if (campi.size() < 3)
        return;
    const QComboBox *scelta = editor.window()->findChild<QComboBox *>(campi[2]);
    if (scelta && trova(comuni, QStringLiteral("COMUNE"), scelta->currentText())
        && comuni.findField(QStringLiteral("CAP")))
        editor.setText(comuni.fieldByName(QStringLiteral("CAP")).asString());
}

void TrovaCodiceUfficioCampo(const QStringList &campi, ClientDataSet &dataSet, ClientDataSet &uffici)
{
    copiaDaTabella(campi, dataSet, uffici, QStringLiteral("CITTA"), QStringLiteral("CODICE"), true);
}

int IdComuneImmobile(const ClientDataSet &immobili, ClientDataSet &comuni)
{
    const Field *comune = immobili.findField(QStringLiteral("COMUNE"));
    const Field *provincia = immobili.findField(QStringLiteral("PROVINCIA"));
    // The three columns are checked first because fieldByName below is called without a test of
    // its own.
    if (!comune || !provincia || !haRecord(immobili) || !comuni.isActive()
        || !comuni.findField(QStringLiteral("AUTOINC")) || !comuni.findField(QStringLiteral("COMUNE"))
        || !comuni.findField(QStringLiteral("PROVINCIA")))
        return -1;
    const QString nome = comune->asString();
    const QString sigla = provincia->asString();
    const int n = comuni.recordCount();
    const Field &nomeComune = comuni.fieldByName(QStringLiteral("COMUNE"));
    const Field &provinciaComune = comuni.fieldByName(QStringLiteral("PROVINCIA"));
    const Field &id = comuni.fieldByName(QStringLiteral("AUTOINC"));
    for (int p = 0; p < n; ++p) {
        // The field references are taken once; while riga lives they read row p, and the table's
        // position is unchanged afterwards.
        ClientDataSet::Peek riga(comuni, p);
        // Both texts must match exactly, case included, so namesakes in different provinces stay
        // apart. The first match wins.
        if (nomeComune.asString() == nome && provinciaComune.asString() == sigla)
            return id.asInteger();
    }
    return -1;
}
