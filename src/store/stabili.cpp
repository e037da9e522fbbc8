/*
 * Keeps the link between buildings and properties, which is held on both sides: the tagged text
 * list IDIMMOBILI in a building's row and the number IDSTABILE in a property's row. Adding and
 * associating write only the buildings table, first the chosen building's list and then the sweep
 * of the other rows; unlinking writes only the properties. The edits stay in the datasets until
 * SalvaStabili writes the buildings to their file.
 */
#include "stabili.h"

#include "platform/dataset/clientdataset.h"
#include "platform/spreadsheet/formula.h"
#include "platform/ui/scopeguard.h"

#include <QDir>

namespace {

const QString cIDIMMOBILI = QStringLiteral("IDIMMOBILI");
const QString cIDSTABILE = QStringLiteral("IDSTABILE");

// The list without the property's entries.
QString senzaImmobile(const QString &cIdImmobili, int nIdImmobile)
{
    // The list is rebuilt from the parsed ids, so repeated entries of the property go together:
    // "<3>\t<5>\t<3>\t" without 3 becomes "<5>\t".
    QString restanti;
    for (const int id : ImmobiliDelloStabile(cIdImmobili))
        if (id != nIdImmobile)
            restanti += VoceImmobileStabile(id);
    return restanti;
}

// Takes the property out of every building's list but one.
void togliDagliAltri(ClientDataSet &stabili, int nIdStabile, int nIdImmobile)
{
    // The scan moves the cursor; both callers count on their own building being current again
    // afterwards.
    const Bookmark posizione = stabili.bookmark();
    for (stabili.first(); !stabili.eof(); stabili.next()) {
        if (stabili.fieldByName(QStringLiteral("IDUNICO")).asInteger() == nIdStabile)
            continue;
        Field &membri = stabili.fieldByName(cIDIMMOBILI);
        if (!ImmobiliDelloStabile(membri.asString()).contains(nIdImmobile))
            continue;
        stabili.edit();
        membri.setAsString(senzaImmobile(membri.asString(), nIdImmobile));
        stabili.post();
    }
    if (stabili.bookmarkValid(posizione))
        stabili.gotoBookmark(posizione);
}

} // namespace

QString LetteraStabile(int nRiga)
{
    // The letters of a spreadsheet's column: A to Z, then AA.
    return columnName(nRiga - 1);
}

QList<int> ImmobiliDelloStabile(const QString &cIdImmobili)
{
    QList<int> ids;
    for (const QString &voce : cIdImmobili.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString v = voce.trimmed();
        if (!v.startsWith(QLatin1Char('<')) || !v.endsWith(QLatin1Char('>')))
            continue;
        bool ok = false;
        // "<12>" has 4 characters, so the 2 after the bracket are read: "12". An empty "<>" fails
        // the conversion and is skipped.
        const int id = v.mid(1, v.size() - 2).toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

QString VoceImmobileStabile(int nIdImmobile)
{
    return QStringLiteral("<%1>\t").arg(nIdImmobile);
}

void ApriStabili(ClientDataSet &stabili, const QString &cArchivioPath)
{
    stabili.close();
    stabili.loadFromFile(QDir(cArchivioPath).filePath(QStringLiteral("STABILI.XML")));
    stabili.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDUNICO"), IndexOption::Unique);
    stabili.setIndexName(QStringLiteral("PrimaryIndex"));
}

void SalvaStabili(ClientDataSet &stabili, const QString &cArchivioPath)
{
    // A row still in edit is posted first, so that its values reach the file.
    if (stabili.state() != DataSetState::Browse)
        stabili.post();
    stabili.mergeChangeLog();
    stabili.saveToFile(QDir(cArchivioPath).filePath(QStringLiteral("STABILI.XML")));
}

int AggiungiStabile(ClientDataSet &stabili, int nIdImmobile)
{
    stabili.append();
    stabili.fieldByName(cIDIMMOBILI).setAsString(VoceImmobileStabile(nIdImmobile));
    stabili.post();
    // IDUNICO is an autoincrement field, so the id is read once the row is posted; the sweep needs
    // it to spare this row.
    const int nId = stabili.fieldByName(QStringLiteral("IDUNICO")).asInteger();
    togliDagliAltri(stabili, nId, nIdImmobile);
    return nId;
}

bool AssociaImmobileAStabile(ClientDataSet &stabili, int nIdStabile, int nIdImmobile)
{
    if (!stabili.locate(QStringLiteral("IDUNICO"), {nIdStabile}))
        return false;
    Field &membri = stabili.fieldByName(cIDIMMOBILI);
    stabili.edit();
    membri.setAsString(membri.asString() + VoceImmobileStabile(nIdImmobile));
    stabili.post();
    togliDagliAltri(stabili, nIdStabile, nIdImmobile);
    return true;
}

int ScollegaImmobiliDaStabile(ClientDataSet &immobili, int nIdStabile)
{
    if (!immobili.isActive() || nIdStabile <= 0)
        return 0;
    // A pending edit is completed before the scan leaves its row.
    if (immobili.state() != DataSetState::Browse)
        immobili.post();
    const Bookmark corrente = immobili.bookmark();
    const DisableControlsGuard fermi(immobili);
    // Declared after the controls guard and so destroyed before it: the cursor is back on its row
    // when the controls are released.
    const ScopeGuard torna([&] { immobili.gotoBookmark(corrente); });
    int n = 0;
    for (immobili.first(); !immobili.eof(); immobili.next()) {
        Field &stabile = immobili.fieldByName(cIDSTABILE);
        if (stabile.isNull() || stabile.asInteger() != nIdStabile)
            continue;
        immobili.edit();
        stabile.setAsInteger(0);
        immobili.post();
        ++n;
    }
    return n;
}

void EliminaStabile(ClientDataSet &stabili, ClientDataSet &immobili, int nIdStabile)
{
    // The properties are unlinked even when the building's row is not found.
    ScollegaImmobiliDaStabile(immobili, nIdStabile);
    if (stabili.locate(QStringLiteral("IDUNICO"), {nIdStabile}))
        stabili.remove();
}
