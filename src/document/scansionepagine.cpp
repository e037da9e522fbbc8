/*
 * Builds the row of controls under an attachment list and sets up the scan that all such rows of a
 * window share. The scan holds no page: its callbacks look up the list on the current page each
 * time they run, so destination, quality and refresh follow the page shown at that moment.
 * Controls are found again by object name, which ties the names given here to the lookups.
 */
#include "document/scansionepagine.h"

#include "common/scansione.h"
#include "document/elencoallegati.h"
#include "document/registroelementi.h"
#include "document/tpraticaform.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dbui/datasource.h"
#include "store/allegatipratica.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

namespace {

// The name part of each section's controls, by attachment code.
QString nomeSezione(const QString &cCodice)
{
    static const QHash<QString, QString> nomi {{QStringLiteral("$SOG$"), QStringLiteral("SOG")},
        {QStringLiteral("$IPO$"), QStringLiteral("IPO")}, {QStringLiteral("$URB$"), QStringLiteral("URB")},
        {QStringLiteral("$ATT$"), QStringLiteral("ATT")}, {QStringLiteral("$CER$"), QStringLiteral("CER")},
        {QStringLiteral("$ALT$"), QStringLiteral("ALT")}, {QStringLiteral("$SPL$"), QStringLiteral("SPL")},
        {QStringLiteral("$STA$"), QStringLiteral("STATO")}, {QStringLiteral("$FOR$"), QStringLiteral("FORMALITA")},
        {QStringLiteral("$GIU$"), QStringLiteral("GIUDIZI")}, {QStringLiteral("$SPE$"), QStringLiteral("SPESE")}};
    // An unlisted code gives the three characters after its first, so "$XYZ$" becomes "XYZ". Codes
    // such as "$STA$" need their row because their controls say STATO, not STA.
    return nomi.value(cCodice, cCodice.mid(1, 3));
}

// The window's one scan, made at its first use.
ScansioneDocumento &scansione(TPraticaForm &f)
{
    // Must search for the same name that is set below, or each click would make another scan.
    if (auto *s = f.findChild<ScansioneDocumento *>(QStringLiteral("ScansioneDocumento")))
        return *s;
    auto *s = new ScansioneDocumento(&f);
    s->setObjectName(QStringLiteral("ScansioneDocumento"));
    // Read at each call, so a change of the working folder is followed.
    s->cartella = [&f] { return f.documento().cArchivioPath; };
    const auto elencoAttivo = [&f]() -> ElencoAllegati * {
        QWidget *pagina = f.cxPageControlMAIN->currentWidget();
        return pagina ? pagina->findChild<ElencoAllegati *>() : nullptr;
    };
    // An empty result means that no row can take the scan: the page has no list, or its table is
    // closed, empty or on a mirrored row. The order of the tests matters, as the row is read only
    // once the table is known to be open and filled.
    s->destinazione = [&f, elencoAttivo]() -> QString {
        ElencoAllegati *elenco = elencoAttivo();
        ClientDataSet *riga = elenco && elenco->sorgente() ? elenco->sorgente()->dataSet() : nullptr;
        // A mirrored row shows another row's files and takes none of its own.
        if (!riga || !riga->isActive() || riga->isEmpty() || RigaSpecchio(*riga))
            return QString();
        // The row's id and the section code form the prefix that links the new file to this row.
        const qint64 nId = riga->fieldByName(QStringLiteral("IDUNICO")).asLargeInt();
        return ProssimoFileScansione(f.documento().cArchivioPath, PrefissoAllegati(elenco->codice(), nId));
    };
    s->qualita = [elencoAttivo] {
        ElencoAllegati *elenco = elencoAttivo();
        // The track bar is not inside the list, so the search starts from the list's window; the
        // section name in the object name picks the right bar. Without one the quality is 50, the
        // bar's own starting value.
        QWidget *pagina = elenco ? elenco->window() : nullptr;
        const QString cNome = elenco ? QStringLiteral("cxTrackBar") + nomeSezione(elenco->codice()) : QString();
        auto *barra = pagina ? pagina->findChild<QSlider *>(cNome) : nullptr;
        return barra ? barra->value() : 50;
    };
    s->salvata = [elencoAttivo](const QString &) {
        if (ElencoAllegati *elenco = elencoAttivo()) {
            // The grid is refilled before the signal, so listeners find the new file already
            // listed.
            elenco->AggiornaGrigliaAllegati();
            emit elenco->allegatiCambiati();
        }
    };
    return *s;
}

} // namespace

// The row is returned without a parent, so the caller must place it in a layout or own it. For
// code "$SOG$" the names are cxButtonSOGRISORSE, cxButtonSOGSCANNER and cxTrackBarSOG. A second
// row for the same section in one register makes dichiara throw.
QWidget *ControlliScansione(TPraticaForm &f, ElencoAllegati &elenco, RegistroElementi &el)
{
    const QString cNome = nomeSezione(elenco.codice());
    auto *riga = new QWidget;
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    // "Apri Gestione Risorse": the Documents folder, from which files are dragged onto the list.
    auto *risorse = new QPushButton(QStringLiteral("Apri Gestione Risorse"), riga);
    risorse->setObjectName(QStringLiteral("cxButton") + cNome + QStringLiteral("RISORSE"));
    risorse->setToolTip(QStringLiteral("Apri Gestione Risorse"));
    // With an empty caption the element takes over the button's own text.
    el.dichiara(risorse->objectName(), QString(), risorse);
    l->addWidget(risorse);
    QObject::connect(risorse, &QPushButton::clicked, &f, [&f] { f.cxButtonIPORISORSEClick(); });
    auto *pulsante = new QPushButton(QStringLiteral("Scanner"), riga);
    pulsante->setObjectName(QStringLiteral("cxButton") + cNome + QStringLiteral("SCANNER"));
    pulsante->setToolTip(QStringLiteral("Scanner"));
    el.dichiara(pulsante->objectName(), QString(), pulsante);
    l->addWidget(pulsante);
    l->addSpacing(12);
    l->addWidget(new QLabel(QStringLiteral("Compressione immagine:"), riga));
    auto *barra = new QSlider(Qt::Horizontal, riga);
    barra->setObjectName(QStringLiteral("cxTrackBar") + cNome);
    barra->setRange(1, 100);
    barra->setValue(50);
    barra->setTickInterval(5);
    barra->setTickPosition(QSlider::TicksBelow);
    barra->setMaximumWidth(220);
    el.dichiara(barra->objectName(), QString(), barra);
    l->addWidget(barra);
    auto *valore = new QLabel(QString::number(barra->value()), riga);
    // The label was made after setValue, so it already reads 50 and needs only the later changes.
    QObject::connect(barra, &QSlider::valueChanged, valore, [valore](int v) { valore->setNum(v); });
    l->addWidget(valore);
    l->addStretch();
    // The scan object is created at the first click, not while the page is built.
    QObject::connect(pulsante, &QPushButton::clicked, &f, [&f] { scansione(f).Avvia(); });
    return riga;
}
