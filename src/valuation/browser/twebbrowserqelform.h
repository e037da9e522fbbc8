#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QPushButton;
class QWebEngineView;

// The land agency's OMI page in an embedded browser, where the user alone types the page's security code. After
// each page has loaded its HTML is read: the page asking for the destination stays open; the quotation table
// closes the dialog with 1, the rejected security code with 2. "Chiudi" closes it with 0.
// Whether a page the browser shows may give the quotations: the service's own pages only.
bool PaginaOMIAmmessa(const QUrl &pagina, const QUrl &servizio);

class TWebBrowserQELForm : public QDialog {
    Q_OBJECT
public:
    explicit TWebBrowserQELForm(QWidget *parent = nullptr);

    QString cLink;
    QString cPagina;
    int nResult = 0;
    QWebEngineView *browser = nullptr;
    QPushButton *cxButtonCHIUDI = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void paginaCaricata(const QString &cHtml);
};

// Opens the page of the link and returns the dialog's result; cPagina gets the last page's HTML.
int ApriPaginaWeb(QString &cPagina, const QString &cLink);
