/*
 * Edits one of three lists of amounts belonging to a property and reduces it to a single figure,
 * an average for ValoriMedi and a sum for the other two. Carica must come first: it reads the
 * list's file or creates an empty table, then limits the view to the rows of one property in
 * ORDINE order. The editing methods work on that view, and Conferma returns the figure after
 * writing the rows of all properties back to the file.
 */
#include "listeimmobile.h"

#include "common/dataset_routines.h"
#include "common/testicampo.h"
#include "store/tablelayout.h"

#include <QDir>

namespace {

DocTable tabellaDi(TipoListaImmobile tipo)
{
    switch (tipo) {
    case TipoListaImmobile::ValoriMedi:
        return DocTable::VALORIMEDI;
    case TipoListaImmobile::Adeguamenti:
        return DocTable::ADEGUAMENTI;
    default:
        return DocTable::MIGLIORAMENTI;
    }
}

// Column that Importo adds up. For the improvements it is TOTALE, which TotaleMiglioramento
// derives from quantity and unit price.
const char *campoImporto(TipoListaImmobile tipo)
{
    switch (tipo) {
    case TipoListaImmobile::ValoriMedi:
        return "VALORE";
    case TipoListaImmobile::Adeguamenti:
        return "IMPORTO";
    default:
        return "TOTALE";
    }
}

} // namespace

// The third text is the IMMOBILI field that belongs to the list's figure; LegaIMMOBILI binds all
// three of them to the valuation chain. The column names and captions at the end pair up by
// position, so both lists must keep the same length and order.
const DescrizioneListaImmobile &DescrizioneLista(TipoListaImmobile tipo)
{
    static const DescrizioneListaImmobile valori {QStringLiteral("Calcolo del valore medio di mercato unitario"),
        QStringLiteral("VALORIMEDI.XML"), QStringLiteral("VALOREMEDIOUNI"),
        QStringLiteral("Eliminare il valore selezionato?"), {QStringLiteral("DESCRIZIONE"), QStringLiteral("VALORE")},
        {QStringLiteral("Fonte"), QStringLiteral("Valore")}};
    static const DescrizioneListaImmobile adeguamenti {QStringLiteral("Spese per adeguamenti"),
        QStringLiteral("ADEGUAMENTI.XML"), QStringLiteral("IMPORTOADEGUAMENTI"),
        QStringLiteral("Eliminare il valore selezionato?"), {QStringLiteral("DESCRIZIONE"), QStringLiteral("IMPORTO")},
        {QStringLiteral("Descrizione"), QStringLiteral("Importo")}};
    static const DescrizioneListaImmobile miglioramenti {QStringLiteral("Importi incrementativi"),
        QStringLiteral("MIGLIORAMENTI.XML"), QStringLiteral("IMPORTOMIGLIORAMENTI"),
        QStringLiteral("Eliminare il record selezionato?"),
        {QStringLiteral("DESCRIZIONE"), QStringLiteral("QUANTITA"), QStringLiteral("UNITARIO"),
            QStringLiteral("TOTALE")},
        {QStringLiteral("Descrizione"), QStringLiteral("Q.tà"), QStringLiteral("Importo unitario"),
            QStringLiteral("Importo totale")}};
    switch (tipo) {
    case TipoListaImmobile::ValoriMedi:
        return valori;
    case TipoListaImmobile::Adeguamenti:
        return adeguamenti;
    default:
        return miglioramenti;
    }
}

ListaImmobile::ListaImmobile(TipoListaImmobile t, const QString &cArchivioPath, qint64 nIdImmobile)
    : tipo(t)
    , nIDImmobile(nIdImmobile)
    , m_cArchivioPath(cArchivioPath)
{
}

void ListaImmobile::Carica()
{
    ClientDataSet &t = ClientDataSetLISTA;
    const QString cFile = QDir(m_cArchivioPath).filePath(DescrizioneLista(tipo).cFile);
    // An empty archive path means a list without a file: it starts empty here, and Conferma does
    // not save it.
    if (!m_cArchivioPath.isEmpty() && QFileInfo::exists(cFile)) {
        t.loadFromFile(cFile);
    } else {
        // The old field definitions are cleared first, so that the layout is not added on top of
        // fields left from an earlier load.
        t.close();
        t.clearFields();
        defineFields(t, layoutOf(tabellaDi(tipo)), TableLayout::Form::Loaded);
        t.createDataSet();
    }
    // Shown, inserted and moved by ORDINE, every list alike.
    t.addIndex(QStringLiteral("PrimaryIndex"), QStringLiteral("IDIMMOBILE;ORDINE;IDUNICO"),
        IndexOptions(IndexOption::Primary) | IndexOption::Unique);
    // The range set below applies to the leading field of the active index, IDIMMOBILE, so this
    // index must be selected before it.
    t.setIndexName(QStringLiteral("PrimaryIndex"));
    t.setLogChanges(false);
    for (int i = 0; i < t.fieldCount(); ++i)
        if (t.field(i).dataType() == ftBCD)
            t.field(i).setOnGetText(TestoCampoNumero);
    // Bound after the load, when the field objects are in place. Only this list has a computed
    // total; in the others the amount is typed in.
    if (tipo == TipoListaImmobile::Miglioramenti)
        m_legami.Lega(
            t, {QStringLiteral("QUANTITA"), QStringLiteral("UNITARIO")}, [this](Field &f) { TotaleMiglioramento(f); });
    t.setRange({nIDImmobile}, {nIDImmobile});
    t.first();
}

