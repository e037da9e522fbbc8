/*
 * Gathers facts about the machine and the program into a list of caption and value rows, and shows
 * them in a dialog or turns them into text. VociInfoSistema is the single source of the rows:
 * TInfoSistemaForm puts them in its list and TestoInfoSistema joins them into lines, so a row
 * added there reaches both. The rows are read afresh at each call and nothing is cached. The about
 * box is separate from this and shares just the way of being run, as a modal dialog on the stack.
 */
#include "shell/infosistema.h"

#include "common/configurazione.h"
#include "common/file_cartelle.h"
#include "common/messaggi.h"
#include "platform/core/formatsettings.h"
#include "platform/core/officeconversion.h"
#include "platform/core/shellopener.h"
#include "platform/ui/modalrunner.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A line of /proc/cpuinfo or /proc/meminfo: the value after "key:".
QString valoreProc(const QString &cFile, const QString &cChiave)
{
    // The first line with the key wins, so with many processors "model name" gives that of the
    // first one. A file that can't be opened and a key that isn't found both give an empty string.
    QFile f(cFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // The files of /proc tell no size: they are read to their end, not tested for it.
    for (const QByteArray &riga : f.read(1 << 20).split('\n')) {
        const QString testo = QString::fromUtf8(riga);
        // The key is compared whole, after trimming the padding before the colon. The value is
        // everything after the first colon, so further colons in it are kept: "MemTotal:
        // 16314692 kB" gives "16314692 kB".
        if (testo.section(u':', 0, 0).trimmed() == cChiave)
            return testo.section(u':', 1).trimmed();
    }
    return {};
}

// Takes the number before the first blank, in kB, and divides it by 1024 without rounding up:
// 16314692 gives "15932 Mb.". A missing key makes the conversion yield 0, and the row then reads
// "0 Mb.".
QString memoria(const QString &cChiave)
{
    // "16314692 kB"
    const qint64 kb = valoreProc(QStringLiteral("/proc/meminfo"), cChiave).section(u' ', 0, 0).toLongLong();
    return QString::number(kb / 1024) + QStringLiteral(" Mb.");
}

} // namespace

QString DescriviSeparatore(QChar s)
{
    if (s == u'.')
        return QStringLiteral(". (punto)");
    if (s == u',')
        return QStringLiteral(", (virgola)");
    // The code in decimal tells apart characters that look alike or can't be seen: an apostrophe
    // gives "' (39)", a no-break space is followed by "(160)".
    return QString(s) + QStringLiteral(" (") + QString::number(s.unicode()) + u')';
}

// An empty result makes VociInfoSistema leave " - rel. " out of the "Versione" row.
QString ReleaseIdWindows()
{
    return {};
}

QString NomeSistemaOperativo()
{
    return QSysInfo::prettyProductName();
}

