/*
 * Turns the per-property text of values per hectare into parcel values, a property total and a
 * print table. The distinct land qualities of a property feed the dialog, whose grid is turned
 * back into the text. The calculation parses that text again and joins each surface row to its
 * parcel by id, then to a value by the parcel's quality. The quality description is the only link
 * between text, grid and parcels, so it must match character for character once trimmed. Each pass
 * over a dataset uses a cloned cursor, which leaves the caller's current record where it was.
 */
#include "valoriagricolimedi.h"

#include "common/messaggi.h"
#include "common/numeri_date.h"
#include "platform/dataset/clientdataset.h"
#include "platform/ui/modalrunner.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A cursor of the rows of one property.
void suImmobile(ClientDataSet &clone, ClientDataSet &origine, qint64 nIdImmobile)
{
    // Range and filter are switched off before the property filter is set, so the caller's current
    // view does not decide which rows are found.
    clone.cloneCursor(origine);
    clone.cancelRange();
    clone.setFiltered(false);
    const QString cFiltro = QStringLiteral("IDIMMOBILE=%1").arg(nIdImmobile);
    clone.setFilter(cFiltro);
    clone.setFiltered(true);
    clone.first();
}

} // namespace

QStringList QualitaTerreniImmobile(ClientDataSet &datiCatastali, qint64 nIdImmobile)
{
    ClientDataSet righe;
    suImmobile(righe, datiCatastali, nIdImmobile);
    QStringList qualita;
    for (; !righe.eof(); righe.next()) {
        const QString q = righe.fieldByName(QStringLiteral("UBICAZIONE")).asString().trimmed();
        // Only rows with CATASTO "CT" count. The comparison is case sensitive, so two spellings of
        // a quality give two entries.
        if (righe.fieldByName(QStringLiteral("CATASTO")).asString() == QLatin1String("CT") && !q.isEmpty()
            && !qualita.contains(q))
            qualita << q;
    }
    std::sort(qualita.begin(), qualita.end());
    return qualita;
}

// The result follows the order of aQualita, and a quality the text lacks gets 0. With qualities
// BOSCO and ULIVETO and a text holding PRATO 12000 and BOSCO 3000, the result is BOSCO 3000,
// ULIVETO 0.
std::vector<std::pair<QString, double>> ValoriVAMDaTesto(const QStringList &aQualita, const QString &cValori)
{
    std::map<QString, double> letti;
    for (const QString &riga : cValori.split(kCrLf, Qt::SkipEmptyParts)) {
        const QStringList parti = riga.split(u'\t');
        // A line without a tab holds no value and is skipped; when a description is repeated its
        // last line counts.
        if (parti.size() >= 2)
            letti[parti.at(0)] = NumeroDaTestoTollerante(parti.at(1));
    }
    std::vector<std::pair<QString, double>> valori;
    for (const QString &q : aQualita)
        valori.emplace_back(q, letti.count(q) ? letti[q] : 0.0);
    return valori;
}

QString TestoValoriVAM(const std::vector<std::pair<QString, double>> &valori)
{
    QStringList righe;
    // A description with a tab or a line break would split its line: blanks take their place.
    for (const auto &[q, v] : valori)
        righe << QString(q).replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ') + u'\t'
                + FormattaGenerale(v);
    return righe.join(kCrLf);
}

double CalcolaValoreVAM(ClientDataSet &datiCatastali, ClientDataSet &superfici, qint64 nIdImmobile, bool lUsaSupReali,
    const QString &cValori, QString &cErrori, std::vector<RigaVAM> *uscita)
{
    // Cleared first, so that an empty text on return means nothing was missing in this
    // calculation.
    cErrori.clear();
    std::vector<RigaVAM> righe;
    for (const QString &riga : cValori.split(kCrLf, Qt::SkipEmptyParts)) {
        const QStringList parti = riga.split(u'\t');
        const QString cQualita = parti.value(0);
        // One entry per description, as the totals and the print table's unique index need; the
        // first line of a description is the one kept.
        if (std::none_of(righe.begin(), righe.end(), [&](const RigaVAM &r) { return r.cDescrizione == cQualita; }))
            righe.push_back({cQualita, NumeroDaTestoTollerante(parti.value(1)), 0, 0});
    }
    ClientDataSet catasto;
    // The clone sees the parcels without range or filter, so locate finds one that the caller's
    // view hides.
    catasto.cloneCursor(datiCatastali);
    catasto.setFiltered(false);
    catasto.cancelRange();
    ClientDataSet sup;
    suImmobile(sup, superfici, nIdImmobile);
    const QString cCampo = lUsaSupReali ? QStringLiteral("SUPREALE") : QStringLiteral("SUPCATASTALE");
    for (; !sup.eof(); sup.next()) {
        const qint64 nParticella = sup.fieldByName(QStringLiteral("IDPARTICELLA")).asInteger();
        const double nSuperficie = sup.fieldByName(cCampo).asFloat();
        // Points into righe, which must not grow inside this loop or the pointer would dangle.
        RigaVAM *r = nullptr;
        if (catasto.locate(QStringLiteral("IDUNICO"), {nParticella})) {
            const QString q = catasto.fieldByName(QStringLiteral("UBICAZIONE")).asString().trimmed();
            for (RigaVAM &riga : righe) {
                if (riga.cDescrizione == q)
                    r = &riga;
            }
        }
        // Reached when the parcel does not exist or its quality is not in the text. The row adds
        // nothing to the total and VAMVALORE stays as it was, but the loop goes on with the other
        // rows.
        if (!r) {
            cErrori = QString::fromLatin1(kErroreVAM);
            continue;
        }
        r->nSup += nSuperficie;
        // The value is per hectare and the surface in m², hence the 10000: 12000 per hectare on
        // 2500 m² gives 3000.
        const double v = r->nValore * nSuperficie / 10000;
        Field &vam = catasto.fieldByName(QStringLiteral("VAMVALORE"));
        // Posting only a real difference keeps a repeated calculation from marking unchanged
        // parcels as edited.
        if (std::abs(vam.asFloat() - v) > 1e-9) {
            catasto.edit();
            vam.setAsFloat(v);
            catasto.post();
        }
    }
    double nTotale = 0;
    for (RigaVAM &r : righe) {
        // Every quality of the text is checked here, also one that no surface row uses. Its
        // nTotale stays 0 and the row is still handed to the caller.
        if (r.nValore <= 0) {
            cErrori = QString::fromLatin1(kErroreVAM);
            continue;
        }
        // Rounding each quality before adding makes the property total equal the sum of the
        // printed rows.
        r.nTotale = Arrotonda(r.nValore * r.nSup / 10000, 2);
        nTotale += r.nTotale;
    }
    if (uscita)
        *uscita = std::move(righe);
    return nTotale;
}