// Posts twice because ORDINE is taken from the row's own IDUNICO, which is read only after the
// first post: a row that gets IDUNICO 7 also gets ORDINE 7. IDIMMOBILE is set before that post so
// that the row falls inside the range.
void ListaImmobile::Appendi()
{
    ClientDataSet &t = ClientDataSetLISTA;
    PostSeInModifica(t);
    t.append();
    t.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
    t.post();
    t.edit();
    t.fieldByName(QStringLiteral("ORDINE")).setAsInteger(t.fieldByName(QStringLiteral("IDUNICO")).asLargeInt());
    t.post();
}

void ListaImmobile::Inserisci()
{
    ClientDataSet &t = ClientDataSetLISTA;
    PostSeInModifica(t);
    // With no current row there is no position to insert at, so the row is simply appended.
    if (t.isEmpty()) {
        Appendi();
        return;
    }
    // The returned number becomes the new row's ORDINE. The row is appended physically, and the
    // index shows it at its place.
    const qint64 ordine = SpostaOrdine(t, QStringLiteral("ORDINE"), 1);
    t.append();
    t.fieldByName(QStringLiteral("IDIMMOBILE")).setAsInteger(nIDImmobile);
    t.fieldByName(QStringLiteral("ORDINE")).setAsInteger(ordine);
    t.post();
}

void ListaImmobile::Duplica()
{
    DuplicaRecord(ClientDataSetLISTA);
}

void ListaImmobile::Sposta(bool lSu)
{
    SpostaRecord(ClientDataSetLISTA, lSu, QStringLiteral("IDUNICO"), QStringLiteral("ORDINE"), QString(), 0);
}

void ListaImmobile::TotaleMiglioramento(Field &)
{
    ClientDataSet &t = ClientDataSetLISTA;
    // While the total is being written, changes of the two inputs do not call this handler again.
    // Both are reattached when the guard leaves scope.
    GestoriStaccati staccati(
        m_legami, {&t.fieldByName(QStringLiteral("QUANTITA")), &t.fieldByName(QStringLiteral("UNITARIO"))});
    if (t.state() == DataSetState::Browse)
        t.edit();
    // For example, quantity 3 at 250 gives 750. The row is left in edit state, and a later
    // PostSeInModifica stores it.
    t.fieldByName(QStringLiteral("TOTALE"))
        .setAsFloat(
            t.fieldByName(QStringLiteral("QUANTITA")).asFloat() * t.fieldByName(QStringLiteral("UNITARIO")).asFloat());
}

// Posts a pending edit first so that it counts. ValoriMedi averages only the values above zero:
// 1200, 0 and 1400 give 2600 / 2 = 1300, and 0 if none is positive. The other lists add every row,
// negative amounts included.
double ListaImmobile::Importo()
{
    ClientDataSet &t = ClientDataSetLISTA;
    PostSeInModifica(t);
    const QString campo = QLatin1String(campoImporto(tipo));
    double somma = 0;
    int n = 0;
    for (int i = 0; i < t.recordCount(); ++i) {
        ClientDataSet::Peek riga(t, i);
        const double v = t.fieldByName(campo).asFloat();
        if (tipo != TipoListaImmobile::ValoriMedi) {
            somma += v;
        } else if (v > 0) {
            somma += v;
            ++n;
        }
    }
    if (tipo == TipoListaImmobile::ValoriMedi)
        return n > 0 ? somma / n : 0;
    return somma;
}

double ListaImmobile::Conferma()
{
    ClientDataSet &t = ClientDataSetLISTA;
    const double importo = Importo();
    if (tipo == TipoListaImmobile::ValoriMedi) {
        // Removes the rows that the average has already ignored, so the figure computed above
        // still matches what is saved. Removing a row brings the following one under the cursor,
        // so next is called only for a row that is kept.
        DisableControlsGuard fermi(t);
        t.first();
        while (!t.eof()) {
            if (t.fieldByName(QStringLiteral("VALORE")).asFloat() <= 0)
                t.remove();
            else
                t.next();
        }
    }
    if (!m_cArchivioPath.isEmpty()) {
        // The clone shares the records but has its own range. Cancelling it there lets the rows of
        // every property be written, while the list itself stays limited to its own. The content
        // is in binary packet form although the file names end in XML.
        ClientDataSet tutte;
        tutte.cloneCursor(t);
        tutte.cancelRange();
        tutte.saveToFile(QDir(m_cArchivioPath).filePath(DescrizioneLista(tipo).cFile), PacketFormat::Binary);
    }
    return importo;
}
