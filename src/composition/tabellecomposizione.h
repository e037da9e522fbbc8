#pragma once

#include <QString>
#include <QStringList>

class ClientDataSet;
class DocumentoPratica;

// What the composition reads of an open document: the window's datasets (positioned as the window left them)
// and the working folder, whose table files some phrases load themselves. The document object fills it.
struct TabelleComposizione {
    ClientDataSet &ClientDataSetDATI;
    ClientDataSet &ClientDataSetLOTTI;
    ClientDataSet &ClientDataSetIMMOBILI;
    ClientDataSet &ClientDataSetSOGGETTI;
    ClientDataSet &ClientDataSetPROFESSIONISTA;
    ClientDataSet &ClientDataSetIMPOSTAZIONISTAMPA;
    QString cArchivioPath;
    // The IDUNICO of every property in print order, as the print commands list them before composing.
    QStringList aImmobiliOrdinati;
    // The system folder, whose letterhead names the studio's town when the document's consultant has none.
    QString cSystemPath = {};
};

// The tables of an open document, with the print order its print command listed.
TabelleComposizione TabelleDaDocumento(DocumentoPratica &documento, const QStringList &aImmobiliOrdinati);