void PreparaTabellaVAM(ClientDataSet &datiCatastali, ClientDataSet &superfici, qint64 nIdImmobile, bool lUsaSupReali,
    const QString &cValori, const QString &cTempPath)
{
    QString cErrori;
    std::vector<RigaVAM> righe;
    // This also updates VAMVALORE of the parcels, as the calculation does; the error text is not
    // passed on to the caller.
    CalcolaValoreVAM(datiCatastali, superfici, nIdImmobile, lUsaSupReali, cValori, cErrori, &righe);
    ClientDataSet vam;
    vam.addField(QStringLiteral("DESCRIZIONE"), ftWideString, 80);
    for (const char *campo : {"VALORE", "SUP", "TOTALE"})
        vam.addField(QString::fromLatin1(campo), ftBCD, 2);
    vam.createDataSet();
    // The unique key holds because the calculation returns each description once.
    vam.addIndex(
        QStringLiteral("PrimaryIndex"), QStringLiteral("DESCRIZIONE"), IndexOption::Primary | IndexOption::Unique);
    for (const RigaVAM &r : righe) {
        vam.append();
        vam.fieldByName(QStringLiteral("DESCRIZIONE")).setAsString(r.cDescrizione);
        vam.fieldByName(QStringLiteral("VALORE")).setAsFloat(r.nValore);
        vam.fieldByName(QStringLiteral("SUP")).setAsFloat(r.nSup);
        vam.fieldByName(QStringLiteral("TOTALE")).setAsFloat(r.nTotale);
        vam.post();
    }
    vam.saveToFile(QDir(cTempPath).filePath(QStringLiteral("VAM.CDS")), PacketFormat::Binary);
}

TImpostaMAVForm::TImpostaMAVForm(const std::vector<std::pair<QString, double>> &valori, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Valori Agricoli Medi"));
    resize(577, 353);
    auto *corpo = new QVBoxLayout(this);
    cxGridVAM = new QTableWidget(int(valori.size()), 2, this);
    cxGridVAM->setObjectName(QStringLiteral("cxGridVAM"));
    cxGridVAM->setHorizontalHeaderLabels({QStringLiteral("Descrizione"), QStringLiteral("Valore (€/Ha)")});
    cxGridVAM->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cxGridVAM->setColumnWidth(1, 130);
    cxGridVAM->verticalHeader()->setVisible(false);
    for (size_t i = 0; i < valori.size(); ++i) {
        auto *descrizione = new QTableWidgetItem(valori[i].first);
        // Enabled alone makes the cell neither editable nor selectable: the description is the key
        // that leads back to the parcels.
        descrizione->setFlags(Qt::ItemIsEnabled);
        cxGridVAM->setItem(int(i), 0, descrizione);
        // A value of 0 means not set and shows as a blank cell.
        auto *valore = new QTableWidgetItem(valori[i].second != 0 ? FormattaNumero(valori[i].second, 2) : QString());
        valore->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cxGridVAM->setItem(int(i), 1, valore);
    }
    corpo->addWidget(cxGridVAM);
    auto *pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pulsanti->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    pulsanti->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
    corpo->addWidget(pulsanti);
}

// The grid is the only store of the edits, so the pairs are read from its cells in row order, the
// same order the constructor received.
std::vector<std::pair<QString, double>> TImpostaMAVForm::valori() const
{
    std::vector<std::pair<QString, double>> v;
    for (int r = 0; r < cxGridVAM->rowCount(); ++r) {
        const QString testo = cxGridVAM->item(r, 1) ? cxGridVAM->item(r, 1)->text() : QString();
        v.emplace_back(cxGridVAM->item(r, 0)->text(), NumeroDaTestoTollerante(testo));
    }
    return v;
}

bool ImpostaValoriAgricoliMedi(ClientDataSet &datiCatastali, qint64 nIdImmobile, QString &cValori)
{
    const QStringList qualita = QualitaTerreniImmobile(datiCatastali, nIdImmobile);
    if (qualita.isEmpty()) {
        MessaggioInformazione(QStringLiteral("Per impostare i Valori Agricoli Medi è necessario indicare la qualità "
                                             "delle particelle dell'immobile selezionato"));
        return false;
    }
    // The form holds the present qualities only, so values of qualities the property no longer has
    // leave the text on OK. On cancel cValori is untouched.
    TImpostaMAVForm form(ValoriVAMDaTesto(qualita, cValori));
    if (ModalRunner::exec(form) != QDialog::Accepted)
        return false;
    cValori = TestoValoriVAM(form.valori());
    return true;
}