// A pair of empty braces in the returned list is a spacer row. The order here is the order on
// screen and in the text.
QList<VoceInfoSistema> VociInfoSistema(const Configurazione &c)
{
    QString versione = QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
    const QString release = ReleaseIdWindows();
    if (!release.isEmpty())
        versione += QStringLiteral(" - rel. ") + release;
    // Stays empty when there is no primary screen; the row is still listed, with no value. QScreen
    // gives its size in device-independent pixels, so a panel of 3840 by 2160 scaled by 2 reads
    // "1920 x 1080".
    QString risoluzione;
    if (const QScreen *schermo = QGuiApplication::primaryScreen())
        risoluzione = QStringLiteral("%1 x %2").arg(schermo->size().width()).arg(schermo->size().height());
    // The separators are the ones the program formats with at this moment, taken from the current
    // FormatSettings and not from the system.
    const FormatSettings &formato = FormatSettings::current();
    return {{QStringLiteral("Sistema operativo"), NomeSistemaOperativo()}, {QStringLiteral("Versione"), versione}, {},
        {QStringLiteral("CPU"), valoreProc(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name")).trimmed()},
        {QStringLiteral("Memoria totale"), memoria(QStringLiteral("MemTotal"))},
        {QStringLiteral("Memoria disponibile"), memoria(QStringLiteral("MemAvailable"))}, {},
        {QStringLiteral("Risoluzione schermo"), risoluzione}, {},
        // This platform's components in place of the Windows ones.
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("LibreOffice"),
            OfficeConversion::available() ? QDir::toNativeSeparators(OfficeConversion::program())
                                          : QStringLiteral("Non installato")},
        {}, {QStringLiteral("Cartella temporanea utente"), QDir::toNativeSeparators(QDir::tempPath())},
        {QStringLiteral("Cartella eseguibile (BinPath)"), c.cBinPath},
        {QStringLiteral("Cartella common (CommonPath)"), c.cCommonPath}, {},
        {QStringLiteral("Separatore decimale"), DescriviSeparatore(formato.decimalSeparator)},
        {QStringLiteral("Separatore migliaia"), DescriviSeparatore(formato.thousandSeparator)}};
}

QString TestoInfoSistema(const Configurazione &c, bool lMail)
{
    const QString a = lMail ? QStringLiteral("%0D%0A") : QStringLiteral("\r\n");
    QString testo;
    for (const VoceInfoSistema &v : VociInfoSistema(c)) {
        // Spacer rows are known by their empty caption. A row with a caption and no value is kept
        // and ends after the colon and the blank.
        if (v.cDidascalia.isEmpty())
            continue;
        // Works on a copy, as the row is const. A whole run of CR and LF becomes one blank, so
        // "a\r\nb" gives "a b".
        QString valore = v.cValore;
        // A value never breaks the text's lines.
        valore.replace(QRegularExpression(QStringLiteral("[\r\n]+")), QStringLiteral(" "));
        testo += v.cDidascalia + QStringLiteral(": ") + valore + a;
    }
    return testo;
}

TInfoSistemaForm::TInfoSistemaForm(const Configurazione &configurazione, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TInfoSistemaForm"));
    setWindowTitle(QStringLiteral("Informazioni di sistema"));
    auto *colonna = new QVBoxLayout(this);
    // Made without a parent, like the button below: adding them to the dialog's layout gives them
    // the dialog as parent, which then frees them.
    lvINFO = new QTreeWidget;
    lvINFO->setColumnCount(2);
    lvINFO->setHeaderHidden(true);
    lvINFO->setRootIsDecorated(false);
    lvINFO->setColumnWidth(0, 200);
    lvINFO->setColumnWidth(1, 300);
    lvINFO->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvINFO->setMinimumSize(500, 420);
    colonna->addWidget(lvINFO);
    auto *riga = new QHBoxLayout;
    riga->addStretch(1);
    auto *chiudi = new QPushButton(QStringLiteral("Chiudi"));
    riga->addWidget(chiudi);
    colonna->addLayout(riga);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    // The value in column 1 is copied whichever column was clicked. The clipboard gets an empty
    // text from a spacer row.
    connect(lvINFO, &QTreeWidget::itemDoubleClicked, this,
        [](QTreeWidgetItem *item) { QApplication::clipboard()->setText(item->text(1)); });
    for (const VoceInfoSistema &v : VociInfoSistema(configurazione))
        AggiungiRiga(v.cDidascalia, v.cValore);
    // The longest caption is shown whole.
    lvINFO->resizeColumnToContents(0);
    // Has to follow the filling of the list, since the width is measured on the rows present. With
    // 12 pixels of margin, a measured 230 becomes 242, while 150 is raised to the minimum of 200.
    lvINFO->setColumnWidth(0, std::max(200, lvINFO->columnWidth(0) + 12));
}

void TInfoSistemaForm::AggiungiRiga(const QString &cDidascalia, const QString &cValore)
{
    lvINFO->addTopLevelItem(new QTreeWidgetItem({cDidascalia, cValore}));
}

// The rows are read once, when the form is built; available memory does not change while the
// dialog is open.
void MostraInfoSistema(const Configurazione &configurazione)
{
    TInfoSistemaForm form(configurazione);
    ModalRunner::exec(form);
}

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutForm"));
    // Without a build text the title has no bracket at all, instead of an empty "[Build ]".
    QString build = VersioneProgramma();
    setWindowTitle(QStringLiteral("Informazioni sul prodotto")
        + (build.isEmpty() ? QString() : QStringLiteral(" [Build ") + build + u']'));
    auto *colonna = new QVBoxLayout(this);
    lblTitolo = new QLabel;
    QString titolo = QStringLiteral("Valtor");
    titolo.replace(u'&', QStringLiteral("&&"));
    lblTitolo->setText(titolo);
    QFont f = lblTitolo->font();
    f.setPointSize(18);
    f.setBold(true);
    lblTitolo->setFont(f);
    colonna->addWidget(lblTitolo);
    lblVersione = new QLabel(QStringLiteral("versione 3.02"));
    colonna->addWidget(lblVersione);
    colonna->addWidget(new QLabel(QStringLiteral("Programma per la redazione di perizie e stime immobiliari")));
    const QString assistenza = QStringLiteral("assistenza@valtor.it");
    auto *posta = new QLabel(QStringLiteral("<a href=\"mailto:%1\">%1</a>").arg(assistenza));
    posta->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The label is not told to open links by itself, so a click emits linkActivated and goes
    // through ScriviA, which can report a failure. The address is captured by copy because the
    // lambda outlives the constructor.
    connect(posta, &QLabel::linkActivated, this, [assistenza] { ScriviA(assistenza); });
    colonna->addWidget(posta);
    auto *riga = new QHBoxLayout;
    riga->addStretch(1);
    auto *ok = new QPushButton(QStringLiteral("OK"));
    riga->addWidget(ok);
    colonna->addLayout(riga);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Hands a "mailto:" link to the current ShellOpener. It is static and uses nothing of the dialog,
// so it can be called without an about box.
void TAboutForm::ScriviA(const QString &cIndirizzo)
{
    if (!ShellOpener::current().open(QStringLiteral("mailto:") + cIndirizzo))
        MessaggioInformazione(QStringLiteral("Impossibile avviare il gestore e-mail"));
}

void MostraAbout()
{
    TAboutForm form;
    ModalRunner::exec(form);
}
