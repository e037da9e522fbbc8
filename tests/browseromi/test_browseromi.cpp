#include "testsupport.h"
#include "valuation/browser/twebbrowserqelform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

// Read by the sanitizers before anything runs: the browser's own uninstrumented libraries free what they
// allocate their own way and keep some memory until the end.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0:alloc_dealloc_mismatch=0";
}
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libQt6WebEngineCore\nleak:libQt6Quick\nleak:libQt6Qml\nleak:libQt6Gui\nleak:libfontconfig\n";
}
#endif

namespace {

// Before the application starts: as root the browser needs its sandbox off (the program keeps it), and there
// is no GPU.
const bool lAmbiente = [] {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    return true;
}();

void scrivi(const QString &cFile, const QByteArray &html)
{
    QFile f(cFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(html);
}

// Local fixture pages as the agency's consultation shows them: the destination to choose, the quotation table,
// the rejected security code.
class NavigatoreOMI : public ::testing::Test {
protected:
    void SetUp() override
    {
        scrivi(temp.filePath(QStringLiteral("destinazione.html")),
            "<html><body><p>Selezionare la destinazione</p><a id=\"r\" href=\"tabella.html\">Residenziale</a>"
            "</body></html>");
        scrivi(temp.filePath(QStringLiteral("tabella.html")),
            "<html><body><table><tr><th rowspan=\"2\">Tipologia</th></tr><tr><td class=\"sin\">Box</td></tr>"
            "</table></body></html>");
        scrivi(temp.filePath(QStringLiteral("errore.html")),
            "<html><body><p>Il campo Codice di sicurezza non è corretto</p></body></html>");
    }
    QString link(const char *pagina) { return QUrl::fromLocalFile(temp.filePath(QLatin1String(pagina))).toString(); }

    // Runs the dialog; azione acts on it once while it is open, after its first page has loaded (the
    // caller's page starts empty). What the browser did is kept for the failure messages.
    int apri(const QString &cLink, QString &cPagina, const std::function<void(TWebBrowserQELForm &)> &azione = {})
    {
        cDiario.clear();
        lRendererCaduto = false;
        QTimer controllo;
        TWebBrowserQELForm *collegata = nullptr;
        bool lFatto = false;
        QElapsedTimer tempo;
        tempo.start();
        QObject::connect(&controllo, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *form = qobject_cast<TWebBrowserQELForm *>(w);
                if (!form || !form->isVisible())
                    continue;
                if (form != collegata) {
                    collegata = form;
                    QObject::connect(form->browser, &QWebEngineView::loadFinished, form, [&](bool lOk) {
                        cDiario += lOk ? QStringLiteral("caricata; ") : QStringLiteral("caricamento fallito; ");
                    });
                    QObject::connect(form->browser->page(), &QWebEnginePage::renderProcessTerminated, form,
                        [&](QWebEnginePage::RenderProcessTerminationStatus stato, int nCodice) {
                            lRendererCaduto = stato != QWebEnginePage::NormalTerminationStatus;
                            cDiario += QStringLiteral("renderer terminato (%1, %2); ").arg(stato).arg(nCodice);
                        });
                }
                if (!lFatto && azione && !form->cPagina.isEmpty()) {
                    lFatto = true;
                    azione(*form);
                }
                if (tempo.elapsed() > 120000) {
                    cDiario += QStringLiteral("chiusa dopo 120 s; ");
                    form->reject();
                }
            }
        });
        controllo.start(50);
        return ApriPaginaWeb(cPagina, cLink);
    }

    QString cDiario;
    bool lRendererCaduto = false;
    TempFolder temp;
};

TEST_F(NavigatoreOMI, TheDestinationPageStaysOpenAndTheTablePageClosesWithOne)
{
    QString cPagina;
    bool lApertaSullaDestinazione = false;
    const int nEsito = apri(link("destinazione.html"), cPagina, [&](TWebBrowserQELForm &form) {
        lApertaSullaDestinazione = form.isVisible() && form.cPagina.contains(QLatin1String("Selezionare"));
        // The user picks the destination.
        form.browser->page()->runJavaScript(QStringLiteral("document.getElementById('r').click();"));
    });
    if (lRendererCaduto)
        GTEST_SKIP() << "il renderer del browser non si avvia qui: " << cDiario.toStdString();
    EXPECT_TRUE(lApertaSullaDestinazione) << cDiario.toStdString();
    EXPECT_EQ(nEsito, 1) << cDiario.toStdString();
    EXPECT_TRUE(cPagina.contains(QLatin1String("<th rowspan=\"2\">Tipologia</th>"))) << cPagina.toStdString();
}

TEST_F(NavigatoreOMI, ARejectedSecurityCodeClosesWithTwoAndChiudiWithZero)
{
    QString cErrore;
    const int nErrore = apri(link("errore.html"), cErrore);
    if (lRendererCaduto)
        GTEST_SKIP() << "il renderer del browser non si avvia qui: " << cDiario.toStdString();
    EXPECT_EQ(nErrore, 2) << cDiario.toStdString() << cErrore.toStdString();

    QString cDestinazione;
    const int nChiusa = apri(
        link("destinazione.html"), cDestinazione, [](TWebBrowserQELForm &form) { form.cxButtonCHIUDI->click(); });
    if (lRendererCaduto)
        GTEST_SKIP() << "il renderer del browser non si avvia qui: " << cDiario.toStdString();
    EXPECT_EQ(nChiusa, 0) << cDiario.toStdString();
    EXPECT_TRUE(cDestinazione.contains(QLatin1String("Selezionare"))) << cDestinazione.toStdString();
}

// Quotations are taken only from the service's own pages: https on its host.
TEST(PaginaOMI, OnlyTheServicesOwnPagesGiveQuotations)
{
    const QUrl servizio(QStringLiteral("https://www1.agenziaentrate.example/servizi/Consultazione/ricerca.htm"));
    EXPECT_TRUE(PaginaOMIAmmessa(QUrl(QStringLiteral("https://WWW1.agenziaentrate.example/servizi/x.htm")), servizio));
    EXPECT_FALSE(PaginaOMIAmmessa(QUrl(QStringLiteral("http://www1.agenziaentrate.example/servizi/x.htm")), servizio));
    EXPECT_FALSE(PaginaOMIAmmessa(QUrl(QStringLiteral("https://altro.example/servizi/x.htm")), servizio));
    EXPECT_FALSE(PaginaOMIAmmessa(QUrl(QStringLiteral("file:///tmp/finta.html")), servizio));
}

} // namespace
