/*
 * Builds on disk the folders and tables that tests of an open document start from. The constructor
 * lays out a system and a working folder under the given root, writes the system tables, then has
 * the document's tables created with that configuration. riempi() adds rows to those tables, and
 * other methods write further system files, edit one table or hand out document objects on the
 * working folder. The helpers share their state through the files, loading a table, changing it
 * and saving it again, while the loaded document is kept in m_aperto.
 */
#include "documentodiprova.h"

#include "store/creatabelle.h"
#include "store/tablelayout.h"

#include <QDir>
#include <memory>

namespace {

// Sets the fields by name between append() and post(), so the row enters the table complete. A
// field the list does not name is left as append() made it.
void aggiungiRiga(ClientDataSet &d, const QList<std::pair<const char *, QVariant>> &valori)
{
    d.append();
    for (const auto &[campo, valore] : valori)
        d.fieldByName(campo).setValue(valore);
    d.post();
}

void scriviSistema(const Configurazione &config)
{
    ClientDataSet archivio;
    archivio.addField("IDUNICO", ftAutoInc);
    for (const FieldLayout &f : layoutOf(DocTable::PROFESSIONISTA).fields)
        archivio.addField(f.name, f.type, f.size);
    archivio.createDataSet();
    archivio.saveToFile(QDir(config.cSystemPath).filePath("PROFESSIONISTI.CDS"), PacketFormat::Binary);

    ClientDataSet livelli;
    defineFields(livelli, layoutOf(DocTable::VALORICARATTERISTICHE), TableLayout::Form::Created);
    livelli.createDataSet();
    // TIPO 1 gets two levels, 0 and 1, TIPO 2 and 4 get one each, and TIPO 3 gets none.
    for (const auto &[tipo, valore] : std::initializer_list<std::pair<int, double>> {{1, 0}, {1, 1}, {2, 3}, {4, 4}})
        aggiungiRiga(livelli, {{"TIPO", tipo}, {"ORDINE", 1}, {"DESCRIZIONE", "livello"}, {"VALORE", valore}});
    livelli.saveToFile(QDir(config.cSystemPath).filePath(FileValoriCaratteristiche), PacketFormat::Binary);

    ClientDataSet perizia;
    defineFields(perizia, layoutOf(DocTable::PERIZIA), TableLayout::Form::Created);
    perizia.createDataSet();
    struct Nodo {
        int padre;
        int ordine;
        int tipo;
        const char *titolo;
    };
    // padre counts the rows from 1, with 0 for the root: "Incarico" has 2 and so hangs under
    // "PREMESSA", the second row. DASTAMPARE comes out false just for the node with tipo -1.
    for (const Nodo &n : {Nodo {0, 1, 0, "RELAZIONE"}, Nodo {1, 2, 0, "PREMESSA"}, Nodo {2, 3, 1, "Incarico"},
             Nodo {1, 4, -1, "VERBALE DI GIURAMENTO"}, Nodo {1, 5, 0, "CONCLUSIONI"}}) {
        aggiungiRiga(perizia,
            {{"PADRE", n.padre}, {"ORDINE", n.ordine}, {"TIPONODO", n.tipo}, {"DESCRIZIONE", n.titolo},
                {"TESTO", "{\\rtf1 testo}"}, {"DASTAMPARE", n.tipo >= 0}});
    }
    // The constructor makes the system folder itself but not this subfolder, so it is created
    // before the save.
    QDir().mkpath(QDir(config.cSystemPath).filePath("PERIZIE"));
    perizia.saveToFile(QDir(config.cSystemPath).filePath("PERIZIE/RELAZIONE STANDARD.XML"), PacketFormat::XmlUtf8);
}

// Rows of every per-property table: two per property, with texts that are not plain ASCII.
void riempiSezione(const QString &cartella, const TableLayout &layout)
{
    const QString file = QDir(cartella).filePath(layout.fileName);
    ClientDataSet d;
    d.loadFromFile(file);
    // A table without this field does not belong to a property; it is left as it is on disk,
    // without a save.
    if (!d.findField("IDIMMOBILE"))
        return;
    for (int immobile = 1; immobile <= DocumentoDiProva::nImmobili; ++immobile) {
        for (int r = 1; r <= DocumentoDiProva::nRighePerImmobile; ++r) {
            d.append();
            d.fieldByName("IDIMMOBILE").setAsInteger(immobile);
            if (Field *f = d.findField("ORDINE"))
                f->setAsInteger(r);
            // Alternates the kind: row 1 gets 1 and row 2 gets 0. A TIPO of another data type is
            // skipped.
            if (Field *f = d.findField("TIPO"); f && f->dataType() == ftInteger)
                f->setAsInteger(r % 2);
            if (Field *f = d.findField("IDGIUDIZIO"))
                f->setAsInteger(r);
            for (const char *testo : {"DESCRIZIONE", "NOTE"}) {
                // Property 2, row 1 gets "Voce 2.1: verità"; the accented letter shows whether the
                // text survives the XML encoding.
                if (Field *f = d.findField(testo); f && f->dataType() != ftInteger)
                    f->setAsString(QStringLiteral("Voce %1.%2: verità").arg(immobile).arg(r));
            }
            d.post();
        }
    }
    d.saveToFile(file, PacketFormat::XmlUtf8);
}

} // namespace

