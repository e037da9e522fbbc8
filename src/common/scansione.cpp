#include "common/scansione.h"

#include "common/messaggi.h"
#include "common/pdf_immagini.h"
#include "platform/core/valtorerror.h"
#include "platform/pdf/pdfdocument.h"
#include "platform/scan/scanner.h"
#include "platform/ui/hourglass.h"
#include "platform/ui/modalrunner.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr int nMaxPagine = 100;
constexpr double nPuntiPerMm = 72.0 / 25.4;

QString temp(const QString &cCartella, int n, const char *ext)
{
    return QDir(cCartella).filePath(QStringLiteral("TEMP%1.%2").arg(n).arg(QLatin1String(ext)));
}

} // namespace

QString NomeFileScansione(const QString &cPrefisso, int nNumero, const QString &cEstensione)
{
    return cPrefisso + QStringLiteral("-PAG") + QStringLiteral("%1").arg(nNumero, 3, 10, QLatin1Char('0'))
        + cEstensione;
}

QString ProssimoFileScansione(const QString &cCartella, const QString &cPrefisso)
{
    for (int n = 1;; ++n) {
        const QString cFile = QDir(cCartella).filePath(NomeFileScansione(cPrefisso, n, QStringLiteral(".PDF")));
        if (!QFile::exists(cFile))
            return cFile;
    }
}

QString SalvaPaginaScansione(const QString &cCartella, const QImage &pagina)
{
    int n = 1;
    while (QFile::exists(temp(cCartella, n, "BMP")))
        ++n;
    const QString cFile = temp(cCartella, n, "BMP");
    if (!pagina.convertToFormat(QImage::Format_RGB888).save(cFile, "BMP")) {
        QFile::remove(cFile);
        throw ValtorError(QStringLiteral("Impossibile conservare la pagina %1 della scansione.").arg(n));
    }
    return cFile;
}

void AssemblaScansione(const QString &cCartella, const QString &cFile, int nQualita)
{
    const QSizeF a4(210 * nPuntiPerMm, 297 * nPuntiPerMm);
    PdfDocument documento;
    int nPagine = 0;
    for (int n = 1; n <= nMaxPagine && QFile::exists(temp(cCartella, n, "BMP")); ++n) {
        const QImage bitmap(temp(cCartella, n, "BMP"));
        double w = LarghezzaBitmapMm(bitmap);
        double h = AltezzaBitmapMm(bitmap);
        AdattaDimensioni(w, h, 210, 297);
        const QString cJpeg = temp(cCartella, n, "JPG");
        if (!bitmap.save(cJpeg, "JPG", std::clamp(nQualita, 1, 100)))
            throw PdfError(QStringLiteral("Impossibile comprimere la pagina %1 della scansione.").arg(n));
        const double x = std::trunc((210 - w) / 2);
        const double y = std::trunc((297 - h) / 2);
        documento.addImagePage(cJpeg, a4, QRectF(x * nPuntiPerMm, y * nPuntiPerMm, w * nPuntiPerMm, h * nPuntiPerMm));
        QFile::remove(cJpeg);
        ++nPagine;
    }
    if (nPagine == 0)
        documento.addBlankPage(a4);
    documento.save(cFile);
    // The pages go only once their document is written.
    for (int n = 1; n <= nPagine; ++n)
        QFile::remove(temp(cCartella, n, "BMP"));
}

TScannerForm::TScannerForm(const QStringList &sorgenti, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Scansione documenti"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selezione dispositivo:"), this));
    cxComboBoxSORGENTE = new QComboBox(this);
    cxComboBoxSORGENTE->addItems(sorgenti);
    cxComboBoxSORGENTE->setCurrentIndex(sorgenti.isEmpty() ? -1 : 0);
    layout->addWidget(cxComboBoxSORGENTE);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    pulsanti->addWidget(ok);
    pulsanti->addWidget(annulla);
    layout->addLayout(pulsanti);
    connect(ok, &QPushButton::clicked, this, [this] {
        nResult = cxComboBoxSORGENTE->currentIndex();
        accept();
    });
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

