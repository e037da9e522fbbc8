#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

// The scanners of the machine, through SANE: the devices listed, and the pages of one acquired.
// What a device reports of one frame, checked before a byte is read: the kind (SANE's frame formats: 0 grey,
// 1 RGB, 2 to 4 one colour of three passes), bits per sample, pixels per line, lines and bytes per line. Depths
// 1, 8 and 16 (1 for grey only); at most an A3 page at 1,200 dpi; each line holds at least its pixels' bytes.
// The Italian reason of a frame refused, empty when it can be read.
QString erroreFormatoScansione(int formato, int profondita, int pixel, int righe, int bytePerRiga);

class Scanner {
public:
    virtual ~Scanner() = default;

    // The devices' names, for the user to choose from; empty when there is none or SANE is not there.
    virtual QStringList sources() = 0;
    // Acquires the pages the device gives (one from a flatbed, each sheet of a feeder), handing each over as
    // an image with its resolution set; at most maxPages. False with an Italian error when the device failed.
    virtual bool acquire(int source, int maxPages, const std::function<void(const QImage &page)> &page, QString &error)
        = 0;

    static Scanner &current();
    // Installs a scanner (nullptr restores the SANE one); the caller keeps ownership.
    static void setCurrent(Scanner *scanner);
};

class SaneScanner : public Scanner {
public:
    QStringList sources() override;
    bool acquire(
        int source, int maxPages, const std::function<void(const QImage &page)> &page, QString &error) override;

private:
    QStringList m_names; // SANE device names, by the index of sources()
};
