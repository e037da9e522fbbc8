/*
 * Shows the service's page in a modal dialog and turns what the user reaches into a numeric
 * result. ApriPaginaWeb sets the link before running the dialog, because showing it is what starts
 * the load. Each finished load hands its HTML to paginaCaricata, which keeps it and either leaves
 * the dialog open or closes it with a result.
 */
#include "twebbrowserqelform.h"

#include "platform/ui/modalrunner.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

TWebBrowserQELForm::TWebBrowserQELForm(QWidget *parent)
    : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *gruppo = new QGroupBox(
        QStringLiteral(
            "E' necessario inserire il codice captcha per permettere di prelevare i valori della banca dati OMI"),
        this);
    auto *lg = new QVBoxLayout(gruppo);
    browser = new QWebEngineView(gruppo);
    browser->setObjectName(QStringLiteral("WebBrowser1"));
    lg->addWidget(browser);
    layout->addWidget(gruppo, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    cxButtonCHIUDI = new QPushButton(QStringLiteral("Chiudi"), this);
    pulsanti->addWidget(cxButtonCHIUDI);
    layout->addLayout(pulsanti);
    resize(906, 686);
    connect(cxButtonCHIUDI, &QPushButton::clicked, this, [this] {
        nResult = 0;
        reject();
    });
    // The HTML arrives through a callback after loadFinished, and the success flag is ignored, so
    // a failed load is examined as well.
    connect(browser, &QWebEngineView::loadFinished, this,
        [this](bool) { browser->page()->toHtml([this](const QString &cHtml) { paginaCaricata(cHtml); }); });
}

void TWebBrowserQELForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    nResult = 0;
    const QUrl url(cLink);
    setWindowTitle(url.host());
    browser->load(url);
}

bool PaginaOMIAmmessa(const QUrl &pagina, const QUrl &servizio)
{
    // Only the service's own pages: https on its host (a local page only where the service itself is one).
    const QString schema = pagina.scheme().toLower();
    return (schema == QLatin1String("https") || schema == QLatin1String("file"))
        && schema == servizio.scheme().toLower() && pagina.host().compare(servizio.host(), Qt::CaseInsensitive) == 0;
}

void TWebBrowserQELForm::paginaCaricata(const QString &cHtml)
{
    // The HTML callback can arrive after the dialog has been closed, when the result must no
    // longer change.
    if (!isVisible())
        return;
    // Quotations come only from the service's pages, never from one the browser was led to.
    if (!PaginaOMIAmmessa(browser->url(), QUrl(cLink)))
        return;
    // Stored before the markers are examined, so the caller gets this HTML even when the user then
    // closes with 0.
    cPagina = cHtml;
    browser->page()->runJavaScript(QStringLiteral("window.scrollTo(0, 150);"));
    // Tested first: a page that also contains "Tipologia" must stay open while the destination is
    // still to be chosen.
    if (cPagina.contains(QLatin1String("Selezionare la destinazione")))
        return;
    if (cPagina.contains(QLatin1String("Tipologia"))) {
        nResult = 1;
        accept();
    } else if (cPagina.contains(QLatin1String("Il campo Codice di sicurezza "))) {
        nResult = 2;
        accept();
    }
}

int ApriPaginaWeb(QString &cPagina, const QString &cLink)
{
    TWebBrowserQELForm form;
    form.cLink = cLink;
    form.cPagina = cPagina;
    ModalRunner::exec(form);
    cPagina = form.cPagina;
    return form.nResult;
}