int SelezionaSorgenteScanner(const QStringList &sorgenti)
{
    TScannerForm form(sorgenti);
    form.nResult = -1;
    ModalRunner::exec(form);
    return form.nResult;
}

ScansioneDocumento::ScansioneDocumento(QObject *parent)
    : QObject(parent)
    , TimerSCAN(new QTimer(this))
{
    TimerSCAN->setInterval(1000);
    connect(TimerSCAN, &QTimer::timeout, this, [this] { TimerSCANTimer(); });
}

ScansioneDocumento::~ScansioneDocumento() = default;

void ScansioneDocumento::Avvia()
{
    if (!cScanState.isEmpty() && cScanState != QLatin1String("idle") && cScanState != QLatin1String("error"))
        return;
    nTwainSource = -1;
    const QStringList sorgenti = Scanner::current().sources();
    if (sorgenti.isEmpty()) {
        MessaggioInformazione(QStringLiteral("Impossibile continuare. Nessuno scanner installato"));
        return;
    }
    nTwainSource = sorgenti.size() == 1 ? 0 : SelezionaSorgenteScanner(sorgenti);
    if (nTwainSource < 0)
        return;
    cScanState = QStringLiteral("start");
    TimerSCAN->start();
}

void ScansioneDocumento::TimerSCANTimer()
{
    TimerSCAN->stop();
    const QString cCartella = cartella ? cartella() : QString();
    if (cScanState == QLatin1String("start")) {
        // The row the pages belong to is the one chosen when the scan starts.
        m_cDestinazione = destinazione ? destinazione() : QString();
        m_pagine.reset();
        if (nTwainSource < 0 || cCartella.isEmpty()) {
            cScanState = QStringLiteral("error");
        } else if (m_cDestinazione.isEmpty()) {
            cScanState = QStringLiteral("error");
            MessaggioInformazione(QStringLiteral("Selezionare la riga a cui allegare la scansione."));
        } else {
            m_pagine = std::make_unique<QTemporaryDir>(QDir(cCartella).filePath(QStringLiteral("SCANSIONE-XXXXXX")));
            if (!m_pagine->isValid()) {
                m_pagine.reset();
                cScanState = QStringLiteral("error");
                MessaggioErrore(QStringLiteral("Impossibile creare la cartella temporanea della scansione."));
            } else {
                cScanState = QStringLiteral("scan");
                QString cErrore;
                QString cErrorePagina;
                // The device's pages arrive here; an error keeps the pages already taken.
                const QString cPagine = m_pagine->path();
                if (!Scanner::current().acquire(
                        nTwainSource, nMaxPagine,
                        [&](const QImage &pagina) {
                            try {
                                SalvaPaginaScansione(cPagine, pagina);
                            } catch (const ValtorError &e) {
                                if (cErrorePagina.isEmpty())
                                    cErrorePagina = e.message();
                            }
                        },
                        cErrore))
                    MessaggioErrore(cErrore);
                if (!cErrorePagina.isEmpty())
                    MessaggioErrore(cErrorePagina);
                cScanState = QStringLiteral("done");
            }
        }
    } else if (cScanState == QLatin1String("done")) {
        cScanState = QStringLiteral("idle");
        HourglassGuard clessidra;
        // A document that cannot be written keeps its pages while the user asks to try again.
        for (;;) {
            try {
                AssemblaScansione(m_pagine->path(), m_cDestinazione, qualita ? qualita() : 50);
                if (salvata)
                    salvata(m_cDestinazione);
                break;
            } catch (const std::exception &e) {
                QFile::remove(m_cDestinazione);
                if (!ConfermaSiNo(QString::fromUtf8(e.what())
                            + QStringLiteral("\r\n\r\nRiprovare a salvare le pagine acquisite? Rispondendo No "
                                             "le pagine vengono eliminate."),
                        MessageButton::Yes))
                    break;
            }
        }
        m_pagine.reset();
        m_cDestinazione.clear();
    }
    if (cScanState != QLatin1String("idle") && cScanState != QLatin1String("error") && !cScanState.isEmpty())
        TimerSCAN->start();
}