DocumentoDiProva::DocumentoDiProva(const QString &root)
{
    config.cSystemPath = QDir(root).filePath("sistema");
    config.cTempPath = QDir(root).filePath("temp");
    cartella = QDir(root).filePath("lavoro");
    QDir().mkpath(config.cSystemPath);
    QDir().mkpath(cartella);
    // The system tables are written before the document's are created, because
    // CreaTabelleDocumento() works with the same config.
    scriviSistema(config);
    CreaTabelleDocumento(cartella, 1, config);
}

// Appends to what the files already hold, so a second call would double the rows. Call it before
// aperto(), which loads the document once and not again.
void DocumentoDiProva::riempi()
{
    auto apri = [this](DocTable t, ClientDataSet &d) { d.loadFromFile(QDir(cartella).filePath(layoutOf(t).fileName)); };
    auto salva = [this](DocTable t, ClientDataSet &d) {
        d.saveToFile(QDir(cartella).filePath(layoutOf(t).fileName), PacketFormat::XmlUtf8);
    };

    ClientDataSet lotti;
    apri(DocTable::LOTTI, lotti);
    aggiungiRiga(lotti, {{"ORDINE", 1}, {"DESCRIZIONE", "Lotto unico - città"}, {"PERCRIDUZIONEVALORE", 5.0}});
    aggiungiRiga(lotti, {{"ORDINE", 2}, {"DESCRIZIONE", "Lotto secondo"}});
    salva(DocTable::LOTTI, lotti);

    ClientDataSet immobili;
    apri(DocTable::IMMOBILI, immobili);
    for (int i = 1; i <= nImmobili; ++i) {
        // Properties 1 and 2 go to lot 1 and property 3 to lot 2; SUPCOMM runs 100.5, 201, 301.5.
        // The description holds a line break, so multi-line text is covered too.
        aggiungiRiga(immobili,
            {{"ORDINE", i}, {"IDLOTTO", i < 3 ? 1 : 2}, {"TIPO", 1}, {"COMUNE", "Forlì"}, {"PROVINCIA", "FC"},
                {"INDIRIZZO", QStringLiteral("Via dell'Unità %1").arg(i)}, {"SUPCOMM", 100.5 * i},
                {"DESCRIZIONE", "Appartamento\r\nal piano primo"}});
    }
    salva(DocTable::IMMOBILI, immobili);

    ClientDataSet soggetti;
    apri(DocTable::SOGGETTI, soggetti);
    aggiungiRiga(soggetti, {{"COGNOME-RAGSOC", "Rossi"}, {"NOME", "Mario"}});
    aggiungiRiga(soggetti, {{"COGNOME-RAGSOC", "Bianchi"}, {"NOME", "Lucia"}});
    salva(DocTable::SOGGETTI, soggetti);

    for (const TableLayout *layout : windowLayouts()) {
        // IMMOBILI already has its rows from the loop above.
        if (layout->table != DocTable::IMMOBILI)
            riempiSezione(cartella, *layout);
    }
}

std::unique_ptr<DocumentoPratica> DocumentoDiProva::crea()
{
    auto documento = std::make_unique<DocumentoPratica>(ambiente());
    documento->cArchivioPath = cartella;
    return documento;
}

void DocumentoDiProva::scriviTipoWP(const QString &cTipo) const
{
    ClientDataSet opzioni;
    opzioni.addField(QStringLiteral("TIPOWP"), ftWideString, 1);
    opzioni.createDataSet();
    opzioni.append();
    opzioni.fieldByName(QStringLiteral("TIPOWP")).setAsString(cTipo);
    opzioni.post();
    opzioni.saveToFile(QDir(config.cSystemPath).filePath(QStringLiteral("OPZIONI.CDS")));
}

void DocumentoDiProva::scriviIntestazione(const QString &cRagioneSociale) const
{
    ClientDataSet ds;
    ds.addField(QStringLiteral("RAGIONESOCIALE"), ftWideString, 100);
    ds.createDataSet();
    ds.append();
    ds.fieldByName(QStringLiteral("RAGIONESOCIALE")).setAsString(cRagioneSociale);
    ds.post();
    ds.saveToFile(QDir(config.cSystemPath).filePath(QStringLiteral("INTESTAZIONE.CDS")));
}

DocumentoPratica &DocumentoDiProva::aperto()
{
    // Later calls return the same object, which belongs to the fixture: the reference is valid as
    // long as the fixture lives.
    if (!m_aperto) {
        m_aperto = crea();
        m_aperto->ApriTutto();
    }
    return *m_aperto;
}

QString DocumentoDiProva::file(DocTable t) const
{
    return QDir(cartella).filePath(QString::fromLatin1(layoutOf(t).fileName));
}

// cambia must post its own edits, since the table is saved as soon as it returns. If it throws,
// the save is not reached and the file stays as it was. A document already loaded by aperto() is
// not touched.
void DocumentoDiProva::modifica(DocTable t, const std::function<void(ClientDataSet &)> &cambia) const
{
    ClientDataSet d;
    d.loadFromFile(file(t));
    cambia(d);
    d.saveToFile(file(t), PacketFormat::XmlUtf8);
}
